# 32-bit ARM with hardware floating point (Debian's armhf: ARMv7, Raspberry Pi 2 and later with
# a 32-bit system): cmake -DCMAKE_TOOLCHAIN_FILE=this
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(PELORIX_DEB_ARCH armhf)
set(PELORIX_CROSS_TRIPLET arm-linux-gnueabihf)
set(PELORIX_CROSS_EMULATOR /usr/bin/qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
