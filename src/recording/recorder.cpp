// Recording to a file with plain POSIX calls: a write error must be seen at once, so nothing sits
// in a library's buffer, and fdatasync makes "at most a second lost" hold across a power cut.
#include "recording/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelorix::recording {

Recorder::Recorder(std::string path, Existing existing) : path_(std::move(path)) {
  open_file(existing);
  held_.reserve(max_held);
}

// The window's thread opens and writes, so nothing may wait: with O_NONBLOCK a FIFO without a
// reader fails at once (ENXIO) instead of freezing the window until one comes, a device does not
// wait for its carrier, and a write that would wait fails (EAGAIN). Regular files never wait.
void Recorder::open_file(Existing existing) {
  const int empty_it = existing == Existing::replace ? O_TRUNC : 0;
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | empty_it,
               0644);
  if (fd_ < 0) return fail("cannot open", errno);
  struct stat file {};
  if (existing == Existing::replace || ::fstat(fd_, &file) != 0 || !S_ISREG(file.st_mode) ||
      file.st_size == 0) {
    return;
  }
  // Perhaps the very log a simulator replays into this run: it stays as it is.
  kept_existing_ = true;
  ::close(fd_);
  fd_ = -1;
  error_ = "will not empty " + path_ + ": it holds " + std::to_string(file.st_size) + " bytes";
}

Recorder::~Recorder() {
  stop();
}

void Recorder::write(std::string_view bytes) {
  if (!running()) return;
  held_.append(bytes);
  size_ += bytes.size();
  if (held_.size() >= max_held) write_out();
}

bool Recorder::write_out() {
  std::size_t done = 0;
  while (done < held_.size()) {
    const ssize_t n = ::write(fd_, held_.data() + done, held_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail("cannot write", n < 0 ? errno : ENOSPC);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  held_.clear();
  return true;
}

void Recorder::flush() {
  if (!running() || !write_out()) return;
  // A file system or device that cannot sync (a pipe, a character device) has nothing to lose.
  if (::fdatasync(fd_) != 0 && errno != EINVAL && errno != EROFS) fail("cannot write", errno);
}

void Recorder::stop() {
  if (!running()) return;
  flush();
  if (fd_ >= 0 && ::close(fd_) != 0) fail("cannot write", errno);
  fd_ = -1;
}

void Recorder::fail(const char* what, int error_number) {
  error_ = std::string(what) + " " + path_ + ": " + std::strerror(error_number);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  held_.clear();
}

}  // namespace pelorix::recording
