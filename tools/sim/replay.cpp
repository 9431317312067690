// Reading and checking a replay for pelorix-sim.
#include "replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "stop.h"

namespace pelorix::sim {

namespace {

// Closes the file however the read ends.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string read_replay(const std::string& path) {
  const std::string cannot = "cannot replay " + path;
  OpenFile file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) fail_with_errno(2, cannot);
  struct stat st {};
  if (::fstat(file.fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    refuse(cannot + ": it is a directory; give a log file");
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_with_errno(2, cannot);
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  if (bytes.empty()) refuse(cannot + ": it is empty");
  return bytes;
}

LineEnds count_line_ends(std::string_view bytes) {
  LineEnds ends;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++ends.cr_lf;
      ++i;
    } else if (bytes[i] == '\r') {
      ++ends.cr_only;
    } else if (bytes[i] == '\n') {
      ++ends.lf_only;
    }
  }
  return ends;
}

std::string line_end_warning(const std::string& path, const LineEnds& ends) {
  if (ends.cr_lf > 0) return {};
  return path + " holds no CR LF line ends (" + std::to_string(ends.lf_only) +
         " lines end in LF alone, " + std::to_string(ends.cr_only) +
         " in CR alone): Pelorix takes only CR LF as a line end and will show nothing of it";
}

std::vector<std::string_view> replay_lines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    std::size_t end = bytes.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      end = bytes.size();
    } else {
      end += bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    }
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end);
  }
  return lines;
}

}  // namespace pelorix::sim
