# Build step of the Windows zip (see windows_copy.cmake), run as
#   cmake -DSOURCE_DIR=... -DSTAGE=... -DOUTPUT=... -DPROGRAM=... -DNORMALIZE=...
#         -DCHANGELOG=... -P windows_package.cmake
# READER.EXE, the sample README.DAT beside it (where READER.EXE looks for its
# text) and the licence as LICENSE.TXT with CR LF line ends, every time in the
# zip the release's time stamp, so that two builds of one commit give the
# same bytes.
include(${SOURCE_DIR}/cmake/source_date.cmake)

reader_source_date_epoch(epoch ${SOURCE_DIR} ${CHANGELOG})
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
string(TIMESTAMP archive_time "%Y-%m-%d %H:%M:%S UTC" UTC)
# The times in a zip are local times: UTC, so the builder's zone can't count.
set(ENV{TZ} UTC)

set(package ${STAGE}/package)
file(REMOVE_RECURSE ${package})
file(MAKE_DIRECTORY ${package})
file(COPY_FILE ${PROGRAM} ${package}/READER.EXE)
file(COPY_FILE ${SOURCE_DIR}/README.DAT ${package}/README.DAT)
file(READ ${SOURCE_DIR}/LICENSE licence)
string(REPLACE "\r\n" "\n" licence "${licence}")
string(REPLACE "\n" "\r\n" licence "${licence}")
file(WRITE ${package}/LICENSE.TXT "${licence}")

file(WRITE ${STAGE}/entries.txt "READER.EXE\nREADME.DAT\nLICENSE.TXT\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${STAGE}/package.zip --format=zip
                        --mtime=${archive_time} --files-from=${STAGE}/entries.txt
                WORKING_DIRECTORY ${package} COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${NORMALIZE} ${epoch} ${STAGE}/package.zip COMMAND_ERROR_IS_FATAL ANY)
file(RENAME ${STAGE}/package.zip ${OUTPUT})
