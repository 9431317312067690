// Recording: every byte the source delivers, as it delivered it, into a file that pelorix-sim
// --replay and pelorix-readout take as it is. Plain C++ over POSIX files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelorix::recording {

class Recorder {
 public:
  // Bytes are held at most this long in memory: flush() writes them out and asks the disk to
  // keep them, and the window calls it once a second, so a power cut loses at most that second.
  static constexpr std::size_t max_held = 64 * 1024;  // a larger backlog is written at once

  // Creates or empties the file at `path`. A file that cannot be opened leaves the recorder
  // stopped, with error() saying why.
  explicit Recorder(std::string path);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Takes the bytes as received. Does nothing once stopped.
  void write(std::string_view bytes);
  // Writes out what is held and asks the system to put it on the disk. A write that fails (a
  // full disk, a removed stick) stops the recording, with error() saying why.
  void flush();
  // Flushes and closes the file.
  void stop();

  bool running() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Bytes taken so far, held ones included.
  std::uint64_t size() const { return size_; }
  // Empty while all went well; else a sentence naming the file and the system's reason.
  const std::string& error() const { return error_; }

 private:
  bool write_out();
  void fail(const char* what, int error_number);

  std::string path_;
  int fd_ = -1;
  std::string held_;
  std::uint64_t size_ = 0;
  std::string error_;
};

}  // namespace pelorix::recording
