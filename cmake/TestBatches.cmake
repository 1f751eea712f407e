# Read by CTest (a test include file) for a program added with pk_add_test(... BATCH_FILTER <filter>
# BATCH_ROWS <n>): the rows of the table tests the filter names run <n> to a program start, in the
# order the program lists them (a test's rows never with another test's). Each row still makes what
# its fixture makes (its database, folder and stand-in); what the program makes once for its life
# (the engine loaded, fonts and styles, parsed tables) is made once for <n> rows instead of once a
# row. An entry is named after its test and its rows, so `ctest -R Betha_202` finds a row's entry:
#   "Plataformas/NotaDaPlataforma.FollowsTheNoteToItsEndWithTheRowsReplies/ABase_201,ABRASFv1_100,..."
# and its output names a failing row. A test the filter names that has no rows runs on its own.
# Entry names start with the program's, as cmake/TestEntry.cmake makes them.
# Input: _pk_exe, _pk_target, _pk_workdir, _pk_env, _pk_filter, _pk_rows, _pk_timeout (a row's).

if(NOT EXISTS "${_pk_exe}")
  add_test("${_pk_target}_NOT_BUILT" "${_pk_target}_NOT_BUILT")
  return()
endif()

execute_process(COMMAND "${_pk_exe}" --gtest_list_tests "--gtest_filter=${_pk_filter}"
                WORKING_DIRECTORY "${_pk_workdir}"
                OUTPUT_VARIABLE _pk_out ERROR_VARIABLE _pk_err RESULT_VARIABLE _pk_rc TIMEOUT 60)
if(NOT _pk_rc EQUAL 0)
  message(WARNING "${_pk_exe} --gtest_list_tests failed (${_pk_rc}): ${_pk_err}")
  add_test("${_pk_target}_BATCH_LIST_FAILED" "${_pk_exe}" --gtest_list_tests "--gtest_filter=${_pk_filter}")
  return()
endif()
# The names only: a row's parameter text (after "  # GetParam() = ", with its "As Text" lines) may hold
# any character.
string(REGEX REPLACE "  # GetParam\\(\\) = [^\n]*" "" _pk_out "${_pk_out}")
string(REGEX REPLACE "\n    [^\n]*" "" _pk_out "${_pk_out}")
# The listing is read as a CMake list: a ';' or a bracket in a name would split or join lines.
if(_pk_out MATCHES "[][;\\\\]")
  message(WARNING "${_pk_exe}: a test name holds a character the batching cannot read")
  add_test("${_pk_target}_BATCH_LIST_UNREADABLE" "${_pk_exe}" --gtest_list_tests "--gtest_filter=${_pk_filter}")
  return()
endif()

set(_pk_suite "")
set(_pk_test "")
set(_pk_batch "")
set(_pk_names "")
set(_pk_count 0)

macro(_pk_add_entry name filter count)
  math(EXPR _pk_batch_timeout "${_pk_timeout} * ${count}")
  _pk_entry("${name}" "${filter}" "${_pk_batch_timeout}")
endmacro()

macro(_pk_flush)
  if(_pk_count GREATER 0)
    string(REPLACE ";" "," _pk_list "${_pk_names}")
    string(REPLACE ";" ":" _pk_filters "${_pk_batch}")
    _pk_add_entry("${_pk_test}/${_pk_list}" "${_pk_filters}" ${_pk_count})
  endif()
  set(_pk_batch "")
  set(_pk_names "")
  set(_pk_count 0)
endmacro()

string(REPLACE "\n" ";" _pk_lines "${_pk_out}")
foreach(_pk_line IN LISTS _pk_lines)
  if(_pk_line MATCHES "^([^ #][^ ]*)\\.$")
    set(_pk_suite "${CMAKE_MATCH_1}")
    continue()
  endif()
  if(_pk_suite STREQUAL "" OR NOT _pk_line MATCHES "^  ([^ ]+)$")
    continue()
  endif()
  set(_pk_name "${CMAKE_MATCH_1}")
  if(NOT _pk_name MATCHES "^([^/]+)/([^/]+)$")
    _pk_add_entry("${_pk_suite}.${_pk_name}" "${_pk_suite}.${_pk_name}" 1)
    continue()
  endif()
  set(_pk_this "${_pk_suite}.${CMAKE_MATCH_1}")
  set(_pk_row "${CMAKE_MATCH_2}")
  if(NOT _pk_this STREQUAL _pk_test OR _pk_count EQUAL _pk_rows)
    _pk_flush()
    set(_pk_test "${_pk_this}")
  endif()
  list(APPEND _pk_batch "${_pk_this}/${_pk_row}")
  list(APPEND _pk_names "${_pk_row}")
  math(EXPR _pk_count "${_pk_count} + 1")
endforeach()
_pk_flush()
