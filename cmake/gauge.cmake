# add_gauge(DESCRIPTION <header> SOURCES ... [CALIBRATE <degrees>])
#   A gauge of the panel, from its folder under gauges/. The module's name and
#   frame variant are read from the description header's lines
#     #define <GAUGE>_MODULE_NAME "<name>"
#     #define <GAUGE>_FRAME <forwarding|host_default>
#   so that they are stated once, where the records and tests read them too.
#   Also makes gauge_<folder>, an interface target through which a test reaches
#   the description and waits for the module to be built. A needle gauge
#   gives CALIBRATE, the degrees its needles must read true to on its printed
#   marks: the tests run `panelhost calibrate` on it, with the folder's
#   marks.toml when there is one (the global property GAUGE_CALIBRATIONS holds
#   "<module>|<degrees>|<marks file or nothing>|<folder>" a gauge).
#
# add_gauge(NAME <module name> VARIANT forwarding|host_default SOURCES ... [NO_DIST] [OWN_LINKAGE])
#   A module made for the tests, named and placed on its frame variant here;
#   with OWN_LINKAGE its sources define Linkage and ImportTable in place of
#   frame/module.cpp.
#
# Builds one gauge module NAME.gau from the frame and the gauge's own sources
# (records, callbacks, resource script). Modules are lean: no C or C++ runtime,
# no exception tables, KERNEL32 only, and the two exported records only.
#
# The same rules for both kinds of compiler: MinGW-w64's GCC (GNU options),
# and Visual Studio's cl or clang's cl-compatible driver (MSVC options, see
# cmake/clang-msvc-i686.cmake).
if(MSVC)
  # /Zl keeps the runtime library's name out of the objects, /GS- the security
  # cookie's code; /arch:SSE2 is what cl does by default for x86 and clang
  # would not. /Brepro: no time stamp in the file, as --no-insert-timestamp.
  set(GAUGE_COMPILE_OPTIONS
    /O1 /W4 /WX /Zl /GS- /GR- /EHs-c- /Zc:threadSafeInit- /arch:SSE2)
  set(GAUGE_LINK_OPTIONS
    /NODEFAULTLIB /ENTRY:DllMain /MANIFEST:NO /OPT:REF /OPT:ICF /Brepro)
  # A Debug configuration's run-time checks need the C runtime, and cl
  # refuses them next to /O1.
  foreach(lang C CXX)
    string(REGEX REPLACE "/RTC[1csu]*" "" CMAKE_${lang}_FLAGS_DEBUG "${CMAKE_${lang}_FLAGS_DEBUG}")
  endforeach()
else()
  set(GAUGE_COMPILE_OPTIONS
    -Os -Wall -Wextra -Werror
    -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-stack-protector -fno-threadsafe-statics)
  set(GAUGE_LINK_OPTIONS
    -nostdlib -nostartfiles -Wl,--entry,_DllMain@12 -Wl,--no-insert-timestamp -s)
endif()

# KERNEL32: the import library of the Windows SDK, or of MinGW-w64; a cross
# build in MSVC's ABI has neither and makes one of the functions the modules
# call (cmake/kernel32-i686.def).
if(MSVC AND CMAKE_CROSSCOMPILING)
  set(GAUGE_KERNEL32 ${CMAKE_BINARY_DIR}/lib/kernel32.lib)
  add_custom_command(OUTPUT ${GAUGE_KERNEL32}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/lib
    COMMAND ${CMAKE_DLLTOOL} -m i386 -k -d ${CMAKE_CURRENT_LIST_DIR}/kernel32-i686.def -l ${GAUGE_KERNEL32}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/kernel32-i686.def
    VERBATIM)
  add_custom_target(gauge_kernel32 DEPENDS ${GAUGE_KERNEL32})
else()
  set(GAUGE_KERNEL32 kernel32)
endif()

# What lists an object's sections for the load-time guard below.
if(CMAKE_OBJDUMP)
  set(GAUGE_OBJECT_DUMPER ${CMAKE_OBJDUMP})
elseif(MSVC)
  get_filename_component(compiler_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
  find_program(GAUGE_DUMPBIN dumpbin HINTS ${compiler_dir})
  set(GAUGE_OBJECT_DUMPER ${GAUGE_DUMPBIN})
endif()
if(NOT GAUGE_OBJECT_DUMPER)
  message(FATAL_ERROR "no objdump or dumpbin found: the gauge modules cannot be checked for load-time code")
endif()

# A module needs none of the system's headers beyond the core of <windows.h>;
# the rest would be three quarters of what compiling one of its sources costs.
set(GAUGE_COMPILE_DEFINITIONS $<$<COMPILE_LANGUAGE:CXX>:WIN32_LEAN_AND_MEAN>)

# The frame's sources compiled once for the modules made for the tests.
foreach(frame_source module forwarding host_default)
  add_library(gauge_frame_${frame_source} OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/frame/${frame_source}.cpp)
  target_include_directories(gauge_frame_${frame_source} PRIVATE ${CMAKE_SOURCE_DIR}/frame)
  target_compile_options(gauge_frame_${frame_source} PRIVATE ${GAUGE_COMPILE_OPTIONS})
  target_compile_definitions(gauge_frame_${frame_source} PRIVATE ${GAUGE_COMPILE_DEFINITIONS})
  set_property(TARGET gauge_frame_${frame_source} PROPERTY MSVC_RUNTIME_LIBRARY MultiThreaded)
endforeach()

function(add_gauge)
  cmake_parse_arguments(G "NO_DIST;OWN_LINKAGE" "NAME;VARIANT;DESCRIPTION;CALIBRATE" "SOURCES" ${ARGN})
  if(G_DESCRIPTION)
    set(description ${CMAKE_CURRENT_SOURCE_DIR}/${G_DESCRIPTION})
    file(STRINGS ${description} name_line REGEX "^#define [A-Z0-9_]+_MODULE_NAME \"")
    file(STRINGS ${description} frame_line REGEX "^#define [A-Z0-9_]+_FRAME ")
    string(REGEX REPLACE "^#define [A-Z0-9_]+_MODULE_NAME \"([^\"]+)\".*" "\\1" G_NAME "${name_line}")
    string(REGEX REPLACE "^#define [A-Z0-9_]+_FRAME ([a-z_]+).*" "\\1" G_VARIANT "${frame_line}")
    if(NOT G_NAME MATCHES "^[A-Za-z0-9_]+$" OR NOT EXISTS ${CMAKE_SOURCE_DIR}/frame/${G_VARIANT}.cpp)
      message(FATAL_ERROR "${description}: no module name and frame variant (forwarding or host_default) found")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description})
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    add_library(gauge_${folder} INTERFACE)
    target_include_directories(gauge_${folder} INTERFACE ${CMAKE_SOURCE_DIR}/gauges)
    add_dependencies(gauge_${folder} ${G_NAME})
    set_target_properties(gauge_${folder} PROPERTIES GAUGE_MODULE ${G_NAME})
    if(G_CALIBRATE)
      file(GLOB marks CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/marks.toml)
      set_property(GLOBAL APPEND PROPERTY GAUGE_CALIBRATIONS "${G_NAME}|${G_CALIBRATE}|${marks}|${folder}")
    endif()
  endif()
  set(frame ${CMAKE_SOURCE_DIR}/frame/module.cpp ${CMAKE_SOURCE_DIR}/frame/${G_VARIANT}.cpp)
  if(G_OWN_LINKAGE)
    list(REMOVE_AT frame 0)
  endif()
  if(NOT G_DESCRIPTION)
    # The tests' many modules share one compilation of the frame's sources,
    # which no module's own definitions change.
    list(TRANSFORM frame REPLACE ".*/frame/(.+)\\.cpp$" "$<TARGET_OBJECTS:gauge_frame_\\1>")
  endif()
  add_library(${G_NAME} SHARED ${frame} ${G_SOURCES})
  set_property(GLOBAL APPEND PROPERTY ALL_GAUGE_MODULES ${G_NAME})
  target_include_directories(${G_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/frame ${CMAKE_SOURCE_DIR}/gauges)
  target_compile_options(${G_NAME} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${GAUGE_COMPILE_OPTIONS}>)
  target_compile_definitions(${G_NAME} PRIVATE ${GAUGE_COMPILE_DEFINITIONS})
  target_link_options(${G_NAME} PRIVATE ${GAUGE_LINK_OPTIONS})
  target_link_libraries(${G_NAME} PRIVATE ${GAUGE_KERNEL32})
  if(TARGET gauge_kernel32)
    add_dependencies(${G_NAME} gauge_kernel32)
  endif()
  # Nothing of a runtime library is linked; static is the one that needs no DLL.
  set_property(TARGET ${G_NAME} PROPERTY MSVC_RUNTIME_LIBRARY MultiThreaded)
  set_target_properties(${G_NAME} PROPERTIES PREFIX "" SUFFIX ".gau" OUTPUT_NAME ${G_NAME})
  # The include directories serve windres too: it finds the frame's version
  # script (above) and the gauge's bitmaps (here).
  target_include_directories(${G_NAME} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  # windres does not report the files it reads: rebuild the resources whenever
  # a bitmap or header of the gauge's folder, or the version script, changes.
  file(GLOB rc_inputs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.bmp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(source ${G_SOURCES})
    if(source MATCHES "\\.rc$")
      set_property(SOURCE ${source} APPEND PROPERTY OBJECT_DEPENDS
        ${rc_inputs} ${CMAKE_SOURCE_DIR}/frame/version.rc)
    endif()
  endforeach()
  add_custom_command(TARGET ${G_NAME} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${GAUGE_OBJECT_DUMPER} -DMODULE=${G_NAME}
      "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:${G_NAME}>, >"
      -P ${CMAKE_SOURCE_DIR}/cmake/no_load_time_code.cmake
    VERBATIM)
  if(NOT G_NO_DIST)
    add_custom_command(TARGET ${G_NAME} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${GAUGES_DIST_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${G_NAME}> ${GAUGES_DIST_DIR}/)
  endif()
endfunction()
