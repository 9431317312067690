// Benchmarks of the hot path: framing, decoding, formatting, and all three over a mixed stream.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "display/readout_table.h"
#include "model/boat_state.h"
#include "monitor/traffic.h"
#include "nmea/decoder.h"
#include "nmea/format.h"
#include "nmea/line_framer.h"
#include "nmea/sentence_stream.h"

namespace {

// A realistic mixed stream: the committed corpus if it was generated, else a built-in sample.
const std::string& mixed_stream() {
  // The lambda runs once, on the first call, because a function-local static is initialised only
  // once. Every benchmark then shares one stream, and reading the corpus file is never timed.
  static const std::string stream = [] {
    std::ifstream corpus(PELORIX_CORPUS, std::ios::binary);
    if (corpus) {
      // 4 << 20 is 4,194,304 bytes. The buffer is sized to this cap before reading.
      std::string head(4 << 20, '\0');  // the first 4 MiB, about 100,000 sentences
      corpus.read(head.data(), static_cast<std::streamsize>(head.size()));
      // A corpus shorter than the cap leaves head at exactly the bytes read.
      head.resize(static_cast<std::size_t>(corpus.gcount()));
      // This cuts head just after its last CR LF, so no benchmark is fed a sentence that was cut
      // off at the 4 MiB mark. For example, a tail of "…F*33\r\n$II" keeps everything up to and
      // including that "\r\n".
      return head.substr(0, head.rfind("\r\n") + 2);
    }
    std::string sample;
    // With no corpus, 10,000 copies of five sentences give 50,000 lines.
    for (int i = 0; i < 10000; ++i) {
      sample +=
          "$GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*1F\r\n"
          "$SDDBT,20.0,f,6.1,M,3.3,F*33\r\n$IIVWR,45.0,R,12.3,N,6.3,M,22.8,K*5F\r\n"
          "$WIMWV,57.5,R,13.0,N,A*26\r\n$GPGLL,5251.0093,N,00518.8170,E,094736,A,A*43\r\n";
    }
    return sample;
  }();
  return stream;
}

std::size_t count_lines(const std::string& stream) {
  std::size_t n = 0;
  // Only CR LF pairs are counted, and the search resumes two bytes past each match. This count
  // serves as the line total for the whole-path benchmarks.
  for (std::size_t at = 0; (at = stream.find("\r\n", at)) != std::string::npos; at += 2) ++n;
  return n;
}

void BM_Framing(benchmark::State& state) {
  const std::string& stream = mixed_stream();
  const auto chunk = static_cast<std::size_t>(state.range(0));
  std::size_t lines = 0;
  for (auto _ : state) {
    // The framer is built inside the loop, so each iteration starts empty and carries no partial
    // line over from the one before.
    pelorix::nmea::LineFramer framer;
    // A range of 1 feeds the stream a byte at a time and a range of 4096 in 4 KiB pieces. substr
    // clips the last piece to whatever is left.
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      framer.append(std::string_view(stream).substr(at, chunk));
      // All complete lines are drained after each append, before the next piece arrives.
      while (framer.has_line()) {
        benchmark::DoNotOptimize(framer.first_line().data());
        framer.consume_line();
        ++lines;
      }
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  // lines accumulates over every iteration, so it is already a total and is not multiplied by
  // iterations().
  state.SetItemsProcessed(static_cast<std::int64_t>(lines));
}
BENCHMARK(BM_Framing)->Arg(1)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);

// A sentence to its read-out texts: decoding and placing, as the window does for each line.
void BM_Decode(benchmark::State& state, const char* line) {
  // readings and update live outside the loop and are reused, so storage grown on the first pass
  // is not paid for again in later iterations.
  pelorix::nmea::Readings readings;
  pelorix::PageUpdate update;
  for (auto _ : state) {
    pelorix::nmea::decode_sentence(line, readings);
    pelorix::place_readings(readings, ".", update);
    benchmark::DoNotOptimize(update.writes[0].text.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * std::strlen(line)));
}
BENCHMARK_CAPTURE(BM_Decode, GLL, "$GPGLL,5251.0093,N,00518.8170,E,094736,A,A*43");
BENCHMARK_CAPTURE(BM_Decode, GGA,
                  "$GPGGA,094736,5251.0094,N,00518.8172,E,1,12,0.60,-4,M,46.8,M,,*4B");
BENCHMARK_CAPTURE(BM_Decode, DBT, "$SDDBT,20.0,f,6.1,M,3.3,F*33");
BENCHMARK_CAPTURE(BM_Decode, RMA, "$GPRMA,A,5251.0093,N,00518.8170,E,,,5.6,230.5,1.4,E*4C");
BENCHMARK_CAPTURE(BM_Decode, RMC,
                  "$GPRMC,094737,A,5251.0093,N,00518.8170,E,5.6,230.5,200818,1.4,E,A*1F");
BENCHMARK_CAPTURE(BM_Decode, MTW, "$IIMTW,18.5,C*13");
BENCHMARK_CAPTURE(BM_Decode, VWR, "$IIVWR,45.0,R,12.3,N,6.3,M,22.8,K*5F");
BENCHMARK_CAPTURE(BM_Decode, ignored_MWV, "$WIMWV,57.5,R,13.0,N,A*26");

void BM_FormatNumber(benchmark::State& state, const char* pattern, double value) {
  std::string out;
  for (auto _ : state) {
    // clear() empties the string but keeps its capacity, so each iteration times the formatting
    // rather than an allocation.
    out.clear();
    pelorix::nmea::append_number(out, value, pattern, ".");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
// Each capture is named after its pattern, so a result row reads as the pattern it formatted.
BENCHMARK_CAPTURE(BM_FormatNumber, "00", "00", 48.0);
BENCHMARK_CAPTURE(BM_FormatNumber, "000", "000", 45.5);
BENCHMARK_CAPTURE(BM_FormatNumber, "00.00", "00.00", 7.0384);
BENCHMARK_CAPTURE(BM_FormatNumber, "#0.0", "#0.0", 12.345);

void BM_WholePath(benchmark::State& state) {
  const std::string& stream = mixed_stream();
  const std::size_t lines = count_lines(stream);
  pelorix::PageUpdate update;
  for (auto _ : state) {
    // A fresh SentenceStream per iteration starts every pass with no buffered bytes. The 4096-byte
    // pieces split sentences at arbitrary points, as a socket or port read would.
    pelorix::nmea::SentenceStream sentences;
    for (std::size_t at = 0; at < stream.size(); at += 4096) {
      sentences.feed(std::string_view(stream).substr(at, 4096),
                     [&update](const pelorix::nmea::Received& received) {
                       pelorix::place_readings(received.readings, ".", update);
                       benchmark::DoNotOptimize(update.write_count);
                       return true;
                     });
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  // The item count comes from count_lines rather than from counting callbacks.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
}
BENCHMARK(BM_WholePath)->Unit(benchmark::kMillisecond);

// The same with every reading kept in the boat state as well: the difference is what keeping the
// latest values (their digits, letters and SI values) costs per line.
void BM_WholePathWithState(benchmark::State& state) {
  const std::string& stream = mixed_stream();
  const std::size_t lines = count_lines(stream);
  pelorix::PageUpdate update;
  // boat outlives the loop, so after the first pass it already holds values, and later passes time
  // updating them rather than filling an empty state.
  pelorix::model::BoatState boat;
  for (auto _ : state) {
    pelorix::nmea::SentenceStream sentences;
    for (std::size_t at = 0; at < stream.size(); at += 4096) {
      sentences.feed(std::string_view(stream).substr(at, 4096),
                     [&](const pelorix::nmea::Received& received) {
                       // The result of apply is passed to DoNotOptimize so the compiler cannot
                       // drop the work that produced it.
                       auto changed = boat.apply(received.readings);
                       benchmark::DoNotOptimize(changed);
                       pelorix::place_readings(received.readings, ".", update);
                       benchmark::DoNotOptimize(update.write_count);
                       return true;
                     });
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
}
BENCHMARK(BM_WholePathWithState)->Unit(benchmark::kMillisecond);

// The same with every line counted for the data monitor, as the window does whether the monitor
// is open or not: the difference is what counting costs per line.
void BM_WholePathCounted(benchmark::State& state) {
  const std::string& stream = mixed_stream();
  const std::size_t lines = count_lines(stream);
  pelorix::PageUpdate update;
  // traffic persists across iterations, so its counts keep growing over the whole run.
  pelorix::monitor::Traffic traffic;
  for (auto _ : state) {
    pelorix::nmea::SentenceStream sentences;
    for (std::size_t at = 0; at < stream.size(); at += 4096) {
      sentences.feed(std::string_view(stream).substr(at, 4096),
                     [&](const pelorix::nmea::Received& received) {
                       // Clock::now() is read once per line, so the cost of reading the clock is
                       // part of what this benchmark adds.
                       traffic.add_line(received.line, pelorix::monitor::mark_of(received),
                                        pelorix::monitor::Clock::now());
                       pelorix::place_readings(received.readings, ".", update);
                       benchmark::DoNotOptimize(update.write_count);
                       return true;
                     });
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines));
}
BENCHMARK(BM_WholePathCounted)->Unit(benchmark::kMillisecond);

}  // namespace

// BENCHMARK_MAIN supplies the main that parses benchmark flags and runs every benchmark registered
// above.
BENCHMARK_MAIN();
