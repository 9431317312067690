// The three outputs of pelorix-sim and what each needs: a link and a raw pseudo-terminal, a serial
// line set to the asked rate, or standard output as it is.
#include "output.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "stop.h"

namespace pelorix::sim {

namespace {

bool write_everything(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    if (stop_requested()) return false;
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return false;  // the reader went away
    }
  }
  return true;
}

// A file descriptor that is closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  int* receive() { return &fd_; }

 private:
  int fd_;
};

class StandardOutput : public Output {
 public:
  bool write_all(std::string_view bytes) override { return write_everything(STDOUT_FILENO, bytes); }
};

// ---------------------------------------------------------------------------------------------
// --port: a pseudo-terminal and its link.

std::string ports_folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && *config != '\0') return std::string(config) + "/pelorix/ports";
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') fail("neither XDG_CONFIG_HOME nor HOME is set");
  return std::string(home) + "/.config/pelorix/ports";
}

void make_folders(const std::string& path) {
  for (std::size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      fail_with_errno(1, "cannot create the ports folder " + path);
    }
    if (at == std::string::npos) return;
  }
}

std::string link_target(const std::string& link) {
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

// A link left behind by an earlier simulator: it points at a pseudo-terminal that is gone.
bool is_stale_pty_link(const std::string& link) {
  struct stat st {};
  return link_target(link).starts_with("/dev/pts/") && ::stat(link.c_str(), &st) != 0;
}

// The path of com<N>, with a stale link of ours cleared away.
std::string free_link_path(const Options& o) {
  const std::string folder = ports_folder();
  make_folders(folder);
  const std::string link = folder + "/com" + std::to_string(o.port);
  struct stat st {};
  if (::lstat(link.c_str(), &st) != 0) return link;
  if (!o.force && !is_stale_pty_link(link)) {
    fail(link + " exists and is not this simulator's; use --force to replace it");
  }
  ::unlink(link.c_str());
  return link;
}

struct Terminal {
  Descriptor master;
  Descriptor slave;  // held open so that the line stays up while the receiver reopens it
  std::string name;
};

Terminal open_raw_terminal() {
  Terminal t;
  char name[256] = {};
  if (::openpty(t.master.receive(), t.slave.receive(), name, nullptr, nullptr) != 0) {
    fail_with_errno(1, "cannot create a pseudo-terminal");
  }
  termios raw{};
  ::tcgetattr(t.slave.get(), &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(t.slave.get(), TCSANOW, &raw);
  ::fcntl(t.master.get(), F_SETFL, ::fcntl(t.master.get(), F_GETFL) | O_NONBLOCK);
  t.name = name;
  return t;
}

// com<N> naming the terminal; removed with its owner, but only while it still names our
// terminal (a later simulator may have replaced it).
class PortLink {
 public:
  PortLink(std::string path, std::string target)
      : path_(std::move(path)), target_(std::move(target)) {
    if (::symlink(target_.c_str(), path_.c_str()) != 0) {
      fail_with_errno(1, "cannot link " + path_);
    }
  }
  PortLink(const PortLink&) = delete;
  PortLink& operator=(const PortLink&) = delete;
  ~PortLink() {
    if (link_target(path_) == target_) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string target_;
};

class PtyOutput : public Output {
 public:
  explicit PtyOutput(const Options& o) : PtyOutput(free_link_path(o)) {}
  explicit PtyOutput(std::string link_path)
      : terminal_(open_raw_terminal()), link_(std::move(link_path), terminal_.name) {
    std::fprintf(stderr, "pelorix-sim: sending on %s (%s)\n", link_.path().c_str(),
                 terminal_.name.c_str());
  }
  // Gives the receiver up to three seconds to take the last bytes before the terminal goes away.
  // Bytes still on their way into the slave's queue are not counted yet, so the queue must stay
  // empty for a while, not just once. The link goes first, then the terminal.
  ~PtyOutput() override {
    for (int i = 0, empty_checks = 0; i < 150 && empty_checks < 5 && !stop_requested(); ++i) {
      int unread = 0;
      if (::ioctl(terminal_.slave.get(), FIONREAD, &unread) != 0) break;
      empty_checks = unread == 0 ? empty_checks + 1 : 0;
      ::usleep(20000);
    }
  }
  bool write_all(std::string_view bytes) override {
    return write_everything(terminal_.master.get(), bytes);
  }

 private:
  Terminal terminal_;
  PortLink link_;
};

// ---------------------------------------------------------------------------------------------
// --device: a serial line at the asked rate.

const std::map<long, speed_t> line_speeds = {
    {50, B50},           {75, B75},           {110, B110},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},
    {1800, B1800},       {2400, B2400},       {4800, B4800},       {9600, B9600},
    {19200, B19200},     {38400, B38400},     {57600, B57600},     {115200, B115200},
#ifdef B230400
    {230400, B230400},
#endif
#ifdef B4000000  // Linux: the rates of fast USB adapters
    {460800, B460800},   {500000, B500000},   {576000, B576000},   {921600, B921600},
    {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
    {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
#endif
};

speed_t line_speed(long baud) {
  const auto found = line_speeds.find(baud);
  if (found != line_speeds.end()) return found->second;
  std::string rates;
  for (const auto& [rate, speed] : line_speeds) rates += " " + std::to_string(rate);
  refuse("--baud " + std::to_string(baud) +
         " is not a rate a serial line can be set to; with --device choose one of" + rates);
}

// Raw, 8N1 as the display expects, no modem control, at the asked rate; read back, because a
// driver may keep its old rate for one it does not support.
void set_line(const Options& o, int fd, speed_t speed) {
  termios t{};
  if (::tcgetattr(fd, &t) != 0) {
    refuse(o.device + " is not a serial line (use --stdout to write into a file or a pipe)");
  }
  ::cfmakeraw(&t);
  t.c_cflag |= CLOCAL;
  ::cfsetospeed(&t, speed);
  ::cfsetispeed(&t, speed);
  termios now{};
  if (::tcsetattr(fd, TCSANOW, &t) != 0 || ::tcgetattr(fd, &now) != 0 ||
      ::cfgetospeed(&now) != speed) {
    refuse(o.device + " does not take " + std::to_string(o.baud) + " baud");
  }
}

Descriptor open_device(const std::string& path) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_NOCTTY));
  if (fd.get() < 0) fail_with_errno(1, "cannot open " + path);
  return fd;
}

class DeviceOutput : public Output {
 public:
  explicit DeviceOutput(const Options& o)
      : speed_(line_speed(o.baud)), device_(open_device(o.device)) {
    set_line(o, device_.get(), speed_);
  }
  bool write_all(std::string_view bytes) override { return write_everything(device_.get(), bytes); }

 private:
  speed_t speed_;
  Descriptor device_;
};

}  // namespace

std::unique_ptr<Output> make_output(const Options& o) {
  switch (o.target) {
    case Options::Target::device:
      return std::make_unique<DeviceOutput>(o);
    case Options::Target::standard_output:
      return std::make_unique<StandardOutput>();
    case Options::Target::port:
      break;
  }
  return std::make_unique<PtyOutput>(o);
}

}  // namespace pelorix::sim
