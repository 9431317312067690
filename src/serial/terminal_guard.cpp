// Controlling terminals are read from /proc/<pid>/stat (field 7, tty_nr).
#include "serial/terminal_guard.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <string_view>

namespace pelorix {

std::optional<unsigned long long> character_device(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISCHR(st.st_mode)) {
    return std::nullopt;
  }
  return static_cast<unsigned long long>(st.st_rdev);
}

std::optional<unsigned long long> character_device(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return std::nullopt;
  return static_cast<unsigned long long>(st.st_rdev);
}

namespace {

// tty_nr of a /proc/<pid>/stat line; 0 when the process has no terminal or the line is odd.
// The command name in parentheses may hold blanks and parentheses, so count from the last ")".
unsigned long long controlling_tty(std::string_view stat_line) {
  const auto close = stat_line.rfind(')');
  if (close == std::string_view::npos) return 0;
  std::string_view rest = stat_line.substr(close + 1);
  // state ppid pgrp session tty_nr
  for (int field = 0; field < 5; ++field) {
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return 0;
    rest = rest.substr(start);
    const auto end = rest.find(' ');
    if (field == 4) {
      unsigned long long value = 0;
      for (char c : rest.substr(0, end)) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
      }
      return value;
    }
    if (end == std::string_view::npos) return 0;
    rest = rest.substr(end);
  }
  return 0;
}

}  // namespace

// tty_nr uses the kernel's encoding: minor bits 0-7 and 20-31, major bits 8-19. The minor's high
// bits matter: /dev/pts/256 and up have them.
unsigned long long device_of_tty_nr(unsigned long long tty_nr) {
  const unsigned int tty_major = static_cast<unsigned int>((tty_nr >> 8) & 0xfff);
  const unsigned int tty_minor =
      static_cast<unsigned int>((tty_nr & 0xff) | ((tty_nr >> 12) & 0xfff00));
  return static_cast<unsigned long long>(makedev(tty_major, tty_minor));
}

bool is_controlling_terminal(unsigned long long device) {
  const QStringList pids =
      QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : pids) {
    if (!pid.front().isDigit()) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;  // the process ended meanwhile
    const QByteArray line = stat.read(1024);
    const unsigned long long tty = controlling_tty(std::string_view(line.constData(), line.size()));
    if (tty != 0 && device_of_tty_nr(tty) == device) return true;
  }
  return false;
}

}  // namespace pelorix
