# What every cross build for Linux with Debian's cross compilers shares;
# included by a toolchain file that first sets CMAKE_SYSTEM_PROCESSOR,
# SWIRL_CROSS_TRIPLE (the compilers' prefix, whose libraries live in
# /usr/TRIPLE) and SWIRL_CROSS_QEMU (the qemu-user program that runs what is
# built, the build-time tools among them).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${SWIRL_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${SWIRL_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${SWIRL_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SWIRL_CROSS_QEMU} -L /usr/${SWIRL_CROSS_TRIPLE})
