// pelorix-sim: an NMEA 0183 source for Pelorix without a boat. See --help.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "boat.h"

namespace {

using pelorix::sim::Boat;
using pelorix::sim::BoatOptions;
using pelorix::sim::BoatState;

constexpr const char* usage = R"(usage: pelorix-sim [OPTIONS]

Sends what a Seatalk-to-NMEA interface of a sailing boat sends: GLL, GGA, RMC, RMA, DBT, MTW and
VWR about a boat moving along its course, plus MWV, VTG, HDG and VHW, which Pelorix ignores.

Where the sentences go (one of):
  --port N         a pseudo-terminal linked as com<N> in Pelorix's ports folder (default: 1)
                   ($XDG_CONFIG_HOME/pelorix/ports, by default ~/.config/pelorix/ports)
  --device PATH    a serial device, for a real null-modem test
  --stdout         standard output
  --force          replace a com<N> entry that is not this program's own

What is sent:
  --seed N         seed of the boat's wanderings (default: 1); the same seed, the same bytes
  --start LAT,LON  where the boat starts, in degrees (default: 54.0811,11.1232)
  --course DEG     its course over ground at the start (default: 231.8)
  --speed KN       its speed over ground at the start (default: 6.4)
  --replay FILE    send FILE's bytes as they are instead of the boat
  --loop           with --replay: start again at the end
  --count N        stop after N sentences (or N passes of a replay)

Pace:
  --baud N         pace the bytes like a serial line of N baud, 10 bits a byte (default: 4800)
  --fast           send as fast as the receiver takes it

Faults:
  --noise RATE     per byte, with this probability: corrupt it, drop a CR or LF, or insert
                   garbage; lines are also split across writes at random
  --dropout SECS   every 2*SECS seconds stop one sentence type (in turn: depth, wind, position,
                   water temperature) for SECS seconds, so that a page expires
  --no-fix         send empty position fields, as a GPS without a fix does
  --trace FILE     write each sentence sent, with the boat's exact state at that moment

It stops on SIGINT or SIGTERM (removing its link), or after --count, or at the end of a replay
without --loop. --version prints the version.
)";

constexpr const char* version = "pelorix-sim (Pelorix) " PELORIX_VERSION R"(
Copyright (C) 2026 The Pelorix developers
License MIT: <https://opensource.org/license/mit>
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";

volatile std::sig_atomic_t stop_requested = 0;
void on_signal(int) {
  stop_requested = 1;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "pelorix-sim: %s\n", message.c_str());
  std::exit(1);
}

[[noreturn]] void bad_usage(const std::string& message) {
  std::fprintf(stderr, "pelorix-sim: %s\nTry 'pelorix-sim --help'.\n", message.c_str());
  std::exit(2);
}

struct Options {
  enum class Target { port, device, standard_output } target = Target::port;
  int port = 1;
  std::string device;
  bool force = false;
  std::uint64_t seed = 1;
  BoatState start;
  std::string replay;
  bool loop = false;
  long count = -1;
  long baud = 4800;
  bool fast = false;
  double noise = 0;
  double dropout = 0;
  bool no_fix = false;
  std::string trace;
};

double number_argument(const std::string& option, const char* text, double low, double high) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (errno != 0 || end == text || *end != '\0' || !(value >= low && value <= high)) {
    std::ostringstream message;
    message << option << " wants a number from " << low << " to " << high << ", not '" << text
            << "'";
    bad_usage(message.str());
  }
  return value;
}

long whole_argument(const std::string& option, const char* text, long low, long high) {
  const double value =
      number_argument(option, text, static_cast<double>(low), static_cast<double>(high));
  if (value != static_cast<double>(static_cast<long>(value))) {
    bad_usage(option + " wants a whole number, not '" + text + "'");
  }
  return static_cast<long>(value);
}

Options parse(int argc, char* argv[]) {
  Options o;
  int targets = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) bad_usage(arg + " wants a value");
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(usage, stdout);
      std::exit(0);
    } else if (arg == "--version") {
      std::fputs(version, stdout);
      std::exit(0);
    } else if (arg == "--port") {
      o.target = Options::Target::port;
      o.port = static_cast<int>(whole_argument(arg, value(), 1, 255));
      ++targets;
    } else if (arg == "--device") {
      o.target = Options::Target::device;
      o.device = value();
      ++targets;
    } else if (arg == "--stdout") {
      o.target = Options::Target::standard_output;
      ++targets;
    } else if (arg == "--force") {
      o.force = true;
    } else if (arg == "--seed") {
      o.seed = static_cast<std::uint64_t>(whole_argument(arg, value(), 0, 1L << 52));
    } else if (arg == "--start") {
      const std::string text = value();
      const auto comma = text.find(',');
      if (comma == std::string::npos) bad_usage("--start wants LAT,LON, not '" + text + "'");
      o.start.latitude = number_argument(arg, text.substr(0, comma).c_str(), -90, 90);
      o.start.longitude = number_argument(arg, text.substr(comma + 1).c_str(), -180, 180);
    } else if (arg == "--course") {
      o.start.course = number_argument(arg, value(), 0, 360);
    } else if (arg == "--speed") {
      o.start.speed = number_argument(arg, value(), 0, 99);
    } else if (arg == "--replay") {
      o.replay = value();
    } else if (arg == "--loop") {
      o.loop = true;
    } else if (arg == "--count") {
      o.count = whole_argument(arg, value(), 1, 1L << 52);
    } else if (arg == "--baud") {
      o.baud = whole_argument(arg, value(), 50, 4000000);
    } else if (arg == "--fast") {
      o.fast = true;
    } else if (arg == "--noise") {
      o.noise = number_argument(arg, value(), 0, 1);
    } else if (arg == "--dropout") {
      o.dropout = number_argument(arg, value(), 0.1, 86400);
    } else if (arg == "--no-fix") {
      o.no_fix = true;
    } else if (arg == "--trace") {
      o.trace = value();
    } else {
      bad_usage("unknown option '" + arg + "'");
    }
  }
  if (targets > 1) bad_usage("choose one of --port, --device and --stdout");
  if (o.loop && o.replay.empty()) bad_usage("--loop goes with --replay");
  return o;
}

// ---------------------------------------------------------------------------------------------
// Where the bytes go.

std::string ports_folder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config != nullptr && *config != '\0') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') fail("neither XDG_CONFIG_HOME nor HOME is set");
    base = std::string(home) + "/.config";
  }
  return base + "/pelorix/ports";
}

void make_folders(const std::string& path) {
  for (std::size_t at = 1; at != std::string::npos; at = path.find('/', at + 1)) {
    const std::string part = path.substr(0, at);
    if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
      fail("cannot create the ports folder " + path + ": " + std::strerror(errno));
    }
  }
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
    fail("cannot create the ports folder " + path + ": " + std::strerror(errno));
  }
}

std::string link_target(const std::string& link) {
  char buffer[4096];
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

// A link left behind by an earlier simulator: it points at a pseudo-terminal that is gone.
bool is_stale_pty_link(const std::string& link) {
  const std::string target = link_target(link);
  struct stat st {};
  return target.rfind("/dev/pts/", 0) == 0 && ::stat(link.c_str(), &st) != 0;
}

class Output {
 public:
  virtual ~Output() = default;
  // Writes everything, waiting while the receiver is full; false once the run must stop.
  virtual bool write_all(const std::string& bytes) = 0;
};

class FdOutput : public Output {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  bool write_all(const std::string& bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      if (stop_requested) return false;
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 100);
      } else {
        return false;  // the reader went away
      }
    }
    return true;
  }

 protected:
  int fd_;
};

class PtyOutput : public FdOutput {
 public:
  PtyOutput(const Options& o) : FdOutput(-1) {
    const std::string folder = ports_folder();
    make_folders(folder);
    link_ = folder + "/com" + std::to_string(o.port);
    struct stat st {};
    if (::lstat(link_.c_str(), &st) == 0) {
      if (!o.force && !is_stale_pty_link(link_)) {
        fail(link_ + " exists and is not this simulator's; use --force to replace it");
      }
      ::unlink(link_.c_str());
    }
    char name[256] = {};
    if (::openpty(&fd_, &slave_, name, nullptr, nullptr) != 0) {
      fail(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
    }
    termios raw{};
    ::tcgetattr(slave_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave_, TCSANOW, &raw);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    slave_name_ = name;
    if (::symlink(name, link_.c_str()) != 0) {
      fail("cannot link " + link_ + ": " + std::strerror(errno));
    }
    std::fprintf(stderr, "pelorix-sim: sending on %s (%s)\n", link_.c_str(), name);
  }
  ~PtyOutput() override {
    // Give the receiver up to three seconds to take the last bytes before the terminal goes away.
    // Bytes still on their way into the slave's queue are not counted yet, so the queue must stay
    // empty for a while, not just once.
    for (int i = 0, empty_checks = 0; i < 150 && empty_checks < 5 && !stop_requested; ++i) {
      int unread = 0;
      if (::ioctl(slave_, FIONREAD, &unread) != 0) break;
      empty_checks = unread == 0 ? empty_checks + 1 : 0;
      ::usleep(20000);
    }
    // Remove the link only while it is still ours.
    if (link_target(link_) == slave_name_) ::unlink(link_.c_str());
    ::close(slave_);
    ::close(fd_);
  }

 private:
  std::string link_;
  std::string slave_name_;
  int slave_ = -1;  // held open so that the line stays up while the receiver reopens it
};

speed_t termios_speed(long baud) {
  switch (baud) {
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B4800;
  }
}

class DeviceOutput : public FdOutput {
 public:
  DeviceOutput(const Options& o) : FdOutput(::open(o.device.c_str(), O_WRONLY | O_NOCTTY)) {
    if (fd_ < 0) fail("cannot open " + o.device + ": " + std::strerror(errno));
    termios t{};
    if (::tcgetattr(fd_, &t) == 0) {
      ::cfmakeraw(&t);
      t.c_cflag |= CLOCAL;
      ::cfsetospeed(&t, termios_speed(o.baud));
      ::cfsetispeed(&t, termios_speed(o.baud));
      ::tcsetattr(fd_, TCSANOW, &t);
    }
  }
  ~DeviceOutput() override { ::close(fd_); }
};

std::unique_ptr<Output> make_output(const Options& o) {
  switch (o.target) {
    case Options::Target::device:
      return std::make_unique<DeviceOutput>(o);
    case Options::Target::standard_output:
      return std::make_unique<FdOutput>(STDOUT_FILENO);
    case Options::Target::port:
      break;
  }
  return std::make_unique<PtyOutput>(o);
}

// ---------------------------------------------------------------------------------------------
// Pacing and faults.

double now_s() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

class Line {
 public:
  Line(const Options& o, Output& out)
      : options_(o), out_(out), random_(o.seed ^ 0x5eed), start_(now_s()) {}

  // Sends bytes as the line would carry them; false once the run must stop.
  bool send(const std::string& bytes) {
    const std::string wire = options_.noise > 0 ? with_noise(bytes) : bytes;
    for (const std::string& part : split(wire)) {
      if (!out_.write_all(part)) return false;
      sent_ += part.size();
      if (!options_.fast) wait_for_line();
    }
    return !stop_requested;
  }

  // Seconds the line has been running: the bytes sent at the baud rate.
  double line_time() const { return sent_ * 10.0 / options_.baud; }

 private:
  void wait_for_line() {
    const double due = start_ + line_time();
    for (double left = due - now_s(); left > 0 && !stop_requested; left = due - now_s()) {
      ::usleep(static_cast<useconds_t>(std::min(left, 0.2) * 1e6));
    }
  }

  std::string with_noise(const std::string& bytes) {
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string out;
    for (char c : bytes) {
      if (chance(random_) >= options_.noise) {
        out += c;
        continue;
      }
      switch (byte(random_) % 4) {
        case 0:
          out += static_cast<char>(byte(random_));
          break;  // corrupted
        case 1:
          if (c != '\r' && c != '\n') out += c;
          break;  // CR or LF dropped
        case 2:
          out += c;
          for (int k = byte(random_) % 8; k >= 0; --k) out += static_cast<char>(byte(random_));
          break;
        default:
          out += c;
          break;
      }
    }
    return out;
  }

  std::vector<std::string> split(const std::string& bytes) {
    if (options_.noise <= 0 || bytes.size() < 2) return {bytes};
    std::uniform_int_distribution<std::size_t> at(1, bytes.size() - 1);
    const std::size_t cut = at(random_);
    return {bytes.substr(0, cut), bytes.substr(cut)};
  }

  const Options& options_;
  Output& out_;
  std::mt19937_64 random_;
  double start_;
  std::size_t sent_ = 0;
};

// The order a typical interface repeats: position, depth and wind often, the rest less.
const std::vector<std::string> schedule = {"RMC", "DBT", "VWR", "MTW", "GLL", "MWV", "DBT", "VWR",
                                           "GGA", "VTG", "HDG", "RMA", "VHW", "DBT", "VWR"};

// With --dropout, which sentence types are silent at line time t.
bool dropped(const std::string& type, double t, double dropout) {
  if (dropout <= 0) return false;
  const long window = static_cast<long>(t / dropout);
  if (window % 2 == 0) return false;
  static const std::vector<std::vector<std::string>> turns = {
      {"DBT"}, {"VWR"}, {"RMC", "GLL", "GGA", "RMA"}, {"MTW"}};
  for (const auto& t_type : turns[static_cast<std::size_t>(window / 2) % turns.size()]) {
    if (t_type == type) return true;
  }
  return false;
}

void trace_line(std::FILE* trace, const std::string& sentence, const BoatState& s) {
  if (trace == nullptr) return;
  std::fprintf(trace,
               "%.3f lat=%.9f lon=%.9f cog=%.6f sog=%.6f depth=%.6f temp=%.6f awa=%.6f aws=%.6f %s",
               s.time_s, s.latitude, s.longitude, s.course, s.speed, s.depth, s.water_temperature,
               s.wind_angle, s.wind_speed, sentence.c_str());
  std::fputc('\n', trace);
}

int run_boat(const Options& o, Line& line, std::FILE* trace) {
  Boat boat(BoatOptions{o.seed, o.no_fix}, o.start);
  long sent = 0;
  for (std::size_t i = 0;; ++i) {
    const std::string& type = schedule[i % schedule.size()];
    if (dropped(type, line.line_time(), o.dropout)) continue;
    boat.advance(line.line_time() - boat.state().time_s);
    const std::string sentence = boat.sentence(type);
    std::string shown = sentence.substr(0, sentence.size() - 2);
    trace_line(trace, shown, boat.state());
    if (!line.send(sentence)) break;
    if (o.count > 0 && ++sent >= o.count) break;
  }
  return 0;
}

int run_replay(const Options& o, Line& line) {
  std::ifstream file(o.replay, std::ios::binary);
  if (!file) fail("cannot read " + o.replay + ": " + std::strerror(errno));
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  long passes = 0;
  do {
    // Line by line, so that pacing and a stop request act between sentences.
    for (std::size_t at = 0; at < bytes.size();) {
      std::size_t end = bytes.find('\n', at);
      end = end == std::string::npos ? bytes.size() : end + 1;
      if (!line.send(bytes.substr(at, end - at))) return 0;
      at = end;
    }
    ++passes;
  } while (o.loop && !stop_requested && (o.count < 0 || passes < o.count));
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  const Options options = parse(argc, argv);
  struct sigaction action {};
  action.sa_handler = on_signal;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  std::FILE* trace = nullptr;
  if (!options.trace.empty()) {
    trace = std::fopen(options.trace.c_str(), "w");
    if (trace == nullptr) fail("cannot write " + options.trace + ": " + std::strerror(errno));
  }
  int status = 0;
  {
    const std::unique_ptr<Output> output = make_output(options);
    Line line(options, *output);
    status = options.replay.empty() ? run_boat(options, line, trace) : run_replay(options, line);
  }
  if (trace != nullptr) std::fclose(trace);
  return status;
}
