// Pseudo-terminals for the serial path tests: real tty devices, no hardware.
#include "pty_port.h"

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <stdexcept>

namespace pelorix::test {

PortsFolder::PortsFolder() {
  // mkpath makes the ports folder inside the temporary folder; either failure throws, so no test
  // goes on without a folder.
  if (!dir_.isValid() || !QDir().mkpath(ports_path())) {
    throw std::runtime_error("cannot create a temporary ports folder");
  }
}

void PortsFolder::write_port_file(int n, const QByteArray& text) const {
  QFile file(link_path(n));
  // Truncate makes a second write replace the earlier text, and a short write counts as a failure.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
    throw std::runtime_error("cannot write a port file");
  }
}

void PortsFolder::link_dangling(int n) const {
  // The target is inside the temporary folder but is never made, so the link dangles for the
  // folder's whole life.
  QFile::link(dir_.path() + QStringLiteral("/no-such-device"), link_path(n));
}

// link_ is set in the initializer because open_pty links the slave to it.
PtyPort::PtyPort(const PortsFolder& folder, int n) : link_(folder.link_path(n)) {
  open_pty();
}

PtyPort::~PtyPort() {
  close_all();
  // The link goes after the descriptors are closed, so the folder no longer names a device that
  // has gone.
  QFile::remove(link_);
}

void PtyPort::open_pty() {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // Raw mode on the slave passes bytes through unchanged, with no echo, no CR/LF translation and
  // no line buffering.
  termios raw{};
  tcgetattr(slave_, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave_, TCSANOW, &raw);
  // A non-blocking master lets written() stop once nothing is pending, and makes send() see EAGAIN
  // instead of blocking when the pty's buffer is full.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  slave_path_ = QString::fromLocal8Bit(name);
  // QFile::link fails when the link path already exists, so an earlier link (from a replug) is
  // removed first.
  QFile::remove(link_);
  if (!QFile::link(slave_path_, link_)) throw std::runtime_error("cannot link the pty");
}

void PtyPort::close_all() {
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
  slave_ = master_ = -1;
}

void PtyPort::send(std::string_view bytes) const {
  std::size_t done = 0;
  // write may take only part of the bytes; EAGAIN or EINTR waits 1 ms and retries, with no time
  // limit, until every byte is written.
  while (done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) {
        usleep(1000);
        continue;
      }
      throw std::runtime_error("write to pty master failed");
    }
    done += static_cast<std::size_t>(n);
  }
}

void PtyPort::hang_up() {
  // Both sides are closed, and the link stays in place, pointing at a slave path that no longer
  // exists.
  close_all();
}

void PtyPort::replug() {
  // The new pseudo-terminal may get another slave name; open_pty points the same link at it.
  close_all();
  open_pty();
}

std::string PtyPort::written() const {
  std::string out;
  char buffer[256];
  for (;;) {
    // Reads until read returns 0, or -1 with EAGAIN once the non-blocking master is drained.
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

namespace {

// Field 7 of /proc/<pid>/stat: the process's controlling terminal, 0 for none.
long controlling_tty_of(int pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // The command name in parentheses may hold spaces, so fields are split after the last ')'; for
  // "12 (sleep) S 1 12 12 34817 …", skipping ") " leaves S,1,12,12,34817, and index 4 is 34817.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 4 ? fields[4].toLong() : 0;
}

}  // namespace

ControllingTerminal::ControllingTerminal() {
  int slave = -1;
  char name[256] = {};
  if (openpty(&master_, &slave, name, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  ::close(slave);
  path_ = QString::fromLocal8Bit(name);
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    // A session leader without a terminal that opens one makes it its controlling terminal.
    setsid();
    const int fd = ::open(name, O_RDWR);
    if (fd < 0) _exit(1);
    dup2(fd, 0);
    execlp("sleep", "sleep", "300", static_cast<char*>(nullptr));
    // _exit, not exit, so the forked copy runs none of the parent's exit handlers.
    _exit(1);
  }
  QElapsedTimer waited;
  waited.start();
  // The child's open races this constructor, so /proc is polled every 5 ms for up to 5 s.
  while (controlling_tty_of(child_) == 0) {
    if (waited.elapsed() > 5000) throw std::runtime_error("the child took no controlling terminal");
    QThread::msleep(5);
  }
}

ControllingTerminal::~ControllingTerminal() {
  if (child_ > 0) {
    // SIGKILL cannot be caught, and waitpid reaps the child so it leaves no zombie.
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

bool process_holds(const QString& device) {
  const QDir fds(QStringLiteral("/proc/self/fd"));
  for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
    // The comparison is exact, so `device` must be in the same form as the fd link's target, such
    // as /dev/pts/3.
    if (QFile::symLinkTarget(fds.filePath(fd)) == device) return true;
  }
  return false;
}

}  // namespace pelorix::test
