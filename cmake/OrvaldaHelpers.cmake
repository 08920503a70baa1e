# Qt headers dominate compile time; each target precompiles them once.
set(ORVALDA_PCH_HEADERS <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets> <string> <vector> <memory> <optional>)

# orvalda_library(<folder> SOURCES ... LIBS ...): one library per source folder.
function(orvalda_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(orvalda_${name} STATIC ${ARG_SOURCES})
  target_include_directories(orvalda_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orvalda_${name} PUBLIC ${ARG_LIBS})
  target_precompile_headers(orvalda_${name} PRIVATE ${ORVALDA_PCH_HEADERS})
endfunction()

# orvalda_test(<folder> SOURCES ... LIBS ...): one test program per folder,
# each test case its own CTest entry so ctest -j runs them side by side.
function(orvalda_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE orvalda_testsupport ${ARG_LIBS})
  target_precompile_headers(test_${name} PRIVATE ${ORVALDA_PCH_HEADERS} <gtest/gtest.h>)
  # Tests find the tree's files (peers, fixtures) and built programs through these.
  target_compile_definitions(test_${name} PRIVATE
    ORVALDA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORVALDA_BUILD_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
