// What the share passes on of a received line: a client reads sentences, and noise on the line
// before a sentence's "$" must not reach it glued to the sentence. Plain C++.
#pragma once

#include <optional>
#include <string_view>

namespace pelorix::share {

// The part of `line` (without its CR LF) that clients are sent, or nothing:
//
//   the line                                  example                 sent
//   a sentence ("$", "!"), or a TAG block     $SDDBT,...*32           as it arrived
//     ("\") before one
//   bytes before a sentence with a good       x$SDDBT,...*32          $SDDBT,...*32
//     checksum
//   bytes before a sentence without one, or   x$IIMTW,18.5,C          nothing
//     with a wrong one
//   no "$" or "!" at all                      # a log's comment       as it arrived
//
// Only a good checksum vouches that the noise left the sentence behind it whole. A line without
// a sentence in it is passed as it came, as before: no client takes it for one.
std::optional<std::string_view> line_to_share(std::string_view line);

}  // namespace pelorix::share
