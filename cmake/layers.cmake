# Include roots that hold one folder each. A target sees a header only when it
# links the layer that owns the folder, so an include against the direction of
# the layers fails to compile with the header's name in the message:
#
#   core: platform < config < text < screen < print < viewer < reader
#   pc: the core's platform only
#   hosts: the core and pc; the terminal and Windows hosts' folders are
#     layers of their own, each with its root
#   tools: what each tool links
#
# Each root is a folder under the build tree with one symbolic link in it, so
# that sources include "core/text/text_loader.h" while the compiler can reach
# nothing else of src/ through that root.
set(READER_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include-roots)

# reader_include_root(<variable> <folder>): the root for <folder> (a path under
# the source tree, such as src/core/text, seen as core/text), made once.
function(reader_include_root variable folder)
  cmake_path(RELATIVE_PATH folder BASE_DIRECTORY src OUTPUT_VARIABLE seen_as)
  if(seen_as MATCHES "^\\.\\.")
    cmake_path(RELATIVE_PATH folder BASE_DIRECTORY tools OUTPUT_VARIABLE seen_as)
  endif()
  string(REPLACE "/" "_" root_name ${seen_as})
  set(root ${READER_INCLUDE_ROOTS}/${root_name})
  if(NOT EXISTS ${root}/${seen_as})
    cmake_path(GET seen_as PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${seen_as} SYMBOLIC)
  endif()
  set(${variable} ${root} PARENT_SCOPE)
endfunction()

# reader_layer(<target> <folder>): <target> and whoever links it see <folder>.
function(reader_layer target folder)
  reader_include_root(root ${folder})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()
