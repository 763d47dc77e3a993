# Cross toolchain: 32-bit Windows in MSVC's ABI, the way gauge authors build
# with Visual Studio, from Linux: Debian's clang in its cl-compatible driver,
# lld-link, llvm-rc and the LLVM binary tools. Builds the gauge modules only
# (GAUGES_HOST and GAUGES_TESTS off): there is no C or C++ runtime for this
# target here, and a module needs none.
#
# Windows headers: MinGW-w64's. They take their GNU branches (attributes, GNU
# inline assembly) only when told the compiler speaks GNU C, which clang does,
# and they expect the _X86_ that their own compiler would have defined.
# KERNEL32's import library is made from cmake/kernel32-i686.def
# (cmake/gauge.cmake), since no Windows SDK is at hand.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)

set(GAUGE_LLVM_SUFFIX "-14" CACHE STRING "Version suffix of the clang and LLVM tools")
# lld-link before 16 starts the export table at ordinal 0, an empty slot ahead
# of Linkage and ImportTable that link.exe never writes.
set(GAUGE_LLD_LINK lld-link-16 CACHE STRING "The linker, lld-link 16 or later")
set(CMAKE_C_COMPILER clang-cl${GAUGE_LLVM_SUFFIX})
set(CMAKE_CXX_COMPILER clang-cl${GAUGE_LLVM_SUFFIX})
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_LINKER ${GAUGE_LLD_LINK})
set(CMAKE_AR llvm-lib${GAUGE_LLVM_SUFFIX})
set(CMAKE_RC_COMPILER llvm-rc${GAUGE_LLVM_SUFFIX})
set(CMAKE_MT llvm-mt${GAUGE_LLVM_SUFFIX})
set(CMAKE_OBJDUMP llvm-objdump${GAUGE_LLVM_SUFFIX})
set(CMAKE_DLLTOOL llvm-dlltool${GAUGE_LLVM_SUFFIX})

set(GAUGE_WINDOWS_HEADERS /usr/share/mingw-w64/include)
set(CMAKE_C_FLAGS_INIT "-imsvc${GAUGE_WINDOWS_HEADERS} -D_X86_ -fgnuc-version=4.2.1")
set(CMAKE_CXX_FLAGS_INIT "${CMAKE_C_FLAGS_INIT}")
# The resource scripts include <winver.h>; clang preprocesses them for llvm-rc.
set(CMAKE_RC_FLAGS_INIT "-I${GAUGE_WINDOWS_HEADERS}")

# Without a C runtime no test program links, so CMake's compiler checks only
# compile; and none of the Windows SDK's libraries that CMake would add to
# every link exists here.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "")
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "")
# MSVC platforms start at Debug; a module is built as it ships.
set(CMAKE_BUILD_TYPE Release CACHE STRING "")

set(CMAKE_FIND_ROOT_PATH ${GAUGE_WINDOWS_HEADERS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)
