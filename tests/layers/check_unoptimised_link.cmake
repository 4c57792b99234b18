# Builds the reader program unoptimised (the Debug build type), in a build
# folder of its own with the compilers of this build, and reads it as the
# run-time check does. An optimised build drops the standard headers' calls
# that can't happen; an unoptimised one keeps them, so this is where a call
# that only the C++ library answers fails to link.
#   cmake -DSOURCE=... -DFOLDER=... -DGENERATOR=... -DCXX=... -DCC=...
#         -DNM=... -DOBJDUMP=... -P check_unoptimised_link.cmake
cmake_policy(VERSION 3.25)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${FOLDER} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Debug
          -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_C_COMPILER=${CC} -DREADER_TESTS=OFF
          -DREADER_SANITIZE=OFF -DREADER_FUZZ=OFF
  OUTPUT_QUIET RESULT_VARIABLE configured)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the Debug build of the reader does not configure (${configured})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${FOLDER} --target reader --parallel 4
                OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "the reader does not link unoptimised:\n${output}")
endif()
set(PROGRAM ${FOLDER}/reader)
include(${CMAKE_CURRENT_LIST_DIR}/check_runtime.cmake)
