// A log for pelorix-sim to replay: a regular file, read a piece at a time however large it is,
// its lines sent with the CR LF line ends an NMEA interface sends, and checked for them.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pelorix::sim {

struct LineEnds {
  std::size_t cr_lf = 0;
  std::size_t lf_only = 0;
  std::size_t cr_only = 0;
};

class ReplayFile {
 public:
  // Bytes read at a time, and the longest piece handed out: memory stays at a few of these
  // whatever the file's size.
  static constexpr std::size_t read_size = 64 * 1024;

  // Opens FILE without waiting on it; refuses (Failure, status 2) anything but a regular file (a
  // pipe, a device such as /dev/zero, a directory), a file it cannot read, or an empty one
  // (nothing to send, and with --loop nothing to wait for).
  explicit ReplayFile(std::string path);
  ~ReplayFile();
  ReplayFile(const ReplayFile&) = delete;
  ReplayFile& operator=(const ReplayFile&) = delete;

  // One pass over the bytes the file held when opened (one that grows meanwhile, such as a
  // recording of this very replay, is not chased): `send` gets each piece up to and with its
  // line end (CR LF, a lone LF or a lone CR), so that the pacing and a stop request act between
  // lines whatever ends them; a line longer than read_size comes in pieces of that size. Returns
  // false as soon as `send` does.
  bool send_pass(const std::function<bool(std::string_view)>& send) const;

  LineEnds count_line_ends() const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
  off_t size_ = 0;
};

// The length of the first piece of `bytes` (see send_pass); 0 while its end is not known, that
// is while no line end is in it, or only a CR whose LF may come next, unless `last`.
std::size_t piece_length(std::string_view bytes, bool last);

// A piece (see send_pass) as it goes out: one that ends in LF alone ends in CR LF instead, as the
// interface ended it before a program saved it with LF (or a network source sent it so), so that
// it shows on a serial port, where Pelorix takes CR LF alone. `ended` holds such a new piece.
std::string_view as_sent(std::string_view piece, std::string& ended);

// What to tell the user about a log whose lines end in neither CR LF nor LF: the display would
// show nothing of it. Empty when the log has such line ends.
std::string line_end_warning(const std::string& path, const LineEnds& ends);

}  // namespace pelorix::sim
