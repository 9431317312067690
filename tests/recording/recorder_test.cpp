// Recording: the bytes exactly as delivered, written out on flush, and a clear stop on failure.
#include "recording/recorder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace pelorix::recording {
namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/recorder_test.XXXXXX";
    path = ::mkdtemp(name);
  }
  ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

TEST(Recorder, WritesEveryByteAsDelivered) {
  TempDir dir;
  const std::string path = dir.path + "/passage.nmea";
  std::string sent;
  {
    Recorder recorder(path);
    ASSERT_TRUE(recorder.running()) << recorder.error();
    // Chunks as a port cuts them: lines split anywhere, a NUL, high bytes, a lone CR, and more
    // than the recorder holds in memory.
    for (int i = 0; sent.size() < 3 * Recorder::max_held; ++i) {
      std::string chunk = "$SDDBT,," + std::to_string(i) + std::string("\0\xFF\r", 3);
      chunk += i % 3 ? "\r\n" : "";
      recorder.write(chunk);
      sent += chunk;
    }
    EXPECT_EQ(recorder.size(), sent.size());
    recorder.stop();
    EXPECT_TRUE(recorder.error().empty()) << recorder.error();
  }
  EXPECT_EQ(contents(path), sent);
}

TEST(Recorder, FlushPutsWhatIsHeldIntoTheFile) {
  TempDir dir;
  const std::string path = dir.path + "/passage.nmea";
  Recorder recorder(path);
  recorder.write("$SDMTW,18.5,C\r\n");
  recorder.flush();
  EXPECT_EQ(contents(path), "$SDMTW,18.5,C\r\n");  // there for a reader while still recording
  recorder.write("$SDMTW,18.6,C\r\n");
  recorder.flush();
  EXPECT_EQ(contents(path), "$SDMTW,18.5,C\r\n$SDMTW,18.6,C\r\n");
  EXPECT_TRUE(recorder.running());
}

TEST(Recorder, AFullDiskStopsTheRecordingAndSaysWhy) {
  Recorder recorder("/dev/full");
  ASSERT_TRUE(recorder.running()) << recorder.error();
  recorder.write("$SDMTW,18.5,C\r\n");
  recorder.flush();
  EXPECT_FALSE(recorder.running());
  EXPECT_EQ(recorder.error(), "cannot write /dev/full: No space left on device");
  recorder.write("more");  // a stopped recorder takes nothing more
  EXPECT_EQ(recorder.size(), 15u);

  Recorder large("/dev/full");  // a backlog beyond what is held fails at once, without a flush
  large.write(std::string(Recorder::max_held, 'x'));
  EXPECT_FALSE(large.running());
}

TEST(Recorder, AFileThatCannotBeOpenedIsNoRecording) {
  TempDir dir;
  const std::string fifo = dir.path + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir.path + "/missing/passage.nmea", "No such file or directory"},
      {dir.path, "Is a directory"},
      // Nothing reads from it: refused at once, where waiting for a reader froze the window.
      {fifo, "No such device or address"},
  };
  for (const auto& c : cases) {
    Recorder recorder(c.path);
    EXPECT_FALSE(recorder.running()) << c.path;
    EXPECT_EQ(recorder.error(), "cannot open " + c.path + ": " + c.reason);
    recorder.write("$SDMTW,18.5,C\r\n");
    recorder.flush();
    EXPECT_EQ(recorder.size(), 0u);
  }
}

// The command line never empties a file that holds something; the file dialog has asked.
TEST(Recorder, KeepLeavesAFileThatHoldsBytesAsItIs) {
  TempDir dir;
  const struct {
    const char* legend;
    const char* before;  // nullptr: no file
    Existing existing;
    bool records;
    const char* after;
  } cases[] = {
      {"a log, kept", "$SDMTW,18.5,C\r\n", Existing::keep, false, "$SDMTW,18.5,C\r\n"},
      {"a log, replaced", "$SDMTW,18.5,C\r\n", Existing::replace, true, "$IIMWV"},
      {"an empty file, kept", "", Existing::keep, true, "$IIMWV"},
      {"a new file, kept", nullptr, Existing::keep, true, "$IIMWV"},
  };
  for (const auto& c : cases) {
    const std::string path = dir.path + "/" + c.legend;
    if (c.before) write_file(path, c.before);
    {
      Recorder recorder(path, c.existing);
      EXPECT_EQ(recorder.running(), c.records) << c.legend;
      EXPECT_EQ(recorder.kept_existing(), !c.records) << c.legend;
      EXPECT_EQ(recorder.error(), c.records ? "" : "will not empty " + path + ": it holds 15 bytes")
          << c.legend;
      recorder.write("$IIMWV");
    }
    EXPECT_EQ(contents(path), c.after) << c.legend;
  }
}

// A pipe is written without waiting: a reader that does not keep up, or one that went away,
// fails the recording and the caller goes on.
TEST(Recorder, APipeWhoseReaderStallsOrLeavesFailsTheRecording) {
  TempDir dir;
  const std::string fifo = dir.path + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);

  Recorder stalled(fifo);
  ASSERT_TRUE(stalled.running()) << stalled.error();
  // More than a pipe holds, and nothing reads it.
  for (int i = 0; i < 32 && stalled.running(); ++i)
    stalled.write(std::string(Recorder::max_held, 'x'));
  EXPECT_FALSE(stalled.running());
  EXPECT_EQ(stalled.error(), "cannot write " + fifo + ": Resource temporarily unavailable");

  char buffer[65536];
  while (::read(reader, buffer, sizeof buffer) > 0) {
  }
  Recorder abandoned(fifo);
  ASSERT_TRUE(abandoned.running()) << abandoned.error();
  abandoned.write("$SDMTW,18.5,C\r\n");
  abandoned.flush();
  EXPECT_TRUE(abandoned.running());
  ::close(reader);
  // Pelorix ignores SIGPIPE, as this test does, so the write fails instead of ending it.
  const auto old_action = std::signal(SIGPIPE, SIG_IGN);
  abandoned.write("$SDMTW,18.6,C\r\n");
  abandoned.flush();
  std::signal(SIGPIPE, old_action);
  EXPECT_FALSE(abandoned.running());
  EXPECT_EQ(abandoned.error(), "cannot write " + fifo + ": Broken pipe");
}

}  // namespace
}  // namespace pelorix::recording
