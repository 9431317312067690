// The sentence decoder: one NMEA 0183 line in, the read-out texts and renewed pages out.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pelorix::nmea {

enum class Box : std::uint8_t { upper, lower };  // Text1 and Text2 of a page

// Page indexes as on the instrument: 1 Depth, 2 Wind, 3 Course, 4 Position.
inline constexpr int depth_page = 1;
inline constexpr int wind_page = 2;
inline constexpr int course_page = 3;
inline constexpr int position_page = 4;

struct ReadoutWrite {
  int page = 0;
  Box box = Box::upper;
  std::string text;  // UTF-8
};

// What one line does to the display, in the order it must be applied: the writes first, then the
// lifetimes. Reused from line to line, its texts keep their capacity, so decoding a stream
// allocates nothing once the texts have grown to their usual length.
struct Decoded {
  std::array<ReadoutWrite, 4> writes;
  int write_count = 0;
  std::array<int, 2> renewed_pages{};
  int renewed_count = 0;

  void clear() {
    write_count = 0;
    renewed_count = 0;
  }
  ReadoutWrite& add_write(int page, Box box) {
    ReadoutWrite& w = writes[write_count++];
    w.page = page;
    w.box = box;
    w.text.clear();
    return w;
  }
  void renew(int page) { renewed_pages[renewed_count++] = page; }
};

// Lifetime that a write renews, in timer ticks.
inline constexpr int page_lifetime = 10;

// Decodes one line (without its CR LF). Lines that do not start with "$" and formatters other
// than GLL, GGA, DBT, RMA, RMC, MTW and VWR do nothing. Talker, checksum and status fields are not
// examined. decimal_point is the separator the read-outs are written with.
void decode_sentence(std::string_view line, std::string_view decimal_point, Decoded& out);

}  // namespace pelorix::nmea
