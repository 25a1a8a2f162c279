# Cross-compiling for 32-bit x86 Linux with Debian's cross compiler
# (g++-i686-linux-gnu); the programs run there, or under qemu-i386. Double
# arithmetic goes to SSE2, so that every double operation is rounded to
# binary64 as the library requires (the x87 unit would keep excess
# precision; the library refuses to build so). The 64-bit-significand
# arithmetic stays on the x87 unit, as on x86-64.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(SWIRL_CROSS_TRIPLE i686-linux-gnu)
set(SWIRL_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
