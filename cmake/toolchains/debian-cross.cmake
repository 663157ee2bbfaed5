# What the two cross toolchains share: Debian's cross compiler for
# VESPHOLO_CROSS_TRIPLET, the target's libraries from Debian's multiarch
# packages (libncurses-dev:ARCH and the test packages, installed by
# scripts/install-deps.sh cross), and qemu's user-mode emulator to run what
# is built: CTest runs every test through it, and the tests run the built
# programs through it too.
#
# The emulator's root is the machine's own (-L /): the multiarch packages put
# the target's loader and libraries there, of one release. The cross
# compiler's own directory (/usr/TRIPLET) is for linking; its loader is of
# another release than the multiarch C library the programs run with.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR "${VESPHOLO_CROSS_PROCESSOR}")
set(CMAKE_LIBRARY_ARCHITECTURE "${VESPHOLO_CROSS_TRIPLET}")
set(CMAKE_C_COMPILER "${VESPHOLO_CROSS_TRIPLET}-gcc")
set(CMAKE_CXX_COMPILER "${VESPHOLO_CROSS_TRIPLET}-g++")

find_program(VESPHOLO_CROSS_EMULATOR "${VESPHOLO_CROSS_QEMU}")
if(NOT VESPHOLO_CROSS_EMULATOR)
  message(FATAL_ERROR "${VESPHOLO_CROSS_QEMU} not found: install the Debian package "
                      "qemu-user-static (scripts/install-deps.sh cross)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${VESPHOLO_CROSS_EMULATOR};-L;/")

# The target's .pc files, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR}
    "/usr/lib/${VESPHOLO_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
