// Reading and checking a replay for pelorix-sim.
#include "replay.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "stop.h"

namespace pelorix::sim {

namespace {

struct FileKind {
  mode_t type;
  const char* name;
};

constexpr FileKind not_regular[] = {
    {S_IFDIR, "a directory"},    {S_IFIFO, "a pipe"},    {S_IFCHR, "a character device"},
    {S_IFBLK, "a block device"}, {S_IFSOCK, "a socket"},
};

const char* kind_of(mode_t mode) {
  const auto* kind = std::find_if(std::begin(not_regular), std::end(not_regular),
                                  [&](const FileKind& k) { return (mode & S_IFMT) == k.type; });
  return kind == std::end(not_regular) ? "not a regular file" : kind->name;
}

}  // namespace

// O_NONBLOCK: a FIFO would otherwise wait for a writer before it could be refused. Reads of a
// regular file never wait, with or without it.
ReplayFile::ReplayFile(std::string path) : path_(std::move(path)) {
  const std::string cannot = "cannot replay " + path_;
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) fail_with_errno(2, cannot);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    const int error = errno;
    ::close(fd_);
    errno = error;
    fail_with_errno(2, cannot);
  }
  std::string refusal;
  if (!S_ISREG(st.st_mode)) {
    refusal = cannot + ": it is " + kind_of(st.st_mode) + ", not a regular file; give a log file";
  } else if (st.st_size == 0) {
    refusal = cannot + ": it is empty";
  }
  if (!refusal.empty()) {
    ::close(fd_);
    refuse(refusal);
  }
  size_ = st.st_size;
}

ReplayFile::~ReplayFile() {
  ::close(fd_);
}

bool ReplayFile::send_pass(const std::function<bool(std::string_view)>& send) const {
  std::string pending;
  char buffer[read_size];
  for (off_t offset = 0; offset < size_ || !pending.empty();) {
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(size_ - offset, read_size));
    const ssize_t n = wanted == 0 ? 0 : ::pread(fd_, buffer, wanted, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_with_errno(1, "cannot replay " + path_);
    offset = n == 0 ? size_ : offset + n;  // a file cut short meanwhile ends the pass there
    pending.append(buffer, static_cast<std::size_t>(n));
    std::string_view rest(pending);
    while (!rest.empty()) {
      std::size_t length = piece_length(rest, offset >= size_);
      if (length == 0 && rest.size() < read_size) break;
      if (length == 0) length = rest.size() - (rest.back() == '\r' ? 1 : 0);
      if (!send(rest.substr(0, length))) return false;
      rest.remove_prefix(length);
    }
    pending.erase(0, pending.size() - rest.size());
  }
  return true;
}

LineEnds ReplayFile::count_line_ends() const {
  LineEnds ends;
  send_pass([&ends](std::string_view piece) {
    if (piece.ends_with("\r\n")) {
      ++ends.cr_lf;
    } else if (piece.ends_with('\n')) {
      ++ends.lf_only;
    } else if (piece.ends_with('\r')) {
      ++ends.cr_only;
    }
    return true;
  });
  return ends;
}

std::size_t piece_length(std::string_view bytes, bool last) {
  const std::size_t end = bytes.find_first_of("\r\n");
  if (end == std::string_view::npos) return last ? bytes.size() : 0;
  if (bytes[end] == '\n') return end + 1;
  if (end + 1 < bytes.size()) return end + (bytes[end + 1] == '\n' ? 2 : 1);
  return last ? end + 1 : 0;  // a CR at the end: its LF may be in the next read
}

// send_pass keeps a CR with its LF in one piece, so an LF at a piece's start stands alone.
std::string_view as_sent(std::string_view piece, std::string& ended) {
  if (!piece.ends_with('\n') || piece.ends_with("\r\n")) return piece;
  ended.assign(piece.substr(0, piece.size() - 1));
  ended += "\r\n";
  return ended;
}

std::string line_end_warning(const std::string& path, const LineEnds& ends) {
  if (ends.cr_lf > 0 || ends.lf_only > 0) return {};
  return path + " holds no CR LF or LF line ends (" + std::to_string(ends.cr_only) +
         " lines end in CR alone): Pelorix takes no CR alone as a line end and will show nothing "
         "of it";
}

}  // namespace pelorix::sim
