# The toolchain of the windows preset: Debian's mingw-w64 cross compiler for
# 64-bit Windows, in its POSIX threads flavour (g++-mingw-w64-x86-64-posix).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(READER_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER ${READER_MINGW_PREFIX}-gcc-posix)
find_program(CMAKE_CXX_COMPILER ${READER_MINGW_PREFIX}-g++-posix)
find_program(CMAKE_RC_COMPILER ${READER_MINGW_PREFIX}-windres)
if(NOT CMAKE_C_COMPILER OR NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "The Windows build needs mingw-w64: tools/install-dependencies --tests "
                      "installs g++-mingw-w64-x86-64-posix")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${READER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
