# One place for the flags every target of the project gets.
function(vespholo_set_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                             -Wconversion -Wno-sign-conversion)
    if(VESPHOLO_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
  if(VESPHOLO_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined
                                            -fno-sanitize-recover=undefined
                                            -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(VESPHOLO_BUILD_FUZZ)
    # The libraries carry libFuzzer's coverage hooks; only the fuzz targets
    # link the fuzzer's main() (fuzz/CMakeLists.txt).
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()
