// Command line parsing for pelorix-sim: one row per option, then the checks between options.
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <vector>

#include "stop.h"

namespace pelorix::sim {

// Printed to standard output when --help or -h is given; main then exits with status 0 and runs
// nothing else.
const char* const usage = R"(usage: pelorix-sim [OPTIONS]

Sends what a Seatalk-to-NMEA interface of a sailing boat sends: GLL, GGA, RMC, RMA, DBT, MTW and
VWR about a boat moving along its course, which Pelorix's default pages show, plus MWV, VTG, HDG
and VHW, whose wind, headings, course and speed through the water show on pages you arrange.

Where the sentences go (one of):
  --port N         a pseudo-terminal linked as com<N> in Pelorix's ports folder (default: 1)
                   ($XDG_CONFIG_HOME/pelorix/ports, by default ~/.config/pelorix/ports)
  --device PATH    a serial device, for a real null-modem test; its line is set to --baud
  --stdout         standard output
  --force          replace a com<N> entry that is not this program's own

What is sent:
  --seed N         seed of the boat's wanderings and of --noise (default: 1); the same seed, the
                   same bytes
  --start LAT,LON  where the boat starts, in degrees (default: 54.0811,11.1232)
  --course DEG     its course over ground at the start (default: 231.8)
  --speed KN       its speed over ground at the start (default: 6.4)
  --replay FILE    send FILE's bytes as they are instead of the boat, a line that ends in LF
                   alone ended in CR LF as an NMEA interface ends it; anything but a regular
                   file (a pipe, a device, a directory), a missing or an empty FILE is refused,
                   and a FILE without CR LF or LF line ends (of which Pelorix shows nothing) is
                   reported
  --loop           with --replay: start again at the end, until stopped or --count passes
  --count N        stop after N sentences (or N passes of a replay)

Pace:
  --baud N         pace the bytes like a serial line of N baud, 10 bits a byte (default: 4800);
                   with --device, N must be a rate the system can set (50 to 4000000, such as
                   4800, 9600, 38400, 115200)
  --fast           send as fast as the receiver takes it (the boat's clock still runs by the
                   bytes at --baud)

Faults:
  --noise RATE     per byte, with this probability: corrupt it, drop a CR or LF, or insert
                   garbage; lines are also split across writes at random
  --dropout SECS   every 2*SECS seconds stop one sentence type (in turn: depth, wind, position,
                   water temperature) for SECS seconds, so that a page expires
  --no-fix         send empty position fields, as a GPS without a fix does
  --trace FILE     write each sentence sent, with the boat's exact state at that moment

--start, --course, --speed, --dropout, --no-fix and --trace are about the simulated boat and do
not go with --replay.

It stops on SIGINT, SIGTERM or SIGHUP, after --count, at the end of a replay without --loop, or
on an error, and removes its link whichever way it stops (a SIGKILL aside). Exit status: 0 done,
1 failed while running, 2 a request it cannot carry out, refused before anything is created.
--version prints the version.
)";

// PELORIX_VERSION is joined to the raw literal by string-literal concatenation, so it must expand
// to a string literal.
const char* const version = "pelorix-sim (Pelorix) " PELORIX_VERSION R"(
Copyright (C) 2026 The Pelorix developers
License MIT: <https://opensource.org/license/mit>
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";

namespace {

// Adds the pointer to --help to each refusal. Being noreturn lets row_for end without a return
// statement after its loop.
[[noreturn]] void bad_usage(const std::string& message) {
  refuse(message + "\nTry 'pelorix-sim --help'.");
}

// errno is cleared first so that an older error cannot refuse a good number. end == text catches
// an empty or non-numeric text, and *end catches trailing text such as "12m". The negated range
// test also refuses NaN, because every comparison with NaN is false. Out-of-range text like
// "1e999" sets errno, and "inf" for --speed fails the upper bound of 99.
double number_argument(std::string_view option, const char* text, double low, double high) {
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

// Whole numbers up to 2^52, which a double holds exactly.
std::int64_t whole_argument(std::string_view option, const char* text, std::int64_t low,
                            std::int64_t high) {
  // The range check comes first, so the later cast to int64 never gets a value outside low..high,
  // and high is at most 2^52.
  const double value =
      number_argument(option, text, static_cast<double>(low), static_cast<double>(high));
  // A value like "4800.5" passes the range check and is refused here, because truncation changes
  // it.
  if (value != static_cast<double>(static_cast<std::int64_t>(value))) {
    bad_usage(std::string(option) + " wants a whole number, not '" + text + "'");
  }
  return static_cast<std::int64_t>(value);
}

// 2^52 is 4503599627370496. It is the cap for --seed and --count, so a parsed double holds every
// accepted value exactly.
constexpr std::int64_t largest_whole = std::int64_t{1} << 52;

// Splits at the first comma. "54.1,11.2" gives latitude 54.1 and longitude 11.2. "54,11,3" leaves
// "11,3" for the longitude, whose trailing text is refused.
void set_start(Options& o, std::string_view option, const char* value) {
  const std::string text = value;
  const auto comma = text.find(',');
  if (comma == std::string::npos) bad_usage("--start wants LAT,LON, not '" + text + "'");
  o.start.latitude = number_argument(option, text.substr(0, comma).c_str(), -90, 90);
  o.start.longitude = number_argument(option, text.substr(comma + 1).c_str(), -180, 180);
}

// A value option consumes the next argument. A flag leaves its value null.
enum class Kind { flag, value };
// Target rows are counted so that only one destination can be chosen. Boat rows are remembered so
// that --replay can refuse them.
enum class About { anything, target, boat };  // boat: meaningless for a replay

// apply gets the option's own name for its error messages and the raw argument, which is null for
// flags.
struct Row {
  std::string_view name;
  Kind kind;
  About about;
  void (*apply)(Options&, std::string_view option, const char* value);
};

using T = Options::Target;

// --help must stay first, because row_for answers "-h" with rows[0].
const Row rows[] = {
    {"--help", Kind::flag, About::anything, [](Options& o, auto, auto) { o.help = true; }},
    {"--version", Kind::flag, About::anything, [](Options& o, auto, auto) { o.version = true; }},
    {"--port", Kind::value, About::target,
     [](Options& o, auto n, auto v) {
       // Naming --port twice also counts two targets, so "--port 1 --port 2" is refused rather
       // than taking the last value.
       o.target = T::port;
       o.port = static_cast<int>(whole_argument(n, v, 1, 255));
     }},
    {"--device", Kind::value, About::target,
     [](Options& o, auto, auto v) {
       o.target = T::device;
       o.device = v;
     }},
    {"--stdout", Kind::flag, About::target,
     [](Options& o, auto, auto) { o.target = T::standard_output; }},
    {"--force", Kind::flag, About::anything, [](Options& o, auto, auto) { o.force = true; }},
    {"--seed", Kind::value, About::anything,
     [](Options& o, auto n, auto v) {
       // Any seed from 0 to 2^52 is accepted. The line mixes it with its own constant, so the boat
       // and the noise draw from different streams.
       o.seed = static_cast<std::uint64_t>(whole_argument(n, v, 0, largest_whole));
     }},
    {"--start", Kind::value, About::boat, set_start},
    {"--course", Kind::value, About::boat,
     [](Options& o, auto n, auto v) { o.start.course = number_argument(n, v, 0, 360); }},
    {"--speed", Kind::value, About::boat,
     [](Options& o, auto n, auto v) { o.start.speed = number_argument(n, v, 0, 99); }},
    {"--replay", Kind::value, About::anything, [](Options& o, auto, auto v) { o.replay = v; }},
    {"--loop", Kind::flag, About::anything, [](Options& o, auto, auto) { o.loop = true; }},
    {"--count", Kind::value, About::anything,
     [](Options& o, auto n, auto v) { o.count = whole_argument(n, v, 1, largest_whole); }},
    {"--baud", Kind::value, About::anything,
     [](Options& o, auto n, auto v) {
       // The range matches what the usage text promises for --device; without a device, the value
       // only paces the line.
       o.baud = static_cast<long>(whole_argument(n, v, 50, 4000000));
     }},
    {"--fast", Kind::flag, About::anything, [](Options& o, auto, auto) { o.fast = true; }},
    {"--noise", Kind::value, About::anything,
     [](Options& o, auto n, auto v) { o.noise = number_argument(n, v, 0, 1); }},
    {"--dropout", Kind::value, About::boat,
     [](Options& o, auto n, auto v) { o.dropout = number_argument(n, v, 0.1, 86400); }},
    {"--no-fix", Kind::flag, About::boat, [](Options& o, auto, auto) { o.no_fix = true; }},
    {"--trace", Kind::value, About::boat, [](Options& o, auto, auto v) { o.trace = v; }},
};

// Names match only exactly. There are no abbreviations and no --name=value form, so such an
// argument is an unknown option.
const Row& row_for(std::string_view arg) {
  if (arg == "-h") return rows[0];
  for (const Row& row : rows) {
    if (row.name == arg) return row;
  }
  bad_usage("unknown option '" + std::string(arg) + "'");
}

// What the options said, beyond their values: which target and boat options were named.
struct Named {
  int targets = 0;
  // These views point at the names in rows, which live for the whole program.
  std::vector<std::string_view> about_the_boat;
};

// Only the first boat option named is reported, so a user who gave several learns of them one at a
// time.
void check_combination(const Options& o, const Named& named) {
  if (named.targets > 1) bad_usage("choose one of --port, --device and --stdout");
  if (o.loop && o.replay.empty()) bad_usage("--loop goes with --replay");
  if (!o.replay.empty() && !named.about_the_boat.empty()) {
    bad_usage(std::string(named.about_the_boat.front()) +
              " is about the simulated boat and does not go with --replay");
  }
}

}  // namespace

// Options are applied in the order given, and the checks between them run only after all are read.
Options parse_options(int argc, char* argv[]) {
  Options o;
  Named named;
  for (int i = 1; i < argc; ++i) {
    const Row& row = row_for(argv[i]);
    const char* value = nullptr;
    if (row.kind == Kind::value) {
      // A value option at the end of the line is refused. A value that looks like an option is
      // still taken as the value: "--trace --fast" writes the trace to a file named "--fast".
      if (i + 1 >= argc) bad_usage(std::string(row.name) + " wants a value");
      value = argv[++i];
    }
    row.apply(o, row.name, value);
    // --help or --version ends parsing at once, skipping later arguments and the combination
    // checks. An unknown option before it is still refused.
    if (o.help || o.version) return o;
    if (row.about == About::target) ++named.targets;
    if (row.about == About::boat) named.about_the_boat.push_back(row.name);
  }
  check_combination(o, named);
  return o;
}

}  // namespace pelorix::sim
