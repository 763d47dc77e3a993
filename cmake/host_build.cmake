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

# The header-only libraries the host is built with, and the label font, where
# Debian installs them; elsewhere, point these at their folders.
set(PANELHOST_STB_DIR /usr/include/stb CACHE PATH "stb's headers (stb_image_write.h, stb_truetype.h)")
set(PANELHOST_CLI11_DIR /usr/include/CLI CACHE PATH "CLI11's headers (CLI.hpp)")
set(PANELHOST_TOMLPP_DIR /usr/include/toml++ CACHE PATH "toml++'s headers (toml.h)")
set(PANELHOST_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "the folder of DejaVuSans.ttf, the label font")
