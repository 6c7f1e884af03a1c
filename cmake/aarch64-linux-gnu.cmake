# Cross-compiles the native side for 64-bit ARM Linux with Debian's cross compilers.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# ARM programs (tests, the exporter) run here under qemu's user-mode emulator, with Debian's arm64 C and C++
# libraries installed beside this machine's own (libc6:arm64, libstdc++6:arm64) rather than the cross
# compiler's copies (qemu -L /usr/aarch64-linux-gnu): those have none of the C library's code-page converters,
# and their loader, once the arm64 C library is there, picks that one up and hangs in the first new thread.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
