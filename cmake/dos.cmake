# The DOS toolchain: the host g++ compiling for 16-bit real mode (-m16), and
# our own linker script making a .COM image of the link. The DOS host's
# targets (src/hosts/dos/CMakeLists.txt) and the DOS tests' helper programs
# are built with these options and functions, where the compiler can.
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)

# -march=i386: newer instructions such as cmov are not on every 16-bit-capable
# PC (nor in every emulator). No C library and no libgcc: freestanding, no
# exceptions, RTTI, guard variables, stack protector or CET notes; -fno-pic
# since DOS loads the image at a fixed offset. The rest keeps the image small.
set(READER_DOS_COMPILE_OPTIONS
    -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti -fno-pic -fno-threadsafe-statics
    -fno-stack-protector -fcf-protection=none -fno-delete-null-pointer-checks
    -fno-asynchronous-unwind-tables -Oz -fomit-frame-pointer -mregparm=3
    -mpreferred-stack-boundary=2 -ffunction-sections -fdata-sections
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion)
set(READER_DOS_LINK_OPTIONS -m16 -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none)
# The image is one segment of code and data together, as DOS loads it.
check_linker_flag(CXX -Wl,--no-warn-rwx-segments READER_LD_KNOWS_RWX_WARNING)
if(READER_LD_KNOWS_RWX_WARNING)
  list(APPEND READER_DOS_LINK_OPTIONS -Wl,--no-warn-rwx-segments)
endif()

function(reader_check_dos_toolchain result)
  set(${result} FALSE PARENT_SCOPE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(STATUS "DOS image: skipped, the compiler is not g++")
    return()
  endif()
  if(NOT CMAKE_OBJCOPY)
    message(STATUS "DOS image: skipped, no objcopy")
    return()
  endif()
  # The core includes <cstdint> and <array>; under -m16 they need the 32-bit C
  # headers (Debian's libc6-dev-i386).
  set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
  list(JOIN READER_DOS_COMPILE_OPTIONS " " CMAKE_REQUIRED_FLAGS)
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_compiles([[
    #include <array>
    #include <cstddef>
    #include <cstdint>
    std::array<std::uint16_t, 2> words{1, 2};
    std::uint16_t sum() { return static_cast<std::uint16_t>(words[0] + words[1]); }
  ]] READER_DOS_TOOLCHAIN)
  if(NOT READER_DOS_TOOLCHAIN)
    message(STATUS "DOS image: skipped, g++ cannot compile 16-bit code with the 32-bit C "
                   "headers (install libc6-dev-i386)")
    return()
  endif()
  set(${result} TRUE PARENT_SCOPE)
endfunction()

# Compiles `target`'s sources for DOS: the core's include roots, the DOS
# host's and src/hosts/dos itself (for the DOS <text_storage.h>), never the
# flat-memory storage of the other hosts.
function(reader_dos_compile target)
  target_compile_options(${target} PRIVATE ${READER_DOS_COMPILE_OPTIONS})
  set(roots)
  foreach(folder platform config text screen print viewer reader)
    reader_include_root(root src/core/${folder})
    list(APPEND roots ${root})
  endforeach()
  reader_include_root(root src/hosts/dos)
  target_include_directories(${target} PRIVATE ${roots} ${root} ${CMAKE_SOURCE_DIR}/src/hosts/dos)
endfunction()

# A .COM program: its ELF link with `LINKER_SCRIPT`, and the raw image `IMAGE`
# taken from it; `SEAL` runs the checksum step on the image.
function(reader_dos_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "SEAL" "IMAGE;LINKER_SCRIPT" "SOURCES")
  add_executable(${name} ${arg_SOURCES} $<TARGET_OBJECTS:dos_runtime>)
  reader_dos_compile(${name})
  target_link_options(${name} PRIVATE ${READER_DOS_LINK_OPTIONS} -Wl,-T,${arg_LINKER_SCRIPT}
                      -Wl,-Map,${READER_DOS_DIR}/${name}.map)
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${arg_LINKER_SCRIPT}
                                           RUNTIME_OUTPUT_DIRECTORY ${READER_DOS_DIR} SUFFIX .elf)
  if(arg_SEAL)
    set(linked ${READER_DOS_DIR}/${name}.bin)
    add_custom_command(OUTPUT ${arg_IMAGE}
                       COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${linked}
                       COMMAND dos_image_seal ${linked} ${arg_IMAGE}
                       DEPENDS ${name} dos_image_seal
                       COMMENT "Sealing the DOS image ${arg_IMAGE}")
  else()
    add_custom_command(OUTPUT ${arg_IMAGE}
                       COMMAND ${CMAKE_OBJCOPY} -O binary $<TARGET_FILE:${name}> ${arg_IMAGE}
                       DEPENDS ${name})
  endif()
endfunction()
