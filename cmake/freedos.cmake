# The FreeDOS package READER.ZIP in the build folder, in the layout FreeDOS's
# package tools install: APPINFO\READER.LSM, BIN\READER.COM, DOC\READER\ (a
# read-me, the licence and the sample read-me, in code page 437 with CR LF)
# and SOURCE\READER\SOURCES.ZIP (the tracked sources). Made by
# freedos_package.cmake with `cmake -E tar --format=zip` and zip-normalize, so
# that two builds of one commit give the same bytes.
option(READER_FREEDOS_ZIP "Build the FreeDOS package READER.ZIP" ON)
if(NOT TARGET dos_image OR NOT READER_FREEDOS_ZIP)
  message(STATUS "FreeDOS package: skipped (the DOS image is not built, or READER_FREEDOS_ZIP is off)")
  return()
endif()

set(freedos_stage ${CMAKE_BINARY_DIR}/freedos)
set(freedos_inputs
    ${CMAKE_SOURCE_DIR}/cmake/freedos_package.cmake
    ${CMAKE_SOURCE_DIR}/cmake/source_date.cmake
    ${CMAKE_SOURCE_DIR}/packaging/freedos/READER.LSM.in
    ${CMAKE_SOURCE_DIR}/packaging/freedos/README.TXT
    ${CMAKE_SOURCE_DIR}/LICENSE
    ${CMAKE_SOURCE_DIR}/README.DAT
    ${READER_CHANGELOG})
# The sources and the git state it was made from are named by the depfile that
# the step writes, so a changed, added or committed file makes it again.
add_custom_command(
  OUTPUT ${READER_FREEDOS_PACKAGE}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DSTAGE=${freedos_stage}
          -DOUTPUT=${READER_FREEDOS_PACKAGE} -DDEPFILE=${freedos_stage}/READER.ZIP.d
          -DIMAGE=${READER_DOS_IMAGE} -DNORMALIZE=$<TARGET_FILE:zip-normalize>
          -DVERSION=${PROJECT_VERSION} -DCONTACT=${READER_PACKAGE_CONTACT}
          -DCHANGELOG=${READER_CHANGELOG} -P ${CMAKE_SOURCE_DIR}/cmake/freedos_package.cmake
  DEPENDS ${READER_DOS_IMAGE} dos_image zip-normalize ${freedos_inputs}
  DEPFILE ${freedos_stage}/READER.ZIP.d
  COMMENT "FreeDOS package ${READER_FREEDOS_PACKAGE}"
  VERBATIM)
add_custom_target(freedos_package ALL DEPENDS ${READER_FREEDOS_PACKAGE})
