# The flags of a release build of the Linux programs: Debian's hardening
# (stack protector, _FORTIFY_SOURCE at -O2, format checks, PIE, relro and
# bindnow) and file-prefix maps that keep build paths out of the binaries, so
# that two builds of one commit in two folders give the same bytes.
#
# They live on the interface library reader_hardening, which reader_warnings
# links, so they reach every Linux target (reader, reader-config, the build's
# own tools, the tests) and never the 16-bit DOS image, whose targets take only
# cmake/dos.cmake's options. No global CMAKE_CXX_FLAGS are touched.
#
# On by default in a Release build; off under the sanitizers and the fuzzer,
# whose interceptors and _FORTIFY_SOURCE's checking functions get in each
# other's way.

add_library(reader_hardening INTERFACE)

if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT READER_SANITIZE AND NOT READER_FUZZ)
  set(reader_hardening_default ON)
else()
  set(reader_hardening_default OFF)
endif()
option(READER_HARDENING "Build the Linux programs with Debian's hardening flags"
       ${reader_hardening_default})
if(READER_HARDENING AND (READER_SANITIZE OR READER_FUZZ))
  message(STATUS "Hardening: left out under the sanitizers and the fuzzer")
  set(READER_HARDENING OFF)
endif()

# Debian's list, as dpkg-buildflags gives it with every hardening feature on;
# this is what a Debian 12 amd64 build gets, used where dpkg-buildflags is
# missing. -g and -O2 come after the build type's -O3 and so take its place.
set(reader_fallback_cppflags -Wdate-time -D_FORTIFY_SOURCE=2)
set(reader_fallback_cxxflags -g -O2 -fstack-protector-strong -Wformat -Werror=format-security)
set(reader_fallback_ldflags -Wl,-z,relro -Wl,-z,now)

# One of dpkg-buildflags' variables as a list. Its own file-prefix maps are
# switched off: they name the folder it runs in, and ours follow below.
function(reader_dpkg_buildflags variable result)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env
            "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath $ENV{DEB_BUILD_MAINT_OPTIONS}"
            ${READER_DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${variable} failed (${status})")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-f(file|debug|macro)-prefix-map=")
  set(${result} ${flags} PARENT_SCOPE)
endfunction()

if(READER_HARDENING)
  find_program(READER_DPKG_BUILDFLAGS dpkg-buildflags)
  if(READER_DPKG_BUILDFLAGS)
    reader_dpkg_buildflags(CPPFLAGS reader_cppflags)
    reader_dpkg_buildflags(CXXFLAGS reader_cxxflags)
    reader_dpkg_buildflags(LDFLAGS reader_ldflags)
    set(reader_flags_origin "dpkg-buildflags")
  else()
    set(reader_cppflags ${reader_fallback_cppflags})
    set(reader_cxxflags ${reader_fallback_cxxflags})
    set(reader_ldflags ${reader_fallback_ldflags})
    set(reader_flags_origin "the built-in list (no dpkg-buildflags)")
  endif()
  # PIE is Debian's compiler default, so dpkg-buildflags leaves it out; it is
  # asked for here so that other compilers give it too.
  target_compile_options(reader_hardening INTERFACE ${reader_cppflags} ${reader_cxxflags} -fPIE)
  target_link_options(reader_hardening INTERFACE ${reader_ldflags} -pie)
  # Build paths out of the binaries (file names in debug information,
  # __FILE__): the source folder becomes ".", the build folder "build". The
  # build folder's map comes last so that it wins for a build folder inside the
  # sources.
  target_compile_options(reader_hardening INTERFACE
    -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
  message(STATUS "Hardening: flags from ${reader_flags_origin}")
endif()
