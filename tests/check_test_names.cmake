# Fails when a test name carries what a build can change: a printed parameter
# ("# GetParam() = ..."), an object's bytes, or a bare index where a
# parameterised test should have a case name.
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed with status ${status}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" tests "${listing}")
list(LENGTH tests count)
if(count EQUAL 0)
  message(FATAL_ERROR "ctest -N listed no tests")
endif()
set(unstable "")
foreach(line IN LISTS tests)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
  if(name MATCHES "#|GetParam|byte object|/[0-9]+$")
    string(APPEND unstable "\n  ${name}")
  endif()
endforeach()
if(unstable)
  message(FATAL_ERROR "test names that differ from build to build:${unstable}")
endif()
message(STATUS "${count} test names, none carrying a parameter's bytes")
