# ARM64 Linux from an x86-64 Debian machine: Debian's cross compiler and the arm64 libraries
# installed beside the native ones through multiarch (scripts/install-deps --arm64). The
# libraries live in /usr/lib/aarch64-linux-gnu, the shared headers in /usr/include, so the
# host's root is the sysroot and only the architecture's folders are searched.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# pkg-config reads the arm64 .pc files (and the architecture-independent ones) only.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")

# Programs are never taken from the target; libraries, headers and CMake packages only from
# the target's folders (CMAKE_LIBRARY_ARCHITECTURE keeps x86-64 ones out).
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The build runs its own programs (the asset generators, test discovery, ctest) under
# qemu-user; the arm64 dynamic loader and libraries are those multiarch installed in /.
find_program(DRAGRACE_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${DRAGRACE_QEMU_AARCH64})
