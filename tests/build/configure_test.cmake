# Configures the source tree in scratch directories with some of the test
# packages hidden (CMAKE_DISABLE_FIND_PACKAGE_<name>), as on a machine that
# has only the build dependencies, and checks what configuring says and does.
#   cmake -DSOURCE_DIR=.. -DWORK_DIR=.. -DGENERATOR=.. -DCXX_COMPILER=.. [-DTOOLCHAIN_FILE=..]
#         -P configure_test.cmake
# (TOOLCHAIN_FILE: the cross build's, for a tree built for another processor.)
cmake_minimum_required(VERSION 3.20)

# One case a row: name | VESPHOLO_BUILD_TESTS (empty: the default) | packages
# hidden, comma-separated | "ok" or "fails" | text the output must hold |
# whether the tests are configured.
set(cases
  "no test packages||GTest,PNG|ok|The tests are not built: they need the Debian packages libgtest-dev libgmock-dev libpng-dev|no"
  "no libpng||PNG|ok|The tests are not built: they need the Debian packages libpng-dev|no"
  "tests asked for, none there|ON|GTest,PNG|fails|VESPHOLO_BUILD_TESTS is ON but the tests need the Debian packages libgtest-dev libgmock-dev libpng-dev|no"
  "tests turned off|OFF|GTest,PNG|ok||no"
  "all test packages there|||ok||yes"
)

set(failures 0)
foreach(row IN LISTS cases)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 name)
  list(GET fields 1 tests_option)
  list(GET fields 2 hidden)
  list(GET fields 3 expected)
  list(GET fields 4 expected_text)
  list(GET fields 5 tests_configured)

  string(MAKE_C_IDENTIFIER "${name}" dir_name)
  set(dir "${WORK_DIR}/${dir_name}")
  file(REMOVE_RECURSE "${dir}")
  set(args -S "${SOURCE_DIR}" -B "${dir}" -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=Release
           "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}")
  if(TOOLCHAIN_FILE)
    list(APPEND args "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}")
  endif()
  if(NOT tests_option STREQUAL "")
    list(APPEND args "-DVESPHOLO_BUILD_TESTS=${tests_option}")
  endif()
  string(REPLACE "," ";" hidden "${hidden}")
  foreach(package IN LISTS hidden)
    list(APPEND args "-DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON")
  endforeach()
  execute_process(COMMAND "${CMAKE_COMMAND}" ${args}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # Line breaks in CMake's messages fall where they will.
  string(REGEX REPLACE "[ \n]+" " " output_text "${output}")

  set(problems)
  if(expected STREQUAL "ok" AND NOT status EQUAL 0)
    list(APPEND problems "configuring failed (${status})")
  elseif(expected STREQUAL "fails" AND status EQUAL 0)
    list(APPEND problems "configuring succeeded")
  endif()
  if(expected_text)
    string(FIND "${output_text}" "${expected_text}" at)
    if(at EQUAL -1)
      list(APPEND problems "the output lacks \"${expected_text}\"")
    endif()
  endif()
  if(tests_configured STREQUAL "yes" AND NOT EXISTS "${dir}/tests/CTestTestfile.cmake")
    list(APPEND problems "the tests are not configured")
  elseif(tests_configured STREQUAL "no" AND EXISTS "${dir}/tests")
    list(APPEND problems "the tests are configured")
  endif()

  if(problems)
    math(EXPR failures "${failures} + 1")
    list(JOIN problems "; " problem_text)
    message("FAILED: ${name}: ${problem_text}\n${output}")
  else()
    message("ok: ${name}")
    file(REMOVE_RECURSE "${dir}")
  endif()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} configure case(s) failed")
endif()
