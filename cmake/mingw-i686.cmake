# Cross toolchain: 32-bit Windows with MinGW-w64 (posix thread model, which
# GoogleTest needs); Windows programs built here run under Wine for CTest.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
# GoogleTest for this target is built by scripts/setup.sh into
# /usr/local/i686-w64-mingw32, beside MinGW-w64's own libraries. The
# header-only libraries' packages (CLI11, toml++, stb) are the build
# machine's own: cmake/packages.cmake takes their headers one folder each.
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32 /usr/local/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
