# One place for the flags every target of the project gets. UNSANITIZED
# leaves out the sanitizers and the fuzzer's hooks, for a library preloaded
# into the programs: it must not bring a run-time of its own before theirs.
function(vespholo_set_options target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "UNSANITIZED" "" "")
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                             -Wconversion -Wno-sign-conversion)
    # GCC 12 reports overlapping copies inside libstdc++'s std::string where
    # a short literal is assigned or joined (s = "N", "[" + s; GCC bug
    # 105329): ten places in this tree at -O3, none of them true, so
    # -Wrestrict is off for that compiler alone.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
       AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
    if(VESPHOLO_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  if(VESPHOLO_SANITIZE AND NOT ARG_UNSANITIZED)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined
                                            -fno-sanitize-recover=undefined
                                            -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(VESPHOLO_BUILD_FUZZ AND NOT ARG_UNSANITIZED)
    # The libraries carry libFuzzer's coverage hooks; only the fuzz targets
    # link the fuzzer's main() (fuzz/CMakeLists.txt).
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

# One of the installed programs: its main.cpp on its libraries, with the
# version it shows, installed with the other binaries.
function(vespholo_add_program name)
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_compile_definitions(${name} PRIVATE VESPHOLO_VERSION="${PROJECT_VERSION}")
  vespholo_set_options(${name})
  install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
