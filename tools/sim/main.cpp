// pelorix-sim: an NMEA 0183 source for Pelorix without a boat. See --help.
//
// Everything that can be refused is checked before anything is created; errors unwind to main()
// as Failure, so the link of --port is removed however the run ends.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "boat.h"
#include "line.h"
#include "options.h"
#include "output.h"
#include "replay.h"
#include "sentences.h"
#include "stop.h"

namespace {

using namespace pelorix::sim;

// The order a typical interface repeats: position, depth and wind often, the rest less.
constexpr std::string_view schedule[] = {"RMC", "DBT", "VWR", "MTW", "GLL", "MWV", "DBT", "VWR",
                                         "GGA", "VTG", "HDG", "RMA", "VHW", "DBT", "VWR"};

// With --dropout, the sentence types silenced in turn, one for each quiet window.
constexpr std::string_view dropout_turns[][4] = {
    {"DBT"}, {"VWR"}, {"RMC", "GLL", "GGA", "RMA"}, {"MTW"}};

// Whether a sentence type is silent at line time t: every other window of `dropout` seconds.
bool dropped(std::string_view type, double t, double dropout) {
  if (dropout <= 0) return false;
  const auto window = static_cast<std::size_t>(t / dropout);
  if (window % 2 == 0) return false;
  for (std::string_view silent : dropout_turns[window / 2 % std::size(dropout_turns)]) {
    if (silent == type) return true;
  }
  return false;
}

// --trace: each sentence with the boat's exact state when it was sent.
class Trace {
 public:
  explicit Trace(const std::string& path) : path_(path) {
    if (path.empty()) return;
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) fail_with_errno(1, "cannot write the trace " + path);
  }
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  ~Trace() {
    if (file_ != nullptr) std::fclose(file_);
  }

  void write(std::string_view sentence, const BoatState& s) {
    if (file_ == nullptr) return;
    sentence.remove_suffix(2);  // its CR LF
    std::fprintf(file_,
                 "%.3f lat=%.9f lon=%.9f cog=%.6f sog=%.6f hdg=%.6f depth=%.6f temp=%.6f "
                 "awa=%.6f aws=%.6f %.*s\n",
                 s.time_s, s.latitude, s.longitude, s.course, s.speed, s.heading, s.depth,
                 s.water_temperature, s.wind_angle, s.wind_speed, static_cast<int>(sentence.size()),
                 sentence.data());
    if (std::ferror(file_)) fail_with_errno(1, "cannot write the trace " + path_);
  }

  void finish() {
    if (file_ == nullptr) return;
    const bool written = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written) fail_with_errno(1, "cannot write the trace " + path_);
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

void sail(const Options& o, Line& line, Trace& trace) {
  Boat boat(o.seed, o.start);
  for (std::int64_t sent = 0, i = 0; o.count < 0 || sent < o.count; ++i) {
    const std::string_view type = schedule[static_cast<std::size_t>(i) % std::size(schedule)];
    if (dropped(type, line.line_time(), o.dropout)) continue;
    boat.advance(line.line_time() - boat.state().time_s);
    const std::string text = sentence(type, boat.state(), !o.no_fix);
    trace.write(text, boat.state());
    if (!line.send(text)) return;
    ++sent;
  }
}

// One pass, --count passes, or with --loop alone until stopped.
void replay(const Options& o, const ReplayFile& file, Line& line) {
  const std::int64_t passes = o.count > 0 ? o.count : o.loop ? -1 : 1;
  const auto send = [&line, ended = std::string()](std::string_view piece) mutable {
    return line.send(as_sent(piece, ended));
  };
  for (std::int64_t pass = 0; passes < 0 || pass < passes; ++pass) {
    if (!file.send_pass(send)) return;
  }
}

std::unique_ptr<ReplayFile> open_and_check_replay(const std::string& path) {
  auto file = std::make_unique<ReplayFile>(path);
  const std::string warning = line_end_warning(path, file->count_line_ends());
  if (!warning.empty()) std::fprintf(stderr, "pelorix-sim: warning: %s\n", warning.c_str());
  return file;
}

void run(const Options& o) {
  const std::unique_ptr<ReplayFile> replayed =
      o.replay.empty() ? nullptr : open_and_check_replay(o.replay);
  const std::unique_ptr<Output> output = make_output(o);
  Trace trace(o.trace);
  Line line(o, *output);
  if (replayed) {
    replay(o, *replayed, line);
  } else {
    sail(o, line, trace);
  }
  trace.finish();
}

}  // namespace

int main(int argc, char* argv[]) {
  stop_on_signals();
  try {
    const Options options = parse_options(argc, argv);
    if (options.help || options.version) {
      std::fputs(options.help ? usage : version, stdout);
      return 0;
    }
    run(options);
    return 0;
  } catch (const Failure& failure) {
    std::fprintf(stderr, "pelorix-sim: %s\n", failure.message.c_str());
    return failure.status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pelorix-sim: %s\n", error.what());
    return 1;
  }
}
