# arm64 (64-bit ARM: a Raspberry Pi 3, 4 or 5 on a 64-bit system), with
# Debian's cross compiler, run under qemu-aarch64-static: debian-cross.cmake.
set(VESPHOLO_CROSS_TRIPLET aarch64-linux-gnu)
set(VESPHOLO_CROSS_PROCESSOR aarch64)
set(VESPHOLO_CROSS_QEMU qemu-aarch64-static)
include("${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake")
