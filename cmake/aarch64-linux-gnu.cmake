# Cross-compiling for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu); the programs run there, or under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(SWIRL_CROSS_TRIPLE aarch64-linux-gnu)
set(SWIRL_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
