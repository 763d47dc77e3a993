# What the Windows programs of the project (the panel host, the tests) are
# built with, in either compiler's dialect: MinGW-w64's GCC here, Visual
# Studio's cl on Windows (see CMakePresets.json), so that no GCC-only option
# stands outside a branch for it.

# Every warning, and every warning an error.
function(strict_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  endif()
endfunction()

# The program carries its compiler's runtime, so that it runs on a plain
# Windows (and Wine) without the runtime's DLLs.
function(static_runtime target)
  if(MSVC)
    set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY MultiThreaded)
  else()
    target_link_options(${target} PRIVATE -static)
  endif()
endfunction()

# A program whose entry point is wmain (UTF-16 arguments): MSVC finds it
# itself, MinGW-w64 needs its Unicode start-up code.
function(wide_main target)
  if(NOT MSVC)
    target_link_options(${target} PRIVATE -municode)
  endif()
endfunction()
