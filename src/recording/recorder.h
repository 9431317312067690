// Recording: every byte the source delivers, as it delivered it, into a file that pelorix-sim
// --replay and pelorix-readout take as it is. Plain C++ over POSIX files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelorix::recording {

// What a new recording does with a regular file that already holds bytes: the file dialog has
// asked the user, the command line has not.
enum class Existing { replace, keep };

class Recorder {
 public:
  // Bytes are held at most this long in memory: flush() writes them out and asks the disk to
  // keep them, and the window calls it once a second, so a power cut loses at most that second.
  static constexpr std::size_t max_held = 64 * 1024;  // a larger backlog is written at once

  // Creates the file at `path`, or empties it; with Existing::keep a regular file that holds
  // bytes is left as it is and nothing is recorded. Nothing here waits: a pipe without a reader
  // is refused, and a reader that does not keep up fails the recording. A file that cannot be
  // opened leaves the recorder stopped, with error() saying why.
  explicit Recorder(std::string path, Existing existing = Existing::replace);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Takes the bytes as received. Does nothing once stopped.
  void write(std::string_view bytes);
  // Writes out what is held and asks the system to put it on the disk. A write that fails (a
  // full disk, a removed stick, a pipe whose reader left or is full) stops the recording, with
  // error() saying why.
  void flush();
  // Flushes and closes the file.
  void stop();

  bool running() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  // Bytes taken so far, held ones included.
  std::uint64_t size() const { return size_; }
  // Empty while all went well; else a sentence naming the file and the system's reason.
  const std::string& error() const { return error_; }
  // Whether Existing::keep left a file that holds bytes as it was.
  bool kept_existing() const { return kept_existing_; }

 private:
  void open_file(Existing existing);
  bool write_out();
  void fail(const char* what, int error_number);

  std::string path_;
  int fd_ = -1;
  std::string held_;
  std::uint64_t size_ = 0;
  std::string error_;
  bool kept_existing_ = false;
};

}  // namespace pelorix::recording
