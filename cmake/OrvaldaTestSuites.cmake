# Read by CTest through each test program's include file (see orvalda_test):
# one CTest test per GoogleTest suite, named <folder>/<suite>. A process per
# suite instead of one per case: the start of a test program (Qt, the
# offscreen platform, the libraries) cost as much as most cases. gtest's
# output names each case that fails, and ctest -j still spreads the suites.
# Suites of long cases run a process per case (<folder>/<suite>.<case>), so
# that no single test holds the end of the run.
#
# Expects ORVALDA_TEST_PROGRAM, ORVALDA_TEST_FOLDER, ORVALDA_SUITES_FILE,
# ORVALDA_TEST_INCLUDE_FILE and ORVALDA_CASE_BY_CASE (a list of suites). The
# tests are listed again only when the program or these settings are newer.
if(NOT EXISTS "${ORVALDA_TEST_PROGRAM}")
  add_test("${ORVALDA_TEST_FOLDER}/NOT_BUILT" "${ORVALDA_TEST_FOLDER}/NOT_BUILT")
  return()
endif()

function(orvalda_add_listed_test name filter)
  set(script "${script}add_test([==[${ORVALDA_TEST_FOLDER}/${name}]==] [==[${ORVALDA_TEST_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n")
  string(APPEND script "set_tests_properties([==[${ORVALDA_TEST_FOLDER}/${name}]==] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

set(stale FALSE)
foreach(source "${ORVALDA_TEST_PROGRAM}" "${ORVALDA_TEST_INCLUDE_FILE}" "${CMAKE_CURRENT_LIST_FILE}")
  if(NOT EXISTS "${ORVALDA_SUITES_FILE}" OR "${source}" IS_NEWER_THAN "${ORVALDA_SUITES_FILE}")
    set(stale TRUE)
  endif()
endforeach()
if(stale)
  set(platform "$ENV{QT_QPA_PLATFORM}")
  set(ENV{QT_QPA_PLATFORM} offscreen)
  execute_process(
    COMMAND "${ORVALDA_TEST_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 60)
  set(ENV{QT_QPA_PLATFORM} "${platform}")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ORVALDA_TEST_PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
  endif()
  # Suite lines start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ...");
  # their cases follow, indented ("  Case" or "  Case/1  # GetParam() = ...").
  # Brackets and semicolons in the parameters' descriptions would split the list.
  string(REGEX REPLACE "[][;\\\\]" "_" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(script "")
  set(suite "")
  set(by_case -1)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ .]+)\\.")
      set(suite "${CMAKE_MATCH_1}")
      list(FIND ORVALDA_CASE_BY_CASE "${suite}" by_case)
      if(by_case EQUAL -1)
        orvalda_add_listed_test("${suite}" "${suite}.*")
      endif()
    elseif(line MATCHES "^  ([^ ]+)" AND NOT by_case EQUAL -1)
      orvalda_add_listed_test("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(script STREQUAL "")
    message(FATAL_ERROR "${ORVALDA_TEST_PROGRAM} lists no tests")
  endif()
  file(WRITE "${ORVALDA_SUITES_FILE}" "${script}")
endif()
include("${ORVALDA_SUITES_FILE}")
