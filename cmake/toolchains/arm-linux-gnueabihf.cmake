# armhf (32-bit ARMv7 with hardware floating point: a Raspberry Pi 2 or
# later on a 32-bit system), with Debian's cross compiler, run under
# qemu-arm-static: debian-cross.cmake.
set(VESPHOLO_CROSS_TRIPLET arm-linux-gnueabihf)
set(VESPHOLO_CROSS_PROCESSOR armv7l)
set(VESPHOLO_CROSS_QEMU qemu-arm-static)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
# GCC notes on armhf that the passing of some structs changed in GCC 7.1;
# the whole program is built by one compiler, so the note tells us nothing.
# (CMake reads this file more than once.)
if(NOT CMAKE_CXX_FLAGS_INIT MATCHES "-Wno-psabi")
  string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")
endif()
