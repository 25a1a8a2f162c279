# Cross-compiling for IBM Z Linux (Debian's s390x, g++-s390x-linux-gnu),
# big-endian; the programs run there, or under qemu-s390x. The table file
# stays little-endian: its bytes are written one by one. Its long double is
# binary128: the 64-bit-significand arithmetic is the software one.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(SWIRL_CROSS_TRIPLE s390x-linux-gnu)
set(SWIRL_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
