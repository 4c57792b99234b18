# READER.EXE, the Windows console copy: the windows preset built into
# build/windows/ by a nested CMake (mingw-w64 is a toolchain of its own, so it
# can't share this build), whenever mingw-w64's compiler is installed. The
# nested build runs each time; it does nothing when its sources are
# unchanged. Without the compiler there is no READER.EXE, and its tests are
# skipped.
set(READER_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(READER_WINDOWS_PROGRAM ${READER_WINDOWS_DIR}/READER.EXE)
set(READER_WINDOWS_JOBS 4 CACHE STRING "Parallel jobs of READER.EXE's nested build")

find_program(READER_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT READER_MINGW_CXX)
  message(STATUS "READER.EXE: not built (no mingw-w64: tools/install-dependencies --tests)")
  return()
endif()

add_custom_target(windows_copy ALL
  COMMAND ${CMAKE_COMMAND} --log-level=WARNING --preset windows -B ${READER_WINDOWS_DIR}
  COMMAND ${CMAKE_COMMAND} --build ${READER_WINDOWS_DIR} --parallel ${READER_WINDOWS_JOBS}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  BYPRODUCTS ${READER_WINDOWS_PROGRAM}
  COMMENT "Building READER.EXE in ${READER_WINDOWS_DIR}"
  VERBATIM USES_TERMINAL)
