# Build step of READER.ZIP (see freedos.cmake), run as
#   cmake -DSOURCE_DIR=... -DSTAGE=... -DOUTPUT=... -DDEPFILE=... -DIMAGE=...
#         -DNORMALIZE=... -DVERSION=... -DCONTACT=... -DCHANGELOG=... -P freedos_package.cmake
# Every name in the package is 8.3 and upper case, as DOS needs; every time in
# it is the release's time stamp.
include(${SOURCE_DIR}/cmake/source_date.cmake)

reader_source_date_epoch(epoch ${SOURCE_DIR} ${CHANGELOG})
# string(TIMESTAMP) gives SOURCE_DATE_EPOCH's time when that is set.
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP release_date "%Y-%m-%d" UTC)
string(TIMESTAMP archive_time "%Y-%m-%d %H:%M:%S UTC" UTC)
# The DOS times in a zip are local times: UTC, so the builder's zone can't count.
set(ENV{TZ} UTC)

set(package ${STAGE}/package)
file(REMOVE_RECURSE ${package})
file(MAKE_DIRECTORY ${package}/APPINFO ${package}/BIN ${package}/DOC/READER ${package}/SOURCE/READER)

# A text for DOS: code page 437 with CR LF line ends. Ours are plain ASCII,
# which code page 437 shares, and that is checked so that nothing else slips in.
function(dos_text input output)
  file(READ ${input} content)
  if(content MATCHES "[^\t\r\n -~]")
    message(FATAL_ERROR "${input}: not plain ASCII, which a DOS text in code page 437 needs here")
  endif()
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${output} "${content}")
endfunction()

set(READER_VERSION ${VERSION})
set(READER_RELEASE_DATE ${release_date})
set(READER_PACKAGE_CONTACT ${CONTACT})
configure_file(${SOURCE_DIR}/packaging/freedos/READER.LSM.in ${STAGE}/READER.LSM @ONLY)
dos_text(${STAGE}/READER.LSM ${package}/APPINFO/READER.LSM)
dos_text(${SOURCE_DIR}/packaging/freedos/README.TXT ${package}/DOC/READER/README.TXT)
dos_text(${SOURCE_DIR}/LICENSE ${package}/DOC/READER/LICENSE.TXT)
# The sample read-me is a DOS text already.
file(COPY_FILE ${SOURCE_DIR}/README.DAT ${package}/DOC/READER/README.DAT)
file(COPY_FILE ${IMAGE} ${package}/BIN/READER.COM)

# The tracked sources in git's order; without git, every file but build
# folders, caches and git's own.
find_program(READER_GIT git)
set(sources)
set(git_state)
if(READER_GIT AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${READER_GIT} -C ${SOURCE_DIR} -c core.quotepath=off ls-files
                  OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" listed "${listed}")
  foreach(name IN LISTS listed)
    # A file deleted but not yet removed from git is not in the archive.
    if(NOT name STREQUAL "" AND NOT IS_DIRECTORY ${SOURCE_DIR}/${name}
       AND EXISTS ${SOURCE_DIR}/${name})
      list(APPEND sources ${name})
    endif()
  endforeach()
  foreach(state index HEAD logs/HEAD)
    execute_process(COMMAND ${READER_GIT} -C ${SOURCE_DIR} rev-parse --path-format=absolute
                            --git-path ${state}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE status)
    if(status EQUAL 0 AND EXISTS "${path}")
      list(APPEND git_state ${path})
    endif()
  endforeach()
else()
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
  list(FILTER found EXCLUDE REGEX "^(build[^/]*|\\.git|\\.cache)/|(^|/)__pycache__/|^\\.git$")
  list(SORT found)
  set(sources ${found})
endif()
if(NOT sources)
  message(FATAL_ERROR "no source files found in ${SOURCE_DIR}")
endif()
list(JOIN sources "\n" source_list)
file(WRITE ${STAGE}/sources.txt "${source_list}\n")

function(make_zip archive folder list_file)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip
                          --mtime=${archive_time} --files-from=${list_file}
                  WORKING_DIRECTORY ${folder} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${NORMALIZE} ${epoch} ${archive} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

make_zip(${package}/SOURCE/READER/SOURCES.ZIP ${SOURCE_DIR} ${STAGE}/sources.txt)

set(entries APPINFO/READER.LSM BIN/READER.COM DOC/READER/LICENSE.TXT DOC/READER/README.DAT
            DOC/READER/README.TXT SOURCE/READER/SOURCES.ZIP)
foreach(entry IN LISTS entries)
  string(REPLACE "/" ";" parts ${entry})
  foreach(part IN LISTS parts)
    string(REGEX MATCH "^([A-Z0-9_]+)(\\.([A-Z0-9_]+))?$" matched "${part}")
    string(LENGTH "${CMAKE_MATCH_1}" base_length)
    string(LENGTH "${CMAKE_MATCH_3}" extension_length)
    if(NOT matched OR base_length GREATER 8 OR extension_length GREATER 3)
      message(FATAL_ERROR "${entry}: not an upper-case 8.3 DOS name")
    endif()
  endforeach()
endforeach()
list(JOIN entries "\n" entry_list)
file(WRITE ${STAGE}/entries.txt "${entry_list}\n")
make_zip(${STAGE}/READER.ZIP ${package} ${STAGE}/entries.txt)
file(RENAME ${STAGE}/READER.ZIP ${OUTPUT})

# What the package was made from, for the next build to compare.
set(depends ${sources})
list(TRANSFORM depends PREPEND ${SOURCE_DIR}/)
list(APPEND depends ${git_state})
list(TRANSFORM depends REPLACE " " "\\\\ ")
list(JOIN depends " \\\n  " depend_list)
file(WRITE ${DEPFILE} "${OUTPUT}: \\\n  ${depend_list}\n")
