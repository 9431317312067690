// libFuzzer target: arbitrary lines through the decoder and the read-out table.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/readout_table.h"
#include "nmea/decoder.h"
#include "nmea/format.h"
#include "nmea/ranges.h"
#include "quantity/quantity.h"
#include "readout_shapes.h"

namespace {

void place(std::string_view line, std::string_view separator,
           const pelorix::nmea::UnitChoice& units, pelorix::PageUpdate& update) {
  pelorix::nmea::Readings readings;
  pelorix::nmea::decode_sentence(line, readings);
  pelorix::place_readings(readings, separator, units, update);
}

// Bits 1 to 6 of the first byte pick the user's units.
pelorix::nmea::UnitChoice units_from(std::uint8_t byte) {
  using namespace pelorix::nmea;
  UnitChoice units;
  units.depth = static_cast<DepthUnit>((byte >> 1) % depth_unit_count);
  units.speed = static_cast<SpeedUnit>((byte >> 3) % speed_unit_count);
  units.temperature = static_cast<TemperatureUnit>((byte >> 5) % temperature_unit_count);
  return units;
}

// Every sentence, the newer ones' values included: each value is inside its quantity's range, a
// name is one, its recipe writes a number without "nan" or "inf" and a name without a control
// character, and the text is the same whatever follows the line.
std::string every_value(std::string_view line, const pelorix::nmea::UnitChoice& units) {
  using namespace pelorix;
  nmea::Readings readings;
  nmea::decode_sentence(line, readings, nmea::FaceSources::every_sentence);
  std::string texts;
  for (const nmea::Reading& r : readings) {
    if (!nmea::on_default_pages(r.quantity) && !nmea::in_range(r)) {
      std::fprintf(stderr, "invariant broken: %s out of its range\n",
                   std::string(quantity::row(r.quantity).word).c_str());
      std::abort();
    }
    // A name is the field's whole text, one a name may be, and no number.
    if (!r.text.empty() && (r.value || !quantity::is_name(r.text))) {
      std::fprintf(stderr, "invariant broken: %s is no name\n",
                   std::string(quantity::row(r.quantity).word).c_str());
      std::abort();
    }
    std::string text;
    quantity::row(r.quantity).recipe(text, r, units, ".");
    // A number never shows as "nan" or "inf", while a name ("Winfield") may hold those letters;
    // a name never shows a control character.
    const bool name = !r.text.empty();
    const bool broken =
        name ? std::any_of(text.begin(), text.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })
             : text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
    if (broken) {
      std::fprintf(stderr, "invariant broken: %s\n", text.c_str());
      std::abort();
    }
    texts += text;
    texts += '\n';
  }
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the user's separator and units; the rest is the line.
  const std::string_view separator = data[0] & 1 ? "," : ".";
  const pelorix::nmea::UnitChoice units = units_from(data[0]);
  const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);
  pelorix::PageUpdate update;
  place(line, separator, units, update);
  for (int i = 0; i < update.write_count; ++i) {
    const std::string problem = pelorix::fuzz::check_write(update.writes[i], line, units);
    if (!problem.empty()) {
      std::fprintf(stderr, "invariant broken: %s\n", problem.c_str());
      std::abort();
    }
  }
  // The decoder sees only its line: what follows in the buffer must change nothing.
  pelorix::PageUpdate with_tail;
  const std::string buffer = line + "\r\n$GPGLL,1,N,2,E,3,4,5,6,7,8,9";
  place(std::string_view(buffer).substr(0, line.size()), separator, units, with_tail);
  if (with_tail.write_count != update.write_count) std::abort();
  for (int i = 0; i < update.write_count; ++i) {
    if (with_tail.writes[i].text != update.writes[i].text) std::abort();
  }
  if (every_value(line, units) !=
      every_value(std::string_view(buffer).substr(0, line.size()), units)) {
    std::abort();
  }
  return 0;
}
