# quillbox_add_module(<target> [STATIC|SHARED|INTERFACE] SOURCES ... [PUBLIC ...] [PRIVATE ...])
#
# One folder of src/ as one library. Its headers are reachable from the src/
# root ("core/store/StoreFiles.h"), but only for the module itself and what
# links it: each module's headers are staged alone in the build tree, and
# src/ is on no include path. A module that includes a folder it does not
# link fails to build, so the dependency rules between folders are the links
# written below and in each folder's CMakeLists.txt (tests/layering checks
# that a planted violation fails).
function(quillbox_add_module target)
  cmake_parse_arguments(ARG "STATIC;SHARED;INTERFACE" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  if(ARG_INTERFACE)
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_PUBLIC})
    return()
  endif()
  if(ARG_SHARED)
    add_library(${target} SHARED ${ARG_SOURCES})
  else()
    add_library(${target} STATIC ${ARG_SOURCES})
  endif()
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE quillbox_compiler_options ${ARG_PRIVATE})
  quillbox_stage_headers(${target})
endfunction()

# Links every header among the sources of <target> into a folder of its own
# under the build tree, at its path below src/, and puts that folder on the
# include path of the target and of everything that links it.
function(quillbox_stage_headers target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(directory ${target} SOURCE_DIR)
  set(stage "${CMAKE_BINARY_DIR}/staged-headers/${target}")
  file(REMOVE_RECURSE "${stage}")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.h$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${directory}" OUTPUT_VARIABLE absolute)
    cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY "${PROJECT_SOURCE_DIR}/src" OUTPUT_VARIABLE relative)
    cmake_path(GET relative PARENT_PATH parent)
    file(MAKE_DIRECTORY "${stage}/${parent}")
    file(CREATE_LINK "${absolute}" "${stage}/${relative}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC "${stage}")
endfunction()
