// Each measured quantity's read-out text, and where it shows on the default face: its page, its
// box, its renewal. Plain C++, so that pelorix-readout and the fuzz targets place read-outs exactly
// as the window.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "nmea/readings.h"
#include "nmea/units.h"

namespace pelorix {

enum class Box : std::uint8_t { upper, lower };  // Text1 and Text2 of a page

// Page indexes of the default layout, as on the instrument: 1 Depth, 2 Wind, 3 Course, 4 Position.
inline constexpr int depth_page = 1;
inline constexpr int wind_page = 2;
inline constexpr int course_page = 3;
inline constexpr int position_page = 4;
inline constexpr int page_count = 4;

// Lifetime that a renewal gives a value, in timer ticks.
inline constexpr int page_lifetime = 10;

struct ReadoutWrite {
  int page = 0;
  Box box = Box::upper;
  std::string text;     // UTF-8
  bool no_fix = false;  // from a receiver that says it has no fix: shown, but not to be trusted
};

// What one sentence does to the pages, in the order it must be applied: the writes first, then
// the renewals. Reused from sentence to sentence, its texts keep their capacity, so a stream
// allocates nothing once the texts have grown to their usual length.
struct PageUpdate {
  std::array<ReadoutWrite, nmea::Readings::capacity> writes;
  int write_count = 0;
  std::array<int, nmea::Readings::capacity> renewed_pages{};
  int renewed_count = 0;
};

// The read-out text of one reading in the chosen units, appended to `out`.
void readout_text(std::string& out, const nmea::Reading& reading, const nmea::UnitChoice& units,
                  std::string_view decimal_point);

// Places the readings on the default layout's pages: each becomes a write of its read-out text in
// the chosen units (decimal_point is the user's separator), and the pages they belong to are
// renewed, each once.
void place_readings(const nmea::Readings& readings, std::string_view decimal_point,
                    const nmea::UnitChoice& units, PageUpdate& out);
// The same in the default units, the read-outs as they always were.
inline void place_readings(const nmea::Readings& readings, std::string_view decimal_point,
                           PageUpdate& out) {
  place_readings(readings, decimal_point, nmea::UnitChoice{}, out);
}

}  // namespace pelorix
