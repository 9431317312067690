// Loaded into the tests of a cross build under qemu's user-mode emulation (LD_PRELOAD, through
// the emulator's -E). Qt starts a child process with clone(CLONE_PIDFD) when the kernel can
// wait on a pidfd, which it finds out with waitid(P_PIDFD); qemu 7.2 (Debian 12) passes that
// waitid through to the kernel but refuses the clone, so every QProcess would fail to start.
// Saying that the kernel has no P_PIDFD makes Qt start children with a plain fork.
#include <dlfcn.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstdarg>

namespace {
constexpr long p_pidfd = 3;  // waitid's id type for a pidfd (linux/wait.h)
}

extern "C" long syscall(long number, ...) noexcept {
  va_list list;
  va_start(list, number);
  long args[6];
  for (long& arg : args) arg = va_arg(list, long);
  va_end(list);
  if (number == SYS_waitid && args[0] == p_pidfd) {
    errno = EINVAL;
    return -1;
  }
  using Syscall = long (*)(long, ...);
  static const auto real = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
  return real(number, args[0], args[1], args[2], args[3], args[4], args[5]);
}
