# Reads the symbols of the core's freestanding objects and fails on anything
# that needs a hosted run-time: the heap, exceptions, RTTI, guarded statics,
# or static constructors and destructors.
#   cmake -DNM=... -DOBJDUMP=... -DOBJECTS="a.o;b.o" -P check_freestanding.cmake
set(forbidden
    "^_Zn[wa]" "^_Zd[la]" "^malloc$" "^calloc$" "^realloc$" "^free$" "^aligned_alloc$"
    "^__cxa_throw$" "^__cxa_allocate_exception$" "^__cxa_begin_catch$" "^__gxx_personality"
    "^_Unwind_" "^__cxa_guard_" "^__cxa_atexit$" "^__dynamic_cast$" "^_ZTI" "^_ZTS")
set(failures "")
foreach(object IN LISTS OBJECTS)
  execute_process(COMMAND ${NM} --undefined-only --format=posix ${object}
                  OUTPUT_VARIABLE undefined COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${NM} --defined-only --format=posix ${object}
                  OUTPUT_VARIABLE defined COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" symbols "${undefined}\n${defined}")
  foreach(line IN LISTS symbols)
    string(REGEX MATCH "^[^ ]+" symbol "${line}")
    foreach(pattern IN LISTS forbidden)
      if(symbol MATCHES "${pattern}")
        string(APPEND failures "  ${object}: ${symbol}\n")
      endif()
    endforeach()
  endforeach()
  execute_process(COMMAND ${OBJDUMP} -h ${object} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
  if(sections MATCHES "\\.(init_array|ctors|fini_array|dtors)")
    string(APPEND failures "  ${object}: static constructors or destructors (${CMAKE_MATCH_0})\n")
  endif()
endforeach()
list(LENGTH OBJECTS count)
if(count EQUAL 0)
  message(FATAL_ERROR "no core objects to check")
endif()
if(failures)
  message(FATAL_ERROR "the core needs a hosted run-time:\n${failures}")
endif()
message(STATUS "${count} core objects: no heap, exceptions, RTTI or static constructors")
