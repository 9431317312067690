# The Debian package, made by CPack from the install rules: `scripts/package` builds it.
# The dependencies on shared libraries come from the binaries (dpkg-shlibdeps), so a package
# built on an arm64 Raspberry Pi names that machine's libraries, and one cross-built for arm64
# (cmake/toolchain-arm64.cmake) the arm64 libraries installed beside the host's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelorix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Pelorix developers")
set(CPACK_PACKAGE_CONTACT "The Pelorix developers <pelorix@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "instrument display for a boat's NMEA 0183 interface")
# Lines of at most 80 characters, as Debian's package tools show them; an empty line starts a
# paragraph.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Pelorix listens on a serial port to the NMEA 0183 sentences that a\n"
       "Seatalk-to-NMEA interface, a GPS or a multiplexer puts out, and shows depth\n"
       "and water temperature, apparent wind angle and speed, course and speed over\n"
       "ground, and latitude and longitude as large read-outs on four pages. A\n"
       "read-out that gets no data for ten seconds falls back to a placeholder.\n"
       "Pelorix only reads from the port.\n"
       "\n"
       "The package also holds pelorix-sim, an NMEA 0183 source that sails a\n"
       "simulated boat, and pelorix-readout, which prints what the display would\n"
       "show for a captured log.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PELORIX_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/pelorix/pelorix)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack names the build machine's architecture; a cross build's package is the target's.
if(CMAKE_CROSSCOMPILING)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${PELORIX_DEB_ARCH})
endif()
# Beside the libraries: the face's font, and Qt's window system plug-ins, without which the
# window cannot open (Qt's own package only recommends them).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-qpa-plugins")
# The alarm's tone needs a sound server; without one the alarm still shows on the title band.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
