# Cross-compiling for 32-bit ARM Linux with hardware floating point
# (Debian's armhf, g++-arm-linux-gnueabihf); the programs run there, or
# under qemu-arm. Its long double is a double: the 64-bit-significand
# arithmetic is the software one.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(SWIRL_CROSS_TRIPLE arm-linux-gnueabihf)
set(SWIRL_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
