# Installing and packaging: both programs, their manual pages and the sample
# read-me in the standard places (GNUInstallDirs), and a .deb made by CPack
# whose dependencies dpkg-shlibdeps reads from the binaries.

install(TARGETS reader reader-config RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages: the version filled in, then gzipped without a name or time
# stamp, as Debian ships them, so the package is the same for the same sources.
set(READER_MAN_PAGES reader reader-config)
set(READER_MAN_DIR ${CMAKE_BINARY_DIR}/man)
find_program(READER_GZIP gzip REQUIRED)
foreach(page IN LISTS READER_MAN_PAGES)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.1.in ${READER_MAN_DIR}/${page}.1 @ONLY)
  execute_process(COMMAND ${READER_GZIP} -9 -n -c ${READER_MAN_DIR}/${page}.1
                  OUTPUT_FILE ${READER_MAN_DIR}/${page}.1.gz COMMAND_ERROR_IS_FATAL ANY)
  install(FILES ${READER_MAN_DIR}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.DAT DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(READER_PACKAGE_CONTACT "Reader maintainers <maintainers@example.invalid>"
    CACHE STRING "Maintainer of the .deb: a name and an e-mail address")

set(CPACK_PACKAGE_NAME reader)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${READER_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen reader for one read-me text file")
set(CPACK_PACKAGE_DESCRIPTION
    "A reader for the read-me that comes with a product: it shows one text file on an\n"
    "80x25 PC text screen in the terminal, in a framed window under a title bar, with\n"
    "keys to page, scroll, shift and print. reader-config sets the file, title,\n"
    "colours, byte mask and scrambling key of a copy, and scrambles its text.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/__pycache__/")
include(CPack)
