# Qt headers dominate compile time. The ones most files read are precompiled
# once for the whole tree (and once more with GoogleTest for the test
# programs), and every target reuses that header instead of building its own:
# see orvalda_share_precompiled_headers() at the end of the top-level
# CMakeLists. The list is kept short on purpose: every compilation loads the
# whole header, and all of Qt's modules made it slower than reading the few
# headers a file needs.
set(ORVALDA_PCH_HEADERS
  <QString> <QStringList> <QByteArray> <QVariant> <QObject> <QHash>
  <QFile> <QDir> <QFileInfo> <QDateTime>
  <QApplication> <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QComboBox> <QCheckBox>
  <QGridLayout> <QHBoxLayout> <QVBoxLayout>
  <functional> <memory> <optional> <string> <vector>)

# Test code is compiled with less optimisation than the program: it runs once
# per test, and -O1 compiles it markedly faster. The libraries the tests link
# are the program's own, built as the program is.
set(ORVALDA_TEST_COMPILE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-O1>)

# orvalda_library(<folder> SOURCES ... LIBS ...): one library per source folder.
function(orvalda_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(orvalda_${name} STATIC ${ARG_SOURCES})
  target_include_directories(orvalda_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(orvalda_${name} PUBLIC ${ARG_LIBS})
endfunction()

# orvalda_test(<folder> SOURCES ... LIBS ... [CASE_BY_CASE <suite>...]): one
# test program per folder, each GoogleTest suite its own CTest test
# (<folder>/<suite>) so ctest -j runs them side by side; the suites named in
# CASE_BY_CASE, whose cases take many seconds each, a test per case instead.
# One case alone: the program with --gtest_filter=Suite.Case.
function(orvalda_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;CASE_BY_CASE" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES})
  target_link_libraries(test_${name} PRIVATE orvalda_testsupport ${ARG_LIBS})
  # Tests find the tree's files (peers, fixtures) and built programs through these.
  target_compile_definitions(test_${name} PRIVATE
    ORVALDA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORVALDA_BUILD_DIR="${PROJECT_BINARY_DIR}")
  # The suites are listed when ctest runs (the program must be built first).
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(ORVALDA_TEST_PROGRAM [==[$<TARGET_FILE:test_${name}>]==])
set(ORVALDA_TEST_FOLDER ${name})
set(ORVALDA_CASE_BY_CASE ${ARG_CASE_BY_CASE})
set(ORVALDA_TEST_INCLUDE_FILE [==[${include_file}]==])
set(ORVALDA_SUITES_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/OrvaldaTestSuites.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# The two shared precompiled headers, each owned by a small object library.
# A header can only be reused by a compilation with the same flags; the tree
# keeps its flags uniform (GCC's -Winvalid-pch says when one is not used).
function(orvalda_precompiled_header_owner name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${name}.cpp
       CONTENT "// Compiled only so that the shared precompiled header gets built.\n")
  add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/${name}.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# Every target of the tree under <dir>, its subfolders included.
function(orvalda_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    orvalda_collect_targets(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Whether moc has work in <target>: a Q_OBJECT, Q_GADGET or Q_NAMESPACE in
# one of its sources or in the header beside one (the files AUTOMOC reads).
# A source includes its header's moc output at the end of its includes
# (#include "moc_<name>.cpp"): compiled apart, each target's moc files cost one
# more compilation of the precompiled header and of every class header.
# Configuring warns about a source that does not.
function(orvalda_target_needs_moc target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(needed FALSE)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
    cmake_path(REPLACE_EXTENSION path LAST_ONLY .h OUTPUT_VARIABLE header)
    foreach(file IN ITEMS ${path} ${header})
      if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
        file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
        if(hits)
          set(needed TRUE)
          if(file STREQUAL header AND path MATCHES "\\.cpp$")
            cmake_path(GET header STEM name)
            file(STRINGS ${path} included REGEX "#include \"moc_${name}\\.cpp\"" LIMIT_COUNT 1)
            if(NOT included)
              message(WARNING "${path}: add #include \"moc_${name}.cpp\" after its includes")
            endif()
          endif()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} ${needed} PARENT_SCOPE)
endfunction()

# Called once, after every folder is added: each C++ target that has no
# precompiled header of its own reuses the shared one; test programs (those
# that link the test support) the one with GoogleTest, and the test code's
# optimisation. Targets added later need nothing for it.
function(orvalda_share_precompiled_headers)
  orvalda_precompiled_header_owner(orvalda_pch
    HEADERS ${ORVALDA_PCH_HEADERS}
    LIBS Qt6::Core Qt6::Gui Qt6::Widgets)
  if(TARGET orvalda_testsupport)
    orvalda_precompiled_header_owner(orvalda_test_pch
      HEADERS ${ORVALDA_PCH_HEADERS} <gtest/gtest.h>
      LIBS Qt6::Core Qt6::Gui Qt6::Widgets GTest::gtest
      OPTIONS ${ORVALDA_TEST_COMPILE_OPTIONS})
  endif()
  orvalda_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    if(target MATCHES "^orvalda(_test)?_pch$")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(disabled ${target} DISABLE_PRECOMPILE_HEADERS)
    if(own OR reused OR disabled)
      continue()
    endif()
    # Most targets have nothing for moc: its scan of every header and the
    # compilation of an empty file would cost a few seconds each.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      orvalda_target_needs_moc(${target} automoc)
      set_target_properties(${target} PROPERTIES AUTOMOC ${automoc})
    endif()
    # The header costs more to load than the few Qt headers a moc file reads.
    if(automoc)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
    get_target_property(links ${target} LINK_LIBRARIES)
    if(target STREQUAL "orvalda_testsupport" OR "orvalda_testsupport" IN_LIST links)
      target_compile_options(${target} PRIVATE ${ORVALDA_TEST_COMPILE_OPTIONS})
      target_precompile_headers(${target} REUSE_FROM orvalda_test_pch)
    else()
      target_precompile_headers(${target} REUSE_FROM orvalda_pch)
    endif()
  endforeach()
endfunction()
