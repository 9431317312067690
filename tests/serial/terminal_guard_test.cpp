// The controlling-terminal guard's reading of the kernel's terminal numbers: every terminal a
// machine can have, /dev/pts/256 and up among them, comes out as the device stat() names.
#include "serial/terminal_guard.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

namespace {

struct TtyNr {
  const char* legend;
  unsigned long long tty_nr;  // as /proc/<pid>/stat writes it
  unsigned int major_number;
  unsigned int minor_number;
};

void PrintTo(const TtyNr& c, std::ostream* os) {
  *os << c.legend;
}

class TtyNrDecoding : public ::testing::TestWithParam<TtyNr> {};

TEST_P(TtyNrDecoding, GivesTheDeviceOfTheTerminal) {
  const unsigned long long device = pelorix::device_of_tty_nr(GetParam().tty_nr);
  EXPECT_EQ(major(device), GetParam().major_number);
  EXPECT_EQ(minor(device), GetParam().minor_number);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TtyNrDecoding,
    ::testing::Values(TtyNr{"the first console, /dev/tty1", 0x401, 4, 1},
                      TtyNr{"/dev/pts/0", 0x8800, 136, 0},
                      TtyNr{"/dev/pts/255: the minor's low byte full", 0x88ff, 136, 255},
                      TtyNr{"/dev/pts/256: the minor's ninth bit, above the major", 0x108800, 136,
                            256},
                      TtyNr{"/dev/pts/4095", 0xf088ff, 136, 4095},
                      TtyNr{"the widest minor, 20 bits", 0xfff088ff, 136, 0xfffff},
                      TtyNr{"a major beyond 8 bits", 0x12305, 0x123, 5},
                      TtyNr{"the widest major, 12 bits", 0xfff00, 0xfff, 0},
                      TtyNr{"every bit set", 0xffffffff, 0xfff, 0xfffff}));

}  // namespace
