# Makes the fold table again from ICU's data and compares it with the one in
# the source tree; a difference means the generator or the data changed
# without the table being written again (cmake --build build --target
# fold_table).
#   cmake -DGENERATOR=... -DTABLE=src/preparation/generated/fold_table.cpp -DMADE=... -P check_fold_table.cmake
execute_process(COMMAND ${GENERATOR} ${MADE} RESULT_VARIABLE status ERROR_VARIABLE told)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "generate-fold-table failed: ${told}")
endif()
# The table names the ICU it was made from in its first line. Another ICU
# (a contributor's newer Debian) makes another table from its own data, which
# says nothing of the generator: the check is skipped, and says so.
file(STRINGS ${TABLE} table_first LIMIT_COUNT 1)
file(STRINGS ${MADE} made_first LIMIT_COUNT 1)
string(REGEX MATCH "ICU [0-9.]+" table_icu "${table_first}")
string(REGEX MATCH "ICU [0-9.]+" made_icu "${made_first}")
if(NOT table_icu STREQUAL made_icu)
  message(STATUS "skipped: the table in the source tree is from ${table_icu}, this machine has "
                 "${made_icu}; the comparison holds only for the same data")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${TABLE} ${MADE} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${TABLE} is not what generate-fold-table makes (${MADE}); write it again "
                      "with: cmake --build build --target fold_table")
endif()
message(STATUS "the fold table is what ICU's data gives: ${told}")
