// pelorix-readout: shows what the display would show for an NMEA log, without a display.
//
//   pelorix-readout [--final | --readings | --values [--derived]] [--accept-bad-checksums] [FILE]
//
// Runs the display's own sentence stream and read-out table at full speed (no freshness timer) over
// FILE or standard input. Without --final it prints every read-out write in arrival order, as
// "Text1(4)=48° 07.04' N"; with --final it prints the eight value boxes at the end; with --readings
// each line and the readings it gave, from the boat state (the check files in tests/data); with
// --values every value every sentence gave, by line, Signal K path and SI value, for scripts;
// with --derived also the values Pelorix works out from them (model/derived.h).
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "display/readout_table.h"
#include "model/boat_state.h"
#include "model/derivation.h"
#include "nmea/format.h"
#include "nmea/quoted.h"
#include "nmea/sentence_stream.h"
#include "nmea/units.h"
#include "nmea/user_decimal_point.h"

namespace {

using pelorix::Box;

constexpr const char* usage =
    "usage: pelorix-readout [--final | --readings | --values [--derived]]\n"
    "                       [--accept-bad-checksums] [FILE]\n"
    "Prints what the Pelorix display shows for the NMEA 0183 lines in FILE (or standard input).\n"
    "  --final                 print only the eight read-outs at the end, page 1 to 4, Text1\n"
    "                          before Text2\n"
    "  --readings              print each line, and under it the readings it gave: quantity,\n"
    "                          value in SI units, read-out text, whether sent without a fix\n"
    "  --values                print one line per value a sentence gave, from every sentence\n"
    "                          Pelorix reads: LINE<TAB>PATH<TAB>VALUE, where LINE counts the\n"
    "                          input's lines from 1, PATH is the value's Signal K path and VALUE\n"
    "                          its SI value (a position in decimal degrees), printed so that it\n"
    "                          reads back to the same double (a waypoint's id is text: a JSON\n"
    "                          string; the arrival 1 or 0); a stable interface for scripts\n"
    "  --derived               with --values: after each line also the values Pelorix works out\n"
    "                          from the newest ones (true wind, its direction, ground wind, VMG,\n"
    "                          a true heading from magnetic and variation, depths from the\n"
    "                          offsets below), with their own paths\n"
    "  --compute-true-wind     with --derived: Pelorix's own true wind also where the log\n"
    "                          carries one\n"
    "  --keel-below-transducer METRES, --transducer-below-waterline METRES\n"
    "                          with --derived: where the depth transducer sits, for the depths\n"
    "                          below the keel and below the surface\n"
    "  --accept-bad-checksums  show sentences whose checksum is wrong (a device that writes\n"
    "                          broken checksums); by default they are dropped, as on the display\n"
    "  --version               print the version and exit\n"
    "Numbers use the decimal separator of the user's locale, as the display does.\n"
    "Lines end in CR LF, as NMEA 0183 sends them; a lone LF or CR is part of a line, as on the\n"
    "display's serial port. A log with CR LF lines and a few stray LF or CR line ends reads\n"
    "normally. With --values a lone LF ends a line too, as on a network source.\n"
    "Exit status:\n"
    "  0  the input was read\n"
    "  2  bad usage, or FILE cannot be opened or read (a directory, no permission)\n"
    "  3  the input is not empty but holds no line end at all (CR LF, or with --values also\n"
    "     LF), so nothing was shown (a log saved with LF or CR line ends); standard error says\n"
    "     how many lines end in LF alone and in CR alone\n"
    "A sentence whose checksum is wrong changes nothing; standard error says how many there "
    "were.\n";

constexpr int exit_usage = 2;
constexpr int exit_unreadable = 2;
constexpr int exit_no_line_end = 3;

constexpr const char* version = "pelorix-readout (Pelorix) " PELORIX_VERSION R"(
Copyright (C) 2026 The Pelorix developers
License MIT: <https://opensource.org/license/mit>
This is free software: you are free to change and redistribute it.
There is NO WARRANTY, to the extent permitted by law.
)";

struct Readouts {
  std::string boxes[5][2];  // [page][upper, lower]
  Readouts() {
    for (auto& page : boxes) {
      for (auto& box : page) box = pelorix::nmea::placeholder;
    }
  }
};

std::string_view box_name(Box box) {
  return box == Box::upper ? "Text1" : "Text2";
}

void print_write(std::string& out, std::string_view box, int page, std::string_view text) {
  out += box;
  out += '(';
  out += static_cast<char>('0' + page);
  out += ")=";
  out += text;
  out += '\n';
}

enum class Mode { writes, final, readings, values };

// SI units by dimension, as the readings mode names them.
constexpr std::string_view si_units[] = {"",      "m",     "m/s", "rad", "K",   "Pa",
                                         "ratio", "rad/s", "s",   "",    "flag"};
static_assert(std::size(si_units) ==
              static_cast<std::size_t>(pelorix::quantity::Dimension::flag) + 1);

// A line as the readings mode shows it: bytes that are not printable ASCII as <XX>, so that each
// line of the check file is one line of the log.
void append_visible(std::string& out, std::string_view line) {
  static constexpr char hex[] = "0123456789ABCDEF";
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += '<';
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
      out += '>';
    }
  }
}

void append_line_and_path(std::string& out, unsigned long long line, std::string_view path) {
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, line).ptr);
  out += '\t';
  out += path;
  out += '\t';
}

// "LINE<TAB>PATH<TAB>VALUE", the value as the shortest text that reads back to the same double.
void append_value_line(std::string& out, unsigned long long line, std::string_view path,
                       double si) {
  append_line_and_path(out, line, path);
  char text[32];
  out.append(text, std::to_chars(text, text + sizeof text, si + 0.0).ptr);  // no "-0"
  out += '\n';
}

// "LINE<TAB>PATH<TAB>"TEXT"": a name as a JSON string, as Signal K writes it, so that a script
// tells it from a number ("004" is a waypoint's id, not 4).
void append_name_line(std::string& out, unsigned long long line, std::string_view path,
                      std::string_view latin1) {
  append_line_and_path(out, line, path);
  pelorix::nmea::append_quoted(out, latin1);
  out += '\n';
}

class Readout {
 public:
  // `derived`: what Pelorix works out is printed with the values; none without.
  Readout(Mode mode, bool accept_wrong_checksums, std::string decimal_point,
          const std::optional<pelorix::model::DerivationChoice>& derived = std::nullopt)
      : final_only_(mode == Mode::final),
        mode_(mode),
        decimal_point_(std::move(decimal_point)),
        derived_(derived.has_value()) {
    if (derived) derivation_.choose(*derived);
    sentences_.accept_wrong_checksums(accept_wrong_checksums);
    // Scripts get every value of every sentence, and every line of a log whose lines end in LF
    // alone, as most saved logs do; the read-outs keep the default pages' sources and the serial
    // port's CR LF.
    if (mode == Mode::values) {
      sentences_.set_face_sources(pelorix::nmea::FaceSources::every_sentence);
      sentences_.set_line_ends(pelorix::nmea::LineFramer::Ends::cr_lf_or_lf);
    }
  }

  void feed(std::string_view bytes) {
    count_lone_line_ends(bytes);
    sentences_.feed(bytes, [this](const pelorix::nmea::Received& received) {
      line_seen_ = true;
      ++line_number_;
      if (mode_ == Mode::readings) {
        print_readings(received);
      } else if (mode_ == Mode::values) {
        print_values(received);
      } else {
        pelorix::place_readings(received.readings, decimal_point_, update_);
        record(update_);
      }
      return true;
    });
    flush_if_large();
  }

  // A log whose lines end in LF or CR alone (what `cat /dev/ttyUSB0 > log` writes) holds no line
  // for the display and would show nothing without a word.
  bool held_no_line() const { return any_byte_ && !line_seen_; }
  // Which line ends it reads, for the message when it found none.
  const char* line_ends() const {
    return sentences_.line_ends() == pelorix::nmea::LineFramer::Ends::cr_lf ? "CR LF"
                                                                            : "CR LF or LF";
  }
  std::size_t lines_ending_in_lf() const { return lf_; }
  std::size_t lines_ending_in_cr() const { return cr_; }
  unsigned long long wrong_checksums() const { return sentences_.wrong_checksums(); }

  void finish() {
    if (final_only_) {
      for (int page = 1; page <= 4; ++page) {
        print_write(out_, "Text1", page, readouts_.boxes[page][0]);
        print_write(out_, "Text2", page, readouts_.boxes[page][1]);
      }
    }
    flush();
  }

 private:
  // "LINE<TAB>PATH<TAB>VALUE" for each value the line gave, in the readings' order. A value is
  // printed as the shortest text that reads back to the same double, a name as a JSON string.
  void print_values(const pelorix::nmea::Received& received) {
    for (const pelorix::nmea::Reading& r : received.readings) {
      const std::string_view path = pelorix::quantity::row(r.quantity).signalk_path;
      if (!r.text.empty()) {
        append_name_line(out_, line_number_, path, r.text);
      } else if (const auto si = pelorix::nmea::value_in_si(r)) {
        append_value_line(out_, line_number_, path, *si);
      }
    }
    if (derived_) print_derived(received);
  }

  // The values Pelorix works out from the instruments' (true wind, VMG, depth below the keel from
  // the given offsets) follow the line that completed them, in the quantities' order. There is
  // no clock, so every value stays fresh to the end of the log, as the read-outs do here.
  void print_derived(const pelorix::nmea::Received& received) {
    using pelorix::model::Origin;
    const auto changed = state_.apply(received.readings);
    derivation_.update(state_, changed, 0).for_each([this](pelorix::quantity::Key k) {
      const auto si = state_.si(k);
      if (!si || state_.origin(k) != Origin::derived) return;
      append_value_line(out_, line_number_, pelorix::quantity::row(k).signalk_path, *si);
    });
  }

  // "< line", then "> quantity SI-value unit "text"" for each reading, from the boat state.
  void print_readings(const pelorix::nmea::Received& received) {
    out_ += "< ";
    append_visible(out_, received.line);
    out_ += '\n';
    if (received.checksum == pelorix::nmea::Checksum::wrong) {
      out_ += received.dropped ? "! wrong checksum, dropped\n" : "! wrong checksum, shown\n";
    }
    state_.apply(received.readings);
    for (const pelorix::nmea::Reading& r : received.readings) {
      const pelorix::quantity::Row& row = pelorix::quantity::row(r.quantity);
      out_ += "> ";
      out_ += row.word;
      out_ += ' ';
      if (const auto si = state_.si(r.quantity)) {
        char number[32];
        std::snprintf(number, sizeof number, "%.12g", *si + 0.0);  // no "-0"
        out_ += number;
        out_ += ' ';
        out_ += si_units[static_cast<std::size_t>(row.dimension)];
      } else {
        out_ += "none";
      }
      out_ += " \"";
      pelorix::model::append_readout(out_, state_, r.quantity, {}, decimal_point_);
      out_ += '"';
      if (r.no_fix) out_ += " no-fix";
      out_ += '\n';
    }
  }

  void record(const pelorix::PageUpdate& d) {
    for (int i = 0; i < d.write_count; ++i) {
      const auto& w = d.writes[i];
      if (final_only_) {
        readouts_.boxes[w.page][w.box == Box::upper ? 0 : 1].assign(w.text);
      } else {
        print_write(out_, box_name(w.box), w.page, w.text);
      }
    }
  }

  // Counted only until the first line: the counts matter only for a log without one, so a
  // normal log is not scanned twice. Until then every LF and CR stands alone (a CR at the end of
  // one chunk and an LF at the start of the next make a line, and end the counting).
  void count_lone_line_ends(std::string_view bytes) {
    any_byte_ = any_byte_ || !bytes.empty();
    if (line_seen_) return;
    lf_ += std::count(bytes.begin(), bytes.end(), '\n');
    cr_ += std::count(bytes.begin(), bytes.end(), '\r');
  }

  void flush_if_large() {
    if (out_.size() > (1 << 16)) flush();
  }
  void flush() {
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

  bool final_only_;
  Mode mode_;
  std::string decimal_point_;
  pelorix::model::BoatState state_;
  bool derived_;
  pelorix::model::Derivation derivation_;
  pelorix::nmea::SentenceStream sentences_;
  pelorix::PageUpdate update_;
  Readouts readouts_;
  std::string out_;
  bool any_byte_ = false;
  bool line_seen_ = false;
  std::size_t lf_ = 0;
  std::size_t cr_ = 0;
  unsigned long long line_number_ = 0;  // lines so far
};

int report_no_line_end(const char* name, const Readout& readout) {
  std::fprintf(stderr,
               "pelorix-readout: %s holds no %s line ends, so no line was read: %zu lines end "
               "in LF alone, %zu in CR alone (NMEA 0183 lines end in CR LF)\n",
               name, readout.line_ends(), readout.lines_ending_in_lf(),
               readout.lines_ending_in_cr());
  return exit_no_line_end;
}

void report_wrong_checksums(const char* name, unsigned long long count, bool accepted) {
  if (count == 0) return;
  std::fprintf(stderr, "pelorix-readout: %s: %llu %s with a wrong checksum %s\n", name, count,
               count == 1 ? "sentence" : "sentences",
               accepted ? "shown all the same (--accept-bad-checksums)" : "dropped");
}

}  // namespace

// A transducer's offset in metres, as the settings take it: from 0 to below 100.
std::optional<double> offset_metres(const char* text) {
  char* end = nullptr;
  const double metres = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(metres >= 0 && metres < 100)) return std::nullopt;
  return metres;
}

int usage_error(const char* problem, const char* what) {
  std::fprintf(stderr, "pelorix-readout: %s%s\n%s", problem, what, usage);
  return exit_usage;
}

int main(int argc, char* argv[]) {
  Mode mode = Mode::writes;
  bool accept_wrong_checksums = false;
  bool derived = false;
  pelorix::model::DerivationChoice choice;
  const char* derivation_option = nullptr;  // the first option that asks for --derived
  const char* path = nullptr;
  const struct {
    const char* name;
    double pelorix::model::DerivationChoice::*member;
  } offsets[] = {
      {"--keel-below-transducer", &pelorix::model::DerivationChoice::keel_below_transducer},
      {"--transducer-below-waterline",
       &pelorix::model::DerivationChoice::transducer_below_waterline},
  };
  for (int i = 1; i < argc; ++i) {
    const auto offset = std::find_if(std::begin(offsets), std::end(offsets), [&](const auto& o) {
      return std::strcmp(argv[i], o.name) == 0;
    });
    if (offset != std::end(offsets)) {
      const std::optional<double> metres = i + 1 < argc ? offset_metres(argv[i + 1]) : std::nullopt;
      if (!metres)
        return usage_error("a number of metres from 0 to below 100 must follow ", argv[i]);
      choice.*(offset->member) = *metres;
      derivation_option = derivation_option ? derivation_option : offset->name;
      ++i;
    } else if (std::strcmp(argv[i], "--compute-true-wind") == 0) {
      choice.compute_true_wind = true;
      derivation_option = derivation_option ? derivation_option : argv[i];
    } else if (std::strcmp(argv[i], "--derived") == 0) {
      derived = true;
    } else if (std::strcmp(argv[i], "--final") == 0) {
      mode = Mode::final;
    } else if (std::strcmp(argv[i], "--readings") == 0) {
      mode = Mode::readings;
    } else if (std::strcmp(argv[i], "--values") == 0) {
      mode = Mode::values;
    } else if (std::strcmp(argv[i], "--accept-bad-checksums") == 0) {
      accept_wrong_checksums = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(version, stdout);
      return 0;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "pelorix-readout: unknown option %s\n%s", argv[i], usage);
      return exit_usage;
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      std::fprintf(stderr, "pelorix-readout: more than one file given\n%s", usage);
      return exit_usage;
    }
  }
  if (derived && mode != Mode::values) return usage_error("--derived goes with --values", "");
  if (derivation_option && !derived) return usage_error(derivation_option, " goes with --derived");
  std::FILE* in = stdin;
  const char* name = "standard input";
  if (path != nullptr && std::strcmp(path, "-") != 0) {
    name = path;
    in = std::fopen(path, "rb");
    if (in == nullptr) {
      std::fprintf(stderr, "pelorix-readout: cannot open %s: %s\n", path, std::strerror(errno));
      return exit_unreadable;
    }
  }
  // The same separator as the display's, from the same place.
  Readout readout(mode, accept_wrong_checksums, pelorix::nmea::user_decimal_point(),
                  derived ? std::optional(choice) : std::nullopt);
  static char buffer[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
    if (n == 0) break;
    readout.feed(std::string_view(buffer, n));
  }
  // A directory opens, and fails only on reading.
  if (std::ferror(in)) {
    std::fprintf(stderr, "pelorix-readout: cannot read %s: %s\n", name, std::strerror(errno));
    return exit_unreadable;
  }
  readout.finish();
  if (in != stdin) std::fclose(in);
  report_wrong_checksums(name, readout.wrong_checksums(), accept_wrong_checksums);
  return readout.held_no_line() ? report_no_line_end(name, readout) : 0;
}
