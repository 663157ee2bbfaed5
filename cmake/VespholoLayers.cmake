# Each library of src/ sees its own directory and the headers of what it
# links, nothing else, so an include that points up a layer (or across to
# another program: the bulletin's, the viewer's, the statistics') fails to
# compile.
#
# Headers are included by their path under src/ ("platform/system/clock.h").
# Instead of putting all of src/ on the include path, each library gets an
# include root of its own in the build tree, include/<library>/, holding one
# symbolic link: <its directory under src/> -> that directory. The root is a
# PUBLIC include directory, so the library's own sources and whoever links
# the library see it, and CMake's PUBLIC and PRIVATE links decide the rest.
#
# A new library needs one line after add_library:
#   vespholo_own_headers(vh_name)
# A new header in a library's directory needs nothing. Two libraries of one
# directory (vh_entry_state, vh_entry) share that directory's headers.
# tests/build/CMakeLists.txt holds the layer test: includes that must fail.
function(vespholo_own_headers target)
  file(RELATIVE_PATH dir "${PROJECT_SOURCE_DIR}/src" "${CMAKE_CURRENT_SOURCE_DIR}")
  if(dir MATCHES "^\\.\\." OR dir STREQUAL "")
    message(FATAL_ERROR "vespholo_own_headers(${target}): ${CMAKE_CURRENT_SOURCE_DIR} "
                        "is not a directory under src/")
  endif()
  set(root "${PROJECT_BINARY_DIR}/include/${target}")
  # A build tree configured before a directory moved may hold a link where
  # the path needs a directory (platform/terminal, whose back ends are
  # libraries of their own): remove such a link (never what it points at)
  # so that nothing is made inside the source tree.
  string(REPLACE "/" ";" parts "${dir}")
  set(walk "${root}")
  foreach(part IN LISTS parts)
    set(walk "${walk}/${part}")
    if(IS_SYMLINK "${walk}" AND NOT walk STREQUAL "${root}/${dir}")
      file(REMOVE "${walk}")
    endif()
  endforeach()
  get_filename_component(parent "${root}/${dir}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${dir}" SYMBOLIC)
  # A library of headers alone (INTERFACE) has no sources of its own to see them.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
