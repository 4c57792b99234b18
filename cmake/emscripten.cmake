# The toolchain of the web preset: emscripten's own CMake toolchain, found
# through em-config wherever emscripten is installed (Debian's package puts it
# in /usr/share/emscripten).
find_program(READER_EM_CONFIG em-config)
if(NOT READER_EM_CONFIG)
  message(FATAL_ERROR "The web build needs emscripten: tools/install-dependencies --web")
endif()
execute_process(COMMAND ${READER_EM_CONFIG} EMSCRIPTEN_ROOT
                OUTPUT_VARIABLE READER_EMSCRIPTEN_ROOT OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE em_config_result)
if(NOT em_config_result EQUAL 0 OR NOT EXISTS ${READER_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
  message(FATAL_ERROR "em-config does not name an emscripten with its CMake toolchain")
endif()
include(${READER_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
