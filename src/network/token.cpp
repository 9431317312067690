// The token file is read through one descriptor, so that the checks and the read concern the
// same file.
#include "network/token.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>

namespace pelorix {

namespace {

constexpr qsizetype longest_token_file = 8192;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Up to `limit` bytes of the file.
QByteArray read_at_most(int fd, qsizetype limit) {
  QByteArray bytes(limit, '\0');
  qsizetype length = 0;
  while (length < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + length, static_cast<size_t>(bytes.size() - length));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    length += n;
  }
  bytes.truncate(length);
  return bytes;
}

QByteArray first_line(const QByteArray& bytes) {
  const auto end = bytes.indexOf('\n');
  return (end < 0 ? bytes : bytes.left(end)).trimmed();
}

}  // namespace

QString token_file_in(const QString& config_folder) {
  return config_folder + QStringLiteral("/signalk-token");
}

Token read_token(const QString& path) {
  const Descriptor file(
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) {
    if (errno == ENOENT) return {};
    return {{}, QStringLiteral("the token file cannot be opened (a link, or not readable)")};
  }
  struct stat st {};
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    return {{}, QStringLiteral("the token file is not a regular file")};
  }
  if (st.st_uid != ::geteuid()) return {{}, QStringLiteral("the token file is not yours")};
  if ((st.st_mode & 077) != 0 && ::fchmod(file.get(), 0600) != 0) {
    return {{}, QStringLiteral("the token file is readable by others and cannot be made private")};
  }
  // One byte more than the longest file tells a longer one, which is refused whole: a token cut
  // short would only be refused by the server, with nothing to say why.
  const QByteArray bytes = read_at_most(file.get(), longest_token_file + 1);
  if (bytes.size() > longest_token_file) {
    return {{}, QStringLiteral("the token file is longer than 8 KiB")};
  }
  return {first_line(bytes), {}};
}

}  // namespace pelorix
