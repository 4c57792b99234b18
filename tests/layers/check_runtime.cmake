# Reads a linked program for anything of the C++ run-time library: a shared
# library it loads other than libtinfo, libc and the dynamic loader, a symbol
# it takes from the C++ library (any C++ name, or one of the exception and
# RTTI run-time), or that machinery linked into it.
#   cmake -DNM=... -DOBJDUMP=... -DPROGRAM=build/reader -P check_runtime.cmake
cmake_policy(VERSION 3.25)
set(allowed_libraries "^libtinfo\\.so" "^libc\\.so" "^ld-linux")
# Undefined: libtinfo and libc have no C++ names, so every one would come
# from the C++ library; glibc's own __cxa_atexit and __cxa_finalize are
# allowed by their version.
set(forbidden_undefined "^_Z" "^__cxa_" "^__gxx_personality" "^_Unwind_" "@GLIBCXX_" "@CXXABI_")
# Defined: the exception and RTTI run-time, and the default terminate
# handler and the library's own helpers, linked in statically. Templates of
# the headers that an unoptimised build keeps out of line (__gnu_cxx's
# char_traits, iterators and comparators) are the program's own code.
set(forbidden_defined "^__cxa_" "^__gxx_personality" "^_Unwind_" "^_ZN10__cxxabiv1"
    "^_ZTVN10__cxxabiv1" "^_ZN9__gnu_cxx27__verbose_terminate_handler" "^_ZN9__gnu_cxx9__freeres"
    "^_ZN9__gnu_cxx15__snprintf_lite" "^_ZN9__gnu_cxx15__concat_size_t"
    "^_ZN9__gnu_cxx26__throw_insufficient_space" "^_ZSt9terminate" "^_ZSt13set_terminate"
    "^_ZTISt" "^_ZTSSt")
# ... but the program's own handler of a pure virtual call, which an
# unoptimised build's abstract classes name in their tables.
set(own_definitions "__cxa_pure_virtual")
set(failures "")

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${headers}")
foreach(entry IN LISTS needed)
  string(REGEX REPLACE "NEEDED +" "" library "${entry}")
  set(known FALSE)
  foreach(pattern IN LISTS allowed_libraries)
    if(library MATCHES "${pattern}")
      set(known TRUE)
    endif()
  endforeach()
  if(NOT known)
    string(APPEND failures "  loads ${library}\n")
  endif()
endforeach()
if(NOT needed)
  string(APPEND failures "  no shared library named at all: not a program linked with libc\n")
endif()

# Adds "<verb> <symbol>" to `failures` for each symbol that nm, given the
# options after `patterns`, lists with a name that one of `patterns` matches;
# libc's own versioned names are passed over.
function(forbid_symbols verb patterns)
  execute_process(COMMAND ${NM} ${ARGN} --format=posix ${PROGRAM}
                  OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" lines "${listed}")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ ]+" symbol "${line}")
    if(symbol MATCHES "@GLIBC_" OR (verb STREQUAL "holds" AND symbol IN_LIST own_definitions))
      continue()
    endif()
    foreach(pattern IN LISTS ${patterns})
      if(symbol MATCHES "${pattern}")
        string(APPEND failures "  ${verb} ${symbol}\n")
        break()
      endif()
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

forbid_symbols(takes forbidden_undefined --dynamic --undefined-only)
forbid_symbols(holds forbidden_defined --defined-only)

execute_process(COMMAND ${OBJDUMP} -h ${PROGRAM} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
if(sections MATCHES "\\.gcc_except_table")
  string(APPEND failures "  holds exception tables (.gcc_except_table)\n")
endif()

if(failures)
  message(FATAL_ERROR "${PROGRAM} needs the C++ run-time:\n${failures}")
endif()
message(STATUS "${PROGRAM}: libtinfo and libc only, nothing of the C++ run-time")
