include(GoogleTest)
set(PK_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})

# Adds every child folder of `dir` that has a CMakeLists.txt, in name order.
function(pk_add_children dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${dir} ${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(child MATCHES "^(build|\\.)" OR NOT EXISTS ${dir}/${child}/CMakeLists.txt)
      continue()
    endif()
    add_subdirectory(${dir}/${child})
  endforeach()
endfunction()

# Turns on Qt's code generators for a target that uses Qt.
function(pk_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
endfunction()

# The exit code with which a test program run by CTest says that it skipped tests and failed none
# (platform/testmain): every entry reads it as "Skipped".
set(PK_TEST_SKIP_EXIT_CODE 77)

# Lists `target`'s tests for CTest through cmake/<script>.cmake (a test include file of the folder),
# given the program, its folder, its environment `env`, a test's time-out and the `settings` (set()
# lines) the script takes besides. Entries are named after the program ("<program>:<group>"), so two
# programs' suites of one name never make one entry (cmake/TestEntry.cmake refuses a name twice).
function(_pk_test_listing target script env settings)
  set(_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_${script}.cmake)
  file(GENERATE OUTPUT ${_file} CONTENT
    "set(_pk_exe [==[$<TARGET_FILE:${target}>]==])\nset(_pk_target ${target})\n\
set(_pk_workdir [==[${CMAKE_CURRENT_BINARY_DIR}]==])\nset(_pk_env [==[${env}]==])\nset(_pk_timeout 300)\n\
set(_pk_skip_code ${PK_TEST_SKIP_EXIT_CODE})\ninclude([==[${PK_CMAKE_DIR}/TestEntry.cmake]==])\n\
${settings}include([==[${PK_CMAKE_DIR}/${script}.cmake]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_file})
endfunction()

# pk_add_test(NAME name SOURCES ... [LIBS ...] [QT] [WIDGETS] [SEPARATE] [BATCH_FILTER f BATCH_ROWS n])
# — one GoogleTest program; its tests run under CTest. QT turns on Qt's code generators; WIDGETS
# (implies QT) links the Qt test kit (platform/qttest: its main makes the off-screen application).
# Test programs live in build/tests. One CTest entry runs a platform's or a suite's tests together, in
# one program start (cmake/TestGroups.cmake): a start (the engine loaded, fonts and styles, parsed
# tables) costs about as much as a short test. SEPARATE gives each test its own entry instead, for a
# program whose tests cannot share a process. BATCH_FILTER (a --gtest_filter) names table tests whose
# rows run n to an entry (cmake/TestBatches.cmake), for rows that cost little beside the program's start.
# An entry reads "Skipped" when its program skipped any of its tests and failed none (the run then
# ends with PK_TEST_SKIP_EXIT_CODE, see platform/testmain); any failure reads "Failed".
function(pk_add_test)
  cmake_parse_arguments(T "QT;WIDGETS;SEPARATE" "NAME;BATCH_FILTER;BATCH_ROWS" "SOURCES;LIBS" ${ARGN})
  if(NOT PK_BUILD_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_WIDGETS)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} pk_qttest)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock pk_gtest_main)
  endif()
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH "${PK_DIST_DIR};${PK_DIST_DIR}/Packages")
  target_compile_definitions(${T_NAME} PRIVATE
    PK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" PK_DIST_DIR="${PK_DIST_DIR}" PK_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}")
  if(T_QT OR T_WIDGETS)
    pk_qt_target(${T_NAME})
  endif()
  if(PK_SANITIZE)
    # Sanitizer settings for the test and for reading its list (before the discovery's own include).
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${PK_SANITIZER_ENV_FILE})
  endif()
  # CTest's own environment, which the tests and the programs they start inherit (see PK_TEST_ENV_FILE).
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${PK_TEST_ENV_FILE})
  set(_env "QT_QPA_PLATFORM=offscreen;PK_DIST_DIR=${PK_DIST_DIR};PK_TEST_SKIP_EXIT_CODE=${PK_TEST_SKIP_EXIT_CODE}")
  # Every test program, for the check that each test it lists runs in exactly one entry.
  set_property(GLOBAL APPEND PROPERTY PK_TEST_PROGRAMS ${T_NAME})
  set(_others "")
  if(T_BATCH_FILTER)
    _pk_test_listing(${T_NAME} TestBatches "${_env}"
      "set(_pk_filter [==[${T_BATCH_FILTER}]==])\nset(_pk_rows ${T_BATCH_ROWS})\n")
    set(_others "-${T_BATCH_FILTER}")
  endif()
  if(T_SEPARATE)
    if(_others)
      set(_others TEST_FILTER "${_others}")
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST ${_others} TEST_PREFIX "${T_NAME}:"
      PROPERTIES ENVIRONMENT "${_env}" TIMEOUT 300 SKIP_RETURN_CODE ${PK_TEST_SKIP_EXIT_CODE})
  else()
    _pk_test_listing(${T_NAME} TestGroups "${_env}" "set(_pk_filter [==[${_others}]==])\n")
  endif()
endfunction()

# pk_add_bench(NAME name SOURCES ... [LIBS ...]) — a Google Benchmark program in build/bench (not run by CTest).
function(pk_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT PK_BUILD_BENCH OR NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    BUILD_RPATH "${PK_DIST_DIR};${PK_DIST_DIR}/Packages")
endfunction()

# A module library: built into the program folder's Packages/ as <Name>.so (no "lib" prefix).
function(pk_add_module name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PK_DIST_DIR}/Packages
    BUILD_RPATH "$ORIGIN/..")
  pk_qt_target(${name})
endfunction()
