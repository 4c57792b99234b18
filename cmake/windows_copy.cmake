# READER.EXE, the Windows console copy: the windows preset built into
# build/windows/ by a nested CMake (mingw-w64 is a toolchain of its own, so it
# can't share this build), whenever mingw-w64's compiler is installed. The
# nested build runs each time; it does nothing when its sources are
# unchanged. Without the compiler there is no READER.EXE, and its tests are
# skipped.
set(READER_WINDOWS_DIR ${CMAKE_BINARY_DIR}/windows)
set(READER_WINDOWS_PROGRAM ${READER_WINDOWS_DIR}/READER.EXE)
set(READER_WINDOWS_PACKAGE ${CMAKE_BINARY_DIR}/READER-WINDOWS.ZIP)
set(READER_WINDOWS_JOBS 4 CACHE STRING "Parallel jobs of READER.EXE's nested build")

option(READER_WINDOWS_COPY "Build READER.EXE where mingw-w64 is installed" ON)
find_program(READER_MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(NOT READER_WINDOWS_COPY)
  message(STATUS "READER.EXE: not built (READER_WINDOWS_COPY is off)")
  return()
endif()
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

# The Windows zip beside READER.ZIP: READER.EXE, the sample README.DAT and
# the licence, made reproducibly by windows_package.cmake with zip-normalize.
set(windows_stage ${CMAKE_BINARY_DIR}/windows-package)
add_custom_command(
  OUTPUT ${READER_WINDOWS_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAGE=${windows_stage}
          -DOUTPUT=${READER_WINDOWS_PACKAGE} -DPROGRAM=${READER_WINDOWS_PROGRAM}
          -DNORMALIZE=$<TARGET_FILE:zip-normalize> -DCHANGELOG=${READER_CHANGELOG}
          -P ${CMAKE_SOURCE_DIR}/cmake/windows_package.cmake
  DEPENDS ${READER_WINDOWS_PROGRAM} windows_copy zip-normalize
          ${CMAKE_SOURCE_DIR}/cmake/windows_package.cmake ${CMAKE_SOURCE_DIR}/cmake/source_date.cmake
          ${CMAKE_SOURCE_DIR}/README.DAT ${CMAKE_SOURCE_DIR}/LICENSE ${READER_CHANGELOG}
  COMMENT "Windows zip ${READER_WINDOWS_PACKAGE}"
  VERBATIM)
add_custom_target(windows_package ALL DEPENDS ${READER_WINDOWS_PACKAGE})
