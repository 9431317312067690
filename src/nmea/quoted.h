// A name as a JSON string, for scripts and the data monitor.
#pragma once

#include <string>
#include <string_view>

namespace pelorix::nmea {

// Latin-1 text as a JSON string, as Signal K writes a text value: in double quotes, a quote and a
// backslash escaped, a control character (which no name holds) as \u00XX, the rest as UTF-8.
void append_quoted(std::string& out, std::string_view latin1);

}  // namespace pelorix::nmea
