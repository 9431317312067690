// Recording: the bytes exactly as delivered, written out on flush, and a clear stop on failure.
#include "recording/recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir.path + "/missing/passage.nmea", "No such file or directory"},
      {dir.path, "Is a directory"},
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

}  // namespace
}  // namespace pelorix::recording
