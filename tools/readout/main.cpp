// pelorix-readout: shows what the display would show for an NMEA log, without a display.
//
//   pelorix-readout [--final] [FILE]
//
// Runs the display's own sentence stream and read-out table at full speed (no freshness timer) over
// FILE or standard input. Without --final it prints every read-out write in arrival order, as
// "Text1(4)=48° 07.04' N"; with --final it prints the eight value boxes at the end.
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "display/readout_table.h"
#include "nmea/format.h"
#include "nmea/sentence_stream.h"

namespace {

using pelorix::Box;

constexpr const char* usage =
    "usage: pelorix-readout [--final] [FILE]\n"
    "Prints what the Pelorix display shows for the NMEA 0183 lines in FILE (or standard input).\n"
    "  --final   print only the eight read-outs at the end, page 1 to 4, Text1 before Text2\n"
    "  --version print the version and exit\n";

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

class Readout {
 public:
  Readout(bool final_only, std::string decimal_point)
      : final_only_(final_only), decimal_point_(std::move(decimal_point)) {}

  void feed(std::string_view bytes) {
    sentences_.feed(bytes, [this](std::string_view, const pelorix::nmea::Readings& readings) {
      pelorix::place_readings(readings, decimal_point_, update_);
      record(update_);
      return true;
    });
    flush_if_large();
  }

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

  void flush_if_large() {
    if (out_.size() > (1 << 16)) flush();
  }
  void flush() {
    std::fwrite(out_.data(), 1, out_.size(), stdout);
    out_.clear();
  }

  bool final_only_;
  std::string decimal_point_;
  pelorix::nmea::SentenceStream sentences_;
  pelorix::PageUpdate update_;
  Readouts readouts_;
  std::string out_;
};

}  // namespace

int main(int argc, char* argv[]) {
  bool final_only = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--final") == 0) {
      final_only = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs(version, stdout);
      return 0;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      std::fprintf(stderr, "pelorix-readout: unknown option %s\n%s", argv[i], usage);
      return 2;
    } else if (path == nullptr) {
      path = argv[i];
    } else {
      std::fprintf(stderr, "pelorix-readout: more than one file given\n%s", usage);
      return 2;
    }
  }
  // The decimal separator follows the user's number settings, as on the display.
  std::setlocale(LC_NUMERIC, "");
  const std::string decimal_point = std::localeconv()->decimal_point;
  std::setlocale(LC_NUMERIC, "C");

  std::FILE* in = stdin;
  if (path != nullptr && std::strcmp(path, "-") != 0) {
    in = std::fopen(path, "rb");
    if (in == nullptr) {
      std::fprintf(stderr, "pelorix-readout: cannot open %s: %s\n", path, std::strerror(errno));
      return 1;
    }
  }
  Readout readout(final_only, decimal_point);
  static char buffer[1 << 16];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
    if (n == 0) break;
    readout.feed(std::string_view(buffer, n));
  }
  readout.finish();
  if (in != stdin) std::fclose(in);
  return 0;
}
