# Read by cpack: a Debian package installs under /usr, and the programs and
# units were built for the prefix they are packaged with. A cross build's
# dependencies are those of its architecture's libraries.
if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  set(ENV{DEB_HOST_ARCH} "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
endif()
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_PACKAGING_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "the Debian package needs a tree configured with "
                      "-DCMAKE_INSTALL_PREFIX=/usr (cmake --preset package), not "
                      "${CPACK_PACKAGING_INSTALL_PREFIX}")
endif()
