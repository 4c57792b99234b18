# Checks one manual page with groff's man macros and every warning turned on,
# for the default device and for UTF-8 and ASCII terminals as man(1) renders
# it: any warning fails. Run as cmake -DGROFF=... -DPAGE=... -P check_man_page.cmake.
foreach(device ps utf8 ascii)
  execute_process(COMMAND ${GROFF} -man -ww -z -T${device} ${PAGE}
                  RESULT_VARIABLE status ERROR_VARIABLE warnings OUTPUT_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR NOT output STREQUAL "")
    message(FATAL_ERROR "groff -T${device} on ${PAGE} (status ${status}):\n${warnings}${output}")
  endif()
endforeach()
message(STATUS "${PAGE}: no groff warnings")
