// A noisy line end to end: the simulator's bytes, with noise, through the display's sentence
// stream and read-out table, against what the same sentences show clean (the simulator's trace
// holds every sentence as it was sent, before the noise).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "display/readout_table.h"
#include "nmea/sentence_stream.h"

namespace {

using namespace pelorix;
using nmea::Checksum;

struct Write {
  std::string text;
  Checksum checksum;  // of the line that wrote it
  std::string line;
  double at = 0;  // where the line ended in its stream, as a share of the stream's length
};

// Every write to each read-out ("Text1(1)", ...), in arrival order.
using Writes = std::map<std::string, std::vector<Write>>;

std::string output_of(const std::string& command) {
  std::string out;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The trace's sentences with the CR LF the line had.
std::string clean_sentences(const std::string& trace_file) {
  std::ifstream trace(trace_file);
  std::string sentences;
  for (std::string record; std::getline(trace, record);) {
    const std::size_t start = record.find('$');
    if (start != std::string::npos) sentences += record.substr(start) + "\r\n";
  }
  return sentences;
}

Writes shown(const std::string& bytes, bool accept_wrong_checksums) {
  nmea::SentenceStream sentences;
  sentences.accept_wrong_checksums(accept_wrong_checksums);
  PageUpdate update;
  Writes writes;
  std::size_t line_end = 0;
  sentences.feed(bytes, [&](const nmea::Received& received) {
    line_end += received.line.size() + 2;
    place_readings(received.readings, ".", update);
    for (int i = 0; i < update.write_count; ++i) {
      const ReadoutWrite& w = update.writes[i];
      const std::string box = std::string(w.box == Box::upper ? "Text1(" : "Text2(") +
                              static_cast<char>('0' + w.page) + ")";
      writes[box].push_back({std::string(w.text), received.checksum, std::string(received.line),
                             static_cast<double>(line_end) / static_cast<double>(bytes.size())});
    }
    return true;
  });
  return writes;
}

// The writes of `noisy` that no clean sentence made at about the same place in the stream.
// Noise adds and loses only a few bytes, so a line stands at nearly the same share of both
// streams; the window is narrow (about a second of sentences at 4800 baud), so that a value the
// boat shows again much later does not excuse a wrong one.
std::vector<Write> wrong_values(const Writes& noisy, const Writes& clean) {
  constexpr double window = 0.001;  // of some 800 kB
  std::vector<Write> wrong;
  for (const auto& [box, writes] : noisy) {
    const auto found = clean.find(box);
    const std::vector<Write> none;
    const std::vector<Write>& reference = found == clean.end() ? none : found->second;
    for (const Write& w : writes) {
      const auto from = std::lower_bound(reference.begin(), reference.end(), w.at - window,
                                         [](const Write& r, double at) { return r.at < at; });
      const auto made_nearby = [&w](const Write& r) {
        return r.at > w.at + window || r.text == w.text;
      };
      const auto match = std::find_if(from, reference.end(), made_nearby);
      if (match == reference.end() || match->text != w.text) wrong.push_back(w);
    }
  }
  return wrong;
}

struct NoisyRun {
  Writes clean;
  Writes strict;
  Writes lenient;
};

NoisyRun noisy_run(int seed) {
  const std::string trace = testing::TempDir() + "noisy_line_" + std::to_string(seed) + ".trace";
  const std::string bytes =
      output_of(std::string(PELORIX_SIM) + " --stdout --fast --count 20000 --noise 0.002 --seed " +
                std::to_string(seed) + " --trace " + trace);
  NoisyRun run{shown(clean_sentences(trace), false), shown(bytes, false), shown(bytes, true)};
  std::remove(trace.c_str());
  return run;
}

TEST(NoisyLine, AWrongValueNeverComesFromASentenceWhoseChecksumSurvived) {
  for (const int seed : {1, 7, 42}) {
    const NoisyRun run = noisy_run(seed);
    ASSERT_GT(run.clean.size(), 7u) << "the simulator sent too little";
    const std::vector<Write> strict = wrong_values(run.strict, run.clean);
    const std::vector<Write> lenient = wrong_values(run.lenient, run.clean);
    std::printf("seed %d: wrong values shown: %zu checking checksums, %zu accepting wrong ones\n",
                seed, strict.size(), lenient.size());
    for (const Write& w : strict) {
      EXPECT_NE(w.checksum, Checksum::good)
          << "seed " << seed << ": " << w.text << " from " << w.line;
      EXPECT_NE(w.checksum, Checksum::wrong)
          << "seed " << seed << ": " << w.text << " from " << w.line;
    }
    // Only damaged lines make wrong values, even when they are let through: the comparison is
    // sound. And the noise does show wrong values once the check is off: it can see them.
    for (const Write& w : lenient) {
      EXPECT_NE(w.checksum, Checksum::good)
          << "seed " << seed << ": " << w.text << " from " << w.line;
    }
    EXPECT_GE(lenient.size(), 20u) << "seed " << seed;
    EXPECT_LE(strict.size() * 20, lenient.size()) << "seed " << seed;
  }
}

}  // namespace
