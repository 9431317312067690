// Kept apart from the read-out recipes (format.cpp): a function more that appends characters one
// by one there changes what the compiler inlines on every read-out's path.
#include "nmea/quoted.h"

#include "nmea/format.h"

namespace pelorix::nmea {

void append_quoted(std::string& out, std::string_view latin1) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (char c : latin1) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    } else {
      append_latin1(out, std::string_view(&c, 1));
    }
  }
  out += '"';
}

}  // namespace pelorix::nmea
