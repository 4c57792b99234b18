# The web copy that the .deb carries: the web preset built into build/web/ by
# a nested CMake (emscripten is a toolchain of its own, so it can't share this
# build), where READER_WEB_COPY asks for it (the default and release builds;
# not the dev preset) and emscripten and the console fonts of the glyph sheet
# are installed. The nested build is configured once and then configures
# itself again when its CMake files change, as any build does; each build of
# this one runs its ninja, which does nothing when its sources are unchanged.
# Without it the package comes without the web copy.
option(READER_WEB_COPY "Build the web copy for the package and its browser tests (needs emscripten)"
       ON)
if(NOT READER_WEB_COPY)
  message(STATUS "Debian package: without the web copy (READER_WEB_COPY is off)")
  return()
endif()
set(READER_WEB_COPY_DIR ${CMAKE_BINARY_DIR}/web)
set(READER_WEB_COPY_FILES reader.html reader.js reader.wasm reader-prepare.wasm README.DAT)
set(READER_WEB_JOBS 4 CACHE STRING "Parallel jobs of the web copy's nested build")

find_program(READER_EMCC emcc)
find_program(READER_EM_CONFIG_PROGRAM em-config)
set(web_copy_fonts /usr/share/consolefonts/FullGreek-VGA16.psf.gz
                   /usr/share/consolefonts/Uni2-VGA16.psf.gz)
set(web_copy_missing "")
if(NOT READER_EMCC OR NOT READER_EM_CONFIG_PROGRAM)
  set(web_copy_missing "emscripten")
endif()
foreach(font IN LISTS web_copy_fonts)
  if(NOT EXISTS ${font})
    set(web_copy_missing "the console fonts of console-setup-linux")
  endif()
endforeach()
if(web_copy_missing)
  message(STATUS "Debian package: without the web copy (no ${web_copy_missing}: "
                 "tools/install-dependencies --web)")
  return()
endif()

set(web_copy_outputs)
foreach(file IN LISTS READER_WEB_COPY_FILES)
  list(APPEND web_copy_outputs ${READER_WEB_COPY_DIR}/${file})
endforeach()
add_custom_command(OUTPUT ${READER_WEB_COPY_DIR}/build.ninja
  COMMAND ${CMAKE_COMMAND} --log-level=WARNING --preset web -B ${READER_WEB_COPY_DIR}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  COMMENT "Configuring the web copy in ${READER_WEB_COPY_DIR}"
  VERBATIM)
add_custom_target(web_copy ALL
  COMMAND ${CMAKE_COMMAND} --build ${READER_WEB_COPY_DIR} --parallel ${READER_WEB_JOBS}
  DEPENDS ${READER_WEB_COPY_DIR}/build.ninja
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  BYPRODUCTS ${web_copy_outputs}
  COMMENT "Building the web copy in ${READER_WEB_COPY_DIR}"
  VERBATIM USES_TERMINAL)
