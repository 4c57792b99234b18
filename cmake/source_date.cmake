# The time stamp of a release, for every date and file time the packages hold,
# so that two builds of one commit give the same bytes. In this order:
#   - SOURCE_DATE_EPOCH from the environment, when the builder sets it;
#   - the time of the last commit, in a git clone;
#   - the date of the changelog's latest entry, in a source tree without git.
# Read by the configure step, by CPack and by the FreeDOS package's build step.

# Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
function(reader_days_from_civil result year month day)
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  if(month GREATER 2)
    math(EXPR shifted_month "${month} - 3")
  else()
    math(EXPR shifted_month "${month} + 9")
  endif()
  math(EXPR day_of_year "(153 * ${shifted_month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era
       "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  set(${result} ${days} PARENT_SCOPE)
endfunction()

# The time of the latest entry of a Debian changelog, whose trailer line reads
# " -- Name <address>  Tue, 22 Dec 2026 10:00:00 +0000".
function(reader_changelog_epoch result changelog)
  file(STRINGS ${changelog} trailer REGEX "^ -- " LIMIT_COUNT 1)
  set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  if(NOT trailer MATCHES
     ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) ([+-])([0-9][0-9])([0-9][0-9])$")
    message(FATAL_ERROR "${changelog}: no date in the latest entry's trailer line")
  endif()
  set(sign ${CMAKE_MATCH_7})
  foreach(index 1 2 3 4 5 6 8 9)
    set(part${index} ${CMAKE_MATCH_${index}})
  endforeach()
  # Leading zeros would make math() read octal.
  foreach(index 1 4 5 6 8 9)
    string(REGEX REPLACE "^0([0-9])$" "\\1" part${index} "${part${index}}")
  endforeach()
  list(FIND month_names ${part2} month)
  if(month LESS 0)
    message(FATAL_ERROR "${changelog}: unknown month ${part2}")
  endif()
  math(EXPR month "${month} + 1")
  reader_days_from_civil(days ${part3} ${month} ${part1})
  math(EXPR epoch "${days} * 86400 + ${part4} * 3600 + ${part5} * 60 + ${part6}")
  math(EXPR offset "${part8} * 3600 + ${part9} * 60")
  if(sign STREQUAL "+")
    math(EXPR epoch "${epoch} - ${offset}")
  else()
    math(EXPR epoch "${epoch} + ${offset}")
  endif()
  set(${result} ${epoch} PARENT_SCOPE)
endfunction()

function(reader_source_date_epoch result source_dir changelog)
  if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    if(NOT "$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
      message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: '$ENV{SOURCE_DATE_EPOCH}'")
    endif()
    set(${result} $ENV{SOURCE_DATE_EPOCH} PARENT_SCOPE)
    return()
  endif()
  find_program(READER_GIT git)
  if(READER_GIT AND EXISTS ${source_dir}/.git)
    execute_process(COMMAND ${READER_GIT} -C ${source_dir} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND epoch MATCHES "^[0-9]+$")
      set(${result} ${epoch} PARENT_SCOPE)
      return()
    endif()
  endif()
  reader_changelog_epoch(epoch ${changelog})
  set(${result} ${epoch} PARENT_SCOPE)
endfunction()
