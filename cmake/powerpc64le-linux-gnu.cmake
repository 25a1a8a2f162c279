# Cross-compiling for 64-bit little-endian POWER Linux (Debian's ppc64el,
# g++-powerpc64le-linux-gnu); the programs run there, or under qemu-ppc64le.
# Its long double is IBM's double-double, not the x87 format: the
# 64-bit-significand arithmetic is the software one.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(SWIRL_CROSS_TRIPLE powerpc64le-linux-gnu)
set(SWIRL_CROSS_QEMU qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
