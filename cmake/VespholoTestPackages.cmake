# Whether to build the tests, from VESPHOLO_BUILD_TESTS and the packages they
# need. A build for use needs only the build dependencies, so AUTO leaves the
# tests out (with a note) when GoogleTest, GoogleMock or libpng is missing;
# ON stops with the Debian packages to install.
function(vespholo_want_tests result)
  string(TOUPPER "${VESPHOLO_BUILD_TESTS}" wanted)
  if(NOT wanted STREQUAL "AUTO" AND NOT VESPHOLO_BUILD_TESTS)
    set(${result} OFF PARENT_SCOPE)
    return()
  endif()

  set(missing)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    list(APPEND missing libgtest-dev libgmock-dev)
  elseif(NOT TARGET GTest::gmock)
    list(APPEND missing libgmock-dev)
  endif()
  find_package(PNG QUIET)
  if(NOT PNG_FOUND)
    list(APPEND missing libpng-dev)
  endif()

  if(NOT missing)
    set(${result} ON PARENT_SCOPE)
    return()
  endif()
  list(JOIN missing " " packages)
  if(wanted STREQUAL "AUTO")
    message(STATUS "The tests are not built: they need the Debian packages ${packages} "
                   "(scripts/install-deps.sh test installs them and what the tests run)")
    set(${result} OFF PARENT_SCOPE)
  else()
    message(FATAL_ERROR "VESPHOLO_BUILD_TESTS is ON but the tests need the Debian packages "
                        "${packages}: install them (scripts/install-deps.sh test) or configure "
                        "with -DVESPHOLO_BUILD_TESTS=AUTO or OFF")
  endif()
endfunction()
