# The libraries the panel host and the tests are built with, found as CMake
# packages: CLI11 and GoogleTest by their package configurations, toml++ by
# its configuration where one was built for this target and by its headers
# otherwise, stb by its headers (it has no configuration). Where they are is
# the toolchain's business, or CMAKE_PREFIX_PATH's (vcpkg's and MSYS2's
# packages, on Windows): no folder of one system is written here.
#
# The host uses the three header-only libraries one folder each, never the
# folder they share with the rest of a system's headers: on a Linux machine
# that is the system's own include folder, whose C library headers a cross
# compiler must not see.

# The folder holding header under one of the package's folders, each tried
# as it is and with suffix appended.
function(package_header_folder var header suffix)
  find_path(${var} ${header} HINTS ${ARGN} PATH_SUFFIXES ${suffix}
    NO_DEFAULT_PATH CMAKE_FIND_ROOT_PATH_BOTH REQUIRED)
endfunction()

if(GAUGES_HOST)
  find_package(CLI11 CONFIG REQUIRED)
  get_target_property(cli11_dirs CLI11::CLI11 INTERFACE_INCLUDE_DIRECTORIES)
  package_header_folder(PANELHOST_CLI11_DIR CLI.hpp CLI ${cli11_dirs})

  # toml++ is used header-only, which serves any target; a configuration of
  # its compiled library for another machine (Debian's, for the 64-bit build
  # machine) is passed over and its headers found instead.
  find_package(tomlplusplus CONFIG QUIET)
  if(TARGET tomlplusplus::tomlplusplus)
    get_target_property(tomlplusplus_dirs tomlplusplus::tomlplusplus INTERFACE_INCLUDE_DIRECTORIES)
    package_header_folder(PANELHOST_TOMLPP_DIR toml.h toml++ ${tomlplusplus_dirs})
  else()
    find_path(PANELHOST_TOMLPP_DIR toml.h PATH_SUFFIXES toml++ CMAKE_FIND_ROOT_PATH_BOTH REQUIRED)
  endif()

  # stb's headers stand in a folder of their own (Debian's) or among the
  # others (vcpkg's); either serves.
  find_path(PANELHOST_STB_DIR stb_image_write.h PATH_SUFFIXES stb CMAKE_FIND_ROOT_PATH_BOTH REQUIRED)
endif()

if(GAUGES_TESTS)
  find_package(GTest CONFIG REQUIRED)
endif()

# The label font comes with the project (third_party/dejavu, with its licence).
set(PANELHOST_FONT_DIR ${CMAKE_SOURCE_DIR}/third_party/dejavu)
