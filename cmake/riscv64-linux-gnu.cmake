# Cross-compiling for 64-bit RISC-V Linux with Debian's cross compiler
# (g++-riscv64-linux-gnu); the programs run there, or under qemu-riscv64.
# Its long double is binary128: the 64-bit-significand arithmetic is the
# software one.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(SWIRL_CROSS_TRIPLE riscv64-linux-gnu)
set(SWIRL_CROSS_QEMU qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
