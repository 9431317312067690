# 64-bit ARM (Raspberry Pi 3, 4, 5 with a 64-bit system): cmake -DCMAKE_TOOLCHAIN_FILE=this
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PELORIX_DEB_ARCH arm64)
set(PELORIX_CROSS_TRIPLET aarch64-linux-gnu)
set(PELORIX_CROSS_EMULATOR /usr/bin/qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
