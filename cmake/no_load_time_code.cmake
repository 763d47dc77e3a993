# cmake -DOBJDUMP=... -DMODULE=... -DOBJECTS="a.obj;b.obj" -P no_load_time_code.cmake
#
# A gauge module links no C runtime, so nothing would ever run a constructor
# its static data needed at load time: such data would silently stay zero.
# Fails the build when an object of the module asks for one.
separate_arguments(objects NATIVE_COMMAND "${OBJECTS}")
foreach(object ${objects})
  execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${MODULE}: cannot read ${object}")
  endif()
  if(sections MATCHES "[ \t](\\.ctors|\\.init_array|\\.CRT\\$XC)")
    get_filename_component(name ${object} NAME)
    message(FATAL_ERROR "${MODULE}: ${name} needs code to run at load time (a static "
      "constructor or dynamic initialiser); gauge data must be constant-initialised")
  endif()
endforeach()
