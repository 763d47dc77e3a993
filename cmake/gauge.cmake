# add_gauge(NAME <module name> VARIANT forwarding|host_default SOURCES ... [NO_DIST])
#
# Builds one gauge module NAME.gau from the frame and the gauge's own sources
# (records, callbacks, resource script). Modules are lean: no C or C++ runtime,
# no exception tables, KERNEL32 only, and the two exported records only.
set(GAUGE_COMPILE_OPTIONS
  -Os -Wall -Wextra -Werror
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-stack-protector -fno-threadsafe-statics)
set(GAUGE_LINK_OPTIONS
  -nostdlib -nostartfiles -Wl,--entry,_DllMain@12 -Wl,--no-insert-timestamp -s)

function(add_gauge)
  cmake_parse_arguments(G "NO_DIST" "NAME;VARIANT" "SOURCES" ${ARGN})
  add_library(${G_NAME} SHARED
    ${CMAKE_SOURCE_DIR}/frame/module.cpp
    ${CMAKE_SOURCE_DIR}/frame/${G_VARIANT}.cpp
    ${G_SOURCES})
  target_include_directories(${G_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/frame)
  target_compile_options(${G_NAME} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${GAUGE_COMPILE_OPTIONS}>)
  target_link_options(${G_NAME} PRIVATE ${GAUGE_LINK_OPTIONS})
  target_link_libraries(${G_NAME} PRIVATE kernel32)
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
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DMODULE=${G_NAME}
      "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:${G_NAME}>, >"
      -P ${CMAKE_SOURCE_DIR}/cmake/no_load_time_code.cmake
    VERBATIM)
  if(NOT G_NO_DIST)
    add_custom_command(TARGET ${G_NAME} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${GAUGES_DIST_DIR}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${G_NAME}> ${GAUGES_DIST_DIR}/)
  endif()
endfunction()
