# Installing and packaging: both programs, their manual pages, the sample
# read-me, the DOS image and the web copy in the standard places (GNUInstallDirs), and a .deb
# made by CPack whose dependencies dpkg-shlibdeps reads from the binaries.
# The .deb is the same, byte for byte, for the same commit: every time in it is
# the release's time stamp (cmake/source_date.cmake), file order and owners
# are fixed by CPack, and the binaries hold no build paths (hardening.cmake).

include(${CMAKE_SOURCE_DIR}/cmake/source_date.cmake)
set(READER_CHANGELOG ${CMAKE_SOURCE_DIR}/packaging/debian/changelog)
set(READER_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)

install(TARGETS reader reader-config RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (CPack's) also drops the compiler's notes, as Debian's
# own packaging does.
foreach(program reader reader-config)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()

# gzip -9 -n: no name or time stamp in the header, as Debian ships them.
find_program(READER_GZIP gzip REQUIRED)
function(reader_gzip input output)
  execute_process(COMMAND ${READER_GZIP} -9 -n -c ${input} OUTPUT_FILE ${output}
                  COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${input})
endfunction()

# Manual pages: the version filled in, then gzipped.
set(READER_MAN_PAGES reader reader-config)
set(READER_MAN_DIR ${CMAKE_BINARY_DIR}/man)
foreach(page IN LISTS READER_MAN_PAGES)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${READER_MAN_DIR}/${page}.1 @ONLY)
  reader_gzip(${READER_MAN_DIR}/${page}.1 ${READER_MAN_DIR}/${page}.1.gz)
  install(FILES ${READER_MAN_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.DAT DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The DOS image, for distributors who patch and ship DOS copies with
# reader-config. A build without the 16-bit toolchain packages without it.
if(TARGET dos_image)
  install(FILES ${READER_DOS_IMAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/reader)
else()
  message(STATUS "Debian package: without READER.COM (the DOS image is not built)")
endif()

# The web copy (page, script, module and sample text), for distributors who
# configure and put it on their own site with reader-config.
if(TARGET web_copy)
  foreach(file IN LISTS READER_WEB_COPY_FILES)
    install(FILES ${READER_WEB_COPY_DIR}/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/reader/web)
  endforeach()
  # lintian takes the page for documentation outside /usr/share/doc.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME reader)
endif()

set(READER_PACKAGE_CONTACT "Reader maintainers <maintainers@example.invalid>"
    CACHE STRING "Maintainer of the .deb: a name and an e-mail address")

# The copyright file in Debian's machine-readable format, its licence text
# taken from LICENSE below the copyright line: one space before each line, a
# blank line as " .".
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE license_lines)
set(READER_LICENSE_BODY "")
set(after_copyright FALSE)
foreach(line IN LISTS license_lines)
  if(after_copyright)
    if(line STREQUAL "")
      set(line ".")
    endif()
    string(APPEND READER_LICENSE_BODY " ${line}\n")
  elseif(line MATCHES "^Copyright ")
    set(after_copyright TRUE)
  endif()
endforeach()
string(REGEX REPLACE "^ \\.\n" "" READER_LICENSE_BODY "${READER_LICENSE_BODY}")
string(REGEX REPLACE "\n$" "" READER_LICENSE_BODY "${READER_LICENSE_BODY}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/copyright.in ${READER_PACKAGE_DIR}/copyright
               @ONLY)
install(FILES ${READER_PACKAGE_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A native package: its Debian changelog is changelog.gz.
reader_gzip(${READER_CHANGELOG} ${READER_PACKAGE_DIR}/changelog.gz)
install(FILES ${READER_PACKAGE_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME reader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${READER_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen reader for one read-me text file")
# Lines of at most 80 columns, as Debian's description format asks.
set(CPACK_PACKAGE_DESCRIPTION
    "The reader that a product's read-me comes with: it shows one text file on an\n"
    "80x25 PC text screen drawn in the terminal, in a framed window under a title\n"
    "bar, with keys to page, scroll, shift sideways and print the page or the\n"
    "whole text. It works in colour and on monochrome terminals, and keeps the\n"
    "terminal as it found it.\n"
    "\n"
    "reader-config sets what differs from one copy to another (the file shown,\n"
    "the title, two colours, a byte mask and a scrambling key) and scrambles the\n"
    "text to match. The same reader built as a DOS program, READER.COM, and as\n"
    "a web page (WebAssembly, in /usr/share/reader/web) come along in\n"
    "/usr/share/reader, so that copies for DOS and the web can be prepared here.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_GENERATOR DEB)
# Symbols are dropped from the packaged binaries; build/reader keeps them.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Folders as Debian has them, whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/__pycache__/")

# CPack stamps every file and the archive members with SOURCE_DATE_EPOCH when
# it is set; this script, run by cpack before it packages, sets it to the
# release's time stamp unless the builder has.
configure_file(${CMAKE_SOURCE_DIR}/cmake/cpack_project_config.cmake.in
               ${READER_PACKAGE_DIR}/cpack_project_config.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${READER_PACKAGE_DIR}/cpack_project_config.cmake)
include(CPack)
