// libFuzzer target: one Signal K message after a hello, through the message reader and the
// read-out table, as the window runs a WebSocket source.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/readout_table.h"
#include "readout_shapes.h"
#include "signalk/messages.h"

namespace {

constexpr std::string_view hello =
    R"({"name":"fuzz","version":"1.46.3","self":"vessels.urn:mrn:imo:mmsi:230000001"})";

// Letters a Signal K reading may show: the temperature unit and the hemispheres.
constexpr std::string_view letters = "CNSEW";

[[noreturn]] void broken(const std::string& problem) {
  std::fprintf(stderr, "invariant broken: %s\n", problem.c_str());
  std::abort();
}

// Minutes of a position read-out: "54° 04.87' N" gives 4.87.
double minutes_of(const std::string& text) {
  const auto space = text.find(' ');
  return std::strtod(text.c_str() + space + 1, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pelorix::signalk::MessageReader reader;
  pelorix::PageUpdate update;
  reader.read(hello, [](const pelorix::nmea::Readings&) { broken("a hello gave readings"); });
  std::size_t values = 0;
  reader.read(std::string_view(reinterpret_cast<const char*>(data), size),
              [&](const pelorix::nmea::Readings& readings) {
                if (readings.empty() || readings.size() > 2)
                  broken("a value gave no or many readings");
                ++values;
                for (const pelorix::nmea::Reading& r : readings) {
                  if (!r.text.empty() && (r.value || !pelorix::quantity::is_name(r.text)))
                    broken("a text that is no name");
                }
                pelorix::place_readings(readings, ".", update);
                for (int i = 0; i < update.write_count; ++i) {
                  const pelorix::ReadoutWrite& w = update.writes[i];
                  const std::string problem = pelorix::fuzz::check_write(w, letters);
                  if (!problem.empty()) broken(problem);
                  // Minutes come from a fraction of a degree: never 60 or more.
                  if (w.page == pelorix::position_page && w.text != "- - - - -" &&
                      minutes_of(w.text) >= 60) {
                    broken("minutes of 60 or more: " + w.text);
                  }
                }
              });
  if (values > pelorix::signalk::MessageReader::max_values) broken("more values than the bound");
  return 0;
}
