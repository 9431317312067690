# Cross builds with Debian's own multiarch packages: the cross compiler of
# crossbuild-essential-<arch>, and the target's libraries and Qt installed as <package>:<arch>
# beside the host's, under /usr/lib/<triplet> and /usr/include/<triplet>. The including
# toolchain file names the triplet (PELORIX_CROSS_TRIPLET) and the processor.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${PELORIX_CROSS_TRIPLET})
set(CMAKE_C_COMPILER ${PELORIX_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${PELORIX_CROSS_TRIPLET}-g++)
set(CMAKE_STRIP /usr/bin/${PELORIX_CROSS_TRIPLET}-strip CACHE FILEPATH "the target's strip")
set(PKG_CONFIG_EXECUTABLE /usr/bin/${PELORIX_CROSS_TRIPLET}-pkg-config CACHE FILEPATH
    "pkg-config for the target's libraries")

# The root is the host's own: the target's files live in their triplet's folders, which CMake
# searches first through CMAKE_LIBRARY_ARCHITECTURE. Programs (moc, rcc, uic) are the host's.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# Qt's tools run on the host: Debian installs them once, arch-independent, in /usr/lib/qt6/libexec,
# and their CMake packages under the host's triplet.
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH OUTPUT_VARIABLE host_triplet
                OUTPUT_STRIP_TRAILING_WHITESPACE)
set(QT_HOST_PATH /usr CACHE PATH "where the host's Qt tools are")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${host_triplet}/cmake CACHE PATH
    "where the CMake packages of the host's Qt tools are")

# The tests run under user-mode emulation. The target's dynamic loader and libraries are where
# qemu looks for them (/lib/ld-linux-*.so, /usr/lib/<triplet>), so no -L root is needed.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PELORIX_CROSS_EMULATOR})
