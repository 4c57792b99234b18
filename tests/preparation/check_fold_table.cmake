# Makes the fold table again from ICU's data and compares it with the one in
# the source tree; a difference means the generator or the data changed
# without the table being written again (cmake --build build --target
# fold_table).
#   cmake -DGENERATOR=... -DTABLE=src/preparation/fold_table.cpp -DMADE=... -P check_fold_table.cmake
execute_process(COMMAND ${GENERATOR} ${MADE} RESULT_VARIABLE status ERROR_VARIABLE told)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "generate-fold-table failed: ${told}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${TABLE} ${MADE} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${TABLE} is not what generate-fold-table makes (${MADE}); write it again "
                      "with: cmake --build build --target fold_table")
endif()
message(STATUS "the fold table is what ICU's data gives: ${told}")
