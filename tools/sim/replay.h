// A log for pelorix-sim to replay: read whole before anything is created, and checked for the
// CR LF line ends the display frames by.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pelorix::sim {

// Reads FILE whole; refuses (Failure, status 2) a directory, a file it cannot read, or an empty
// one (nothing to send, and with --loop nothing to wait for).
std::string read_replay(const std::string& path);

struct LineEnds {
  std::size_t cr_lf = 0;
  std::size_t lf_only = 0;
  std::size_t cr_only = 0;
};
LineEnds count_line_ends(std::string_view bytes);

// What to tell the user about a log without a single CR LF: the display would show nothing of it.
// Empty when the log has CR LF line ends.
std::string line_end_warning(const std::string& path, const LineEnds& ends);

// The log cut after each line end (CR LF, a lone LF or a lone CR), so that the pacing and a stop
// request act between lines whatever ends them.
std::vector<std::string_view> replay_lines(std::string_view bytes);

}  // namespace pelorix::sim
