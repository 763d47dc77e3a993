# cmake -DOBJDUMP=... -DMODULE=... -DOBJECTS="a.obj b.obj" -P no_load_time_code.cmake
#
# A gauge module links no C runtime, so nothing would ever run a constructor
# its static data needed at load time: such data would silently stay zero.
# Fails the build when an object of the module asks for one: GCC puts such a
# request in .ctors or .init_array, MSVC's ABI in .CRT$XC*. OBJDUMP is GNU or
# LLVM objdump, or Visual Studio's dumpbin.
separate_arguments(objects NATIVE_COMMAND "${OBJECTS}")
get_filename_component(dumper ${OBJDUMP} NAME_WE)
string(TOLOWER "${dumper}" dumper)
if(dumper STREQUAL "dumpbin")
  set(list_sections /HEADERS)
else()
  set(list_sections -h)
endif()
foreach(object ${objects})
  # A compiled resource script (MSVC's .res, not an object file) holds no code.
  if(object MATCHES "\\.res$")
    continue()
  endif()
  execute_process(COMMAND ${OBJDUMP} ${list_sections} ${object} OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${MODULE}: cannot read ${object}")
  endif()
  if(sections MATCHES "[ \t](\\.ctors|\\.init_array|\\.CRT\\$XC)")
    get_filename_component(name ${object} NAME)
    message(FATAL_ERROR "${MODULE}: ${name} needs code to run at load time (a static "
      "constructor or dynamic initialiser); gauge data must be constant-initialised")
  endif()
endforeach()
