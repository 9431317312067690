// Keeps the instrument off terminals that people type into.
#pragma once

#include <QString>
#include <optional>

namespace pelorix {

// The device number of a character device (links followed), or nothing.
std::optional<unsigned long long> character_device(const QString& path);
std::optional<unsigned long long> character_device(int fd);

// Whether the character device is some process's controlling terminal: a shell's window, a
// getty's console. A stale link to /dev/pts/N names whatever terminal next got that number; the
// port must never be opened on it (it would switch the terminal to raw mode and read the user's
// keystrokes). On systems without /proc this knows nothing and answers false.
bool is_controlling_terminal(unsigned long long device);

// The device number (as stat() gives it) of a controlling terminal as /proc/<pid>/stat writes it
// (its field 7, tty_nr).
unsigned long long device_of_tty_nr(unsigned long long tty_nr);

}  // namespace pelorix
