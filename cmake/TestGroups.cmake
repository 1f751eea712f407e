# Read by CTest (a test include file) for a program added with pk_add_test (without SEPARATE): lists the
# program's tests and adds one CTest entry per group, each running its group's tests in one start.
#   - a parameterised test whose parameter has a name (a platform and its version, e.g. Betha_202)
#     goes with every test of that instantiation prefix for the same parameter:
#     "Plataformas/*.*/Betha_202" runs every table test of that one platform;
#   - a parameterised test whose parameter is only an index goes with its suite's tests for the same
#     index, named by the parameter's value: "Estados/Municipios.*/"35"";
#   - any other test goes with its suite: "BethaTest.*".
# Each entry still names the one platform (or suite) its tests are about, after its program
# ("nfse_providers_tests:BethaTest.*", see cmake/TestEntry.cmake); a failing entry's output names the
# failing test. Input: _pk_exe, _pk_target, _pk_workdir, _pk_env, _pk_timeout, _pk_filter (a
# --gtest_filter of the tests to group; empty: all).

if(NOT EXISTS "${_pk_exe}")
  add_test("${_pk_target}_NOT_BUILT" "${_pk_target}_NOT_BUILT")
  return()
endif()

set(_pk_list_args --gtest_list_tests)
if(NOT "${_pk_filter}" STREQUAL "")
  list(APPEND _pk_list_args "--gtest_filter=${_pk_filter}")
endif()
execute_process(COMMAND "${_pk_exe}" ${_pk_list_args}
                WORKING_DIRECTORY "${_pk_workdir}"
                OUTPUT_VARIABLE _pk_out ERROR_VARIABLE _pk_err RESULT_VARIABLE _pk_rc TIMEOUT 60)
if(NOT _pk_rc EQUAL 0)
  message(WARNING "${_pk_exe} --gtest_list_tests failed (${_pk_rc}): ${_pk_err}")
  add_test("${_pk_target}_LIST_FAILED" "${_pk_exe}" --gtest_list_tests)
  return()
endif()
# A parameter's further lines, and a parameter text the list cannot hold (a ';' or a bracket), which
# then names its group by the row's index.
string(REGEX REPLACE "\n    [^\n]*" "" _pk_out "${_pk_out}")
string(REGEX REPLACE "  # GetParam\\(\\) = [^\n]*[][;\\\\][^\n]*" "" _pk_out "${_pk_out}")
# The listing is read as a CMake list: a ';' or a bracket in a name would split or join lines.
if(_pk_out MATCHES "[][;\\\\]")
  message(WARNING "${_pk_exe}: a test name holds a character the grouping cannot read")
  add_test("${_pk_target}_LIST_UNREADABLE" "${_pk_exe}" --gtest_list_tests)
  return()
endif()

string(REPLACE "\n" ";" _pk_lines "${_pk_out}")
set(_pk_suite "")
set(_pk_keys "")
foreach(_pk_line IN LISTS _pk_lines)
  if(_pk_line MATCHES "^([^ #][^ ]*)\\.$")
    set(_pk_suite "${CMAKE_MATCH_1}")
    continue()
  endif()
  if(_pk_suite STREQUAL "" OR NOT _pk_line MATCHES "^  ([^ ]+)( +# GetParam\\(\\) = (.*))?$")
    continue()
  endif()
  set(_pk_name "${CMAKE_MATCH_1}")
  set(_pk_value "${CMAKE_MATCH_3}")
  if(_pk_name MATCHES "/([^/]+)$")
    set(_pk_param "${CMAKE_MATCH_1}")
    if(_pk_param MATCHES "^[0-9]+$")
      if(_pk_value STREQUAL "")
        set(_pk_value "${_pk_param}")
      endif()
      set(_pk_key "${_pk_suite}.*/${_pk_value}")
    elseif(_pk_suite MATCHES "^(.+)/[^/]+$")
      set(_pk_key "${CMAKE_MATCH_1}/*.*/${_pk_param}")
    else()
      set(_pk_key "${_pk_suite}.*/${_pk_param}")
    endif()
  else()
    set(_pk_key "${_pk_suite}.*")
  endif()
  # CTest reads every program's include in one scope: a group is its program's own, or a suite of the
  # same name in an earlier program would take this one's tests into a group of its own, added already.
  string(MD5 _pk_id "${_pk_target}|${_pk_key}")
  if(NOT DEFINED _pk_group_${_pk_id})
    list(APPEND _pk_keys "${_pk_id}")
    set(_pk_key_${_pk_id} "${_pk_key}")
    set(_pk_group_${_pk_id} "${_pk_suite}.${_pk_name}")
    set(_pk_count_${_pk_id} 1)
  else()
    string(APPEND _pk_group_${_pk_id} ":${_pk_suite}.${_pk_name}")
    math(EXPR _pk_count_${_pk_id} "${_pk_count_${_pk_id}} + 1")
  endif()
endforeach()

# A group may take a program's time plus a minute a test (a hang still ends in a bounded time).
foreach(_pk_id IN LISTS _pk_keys)
  math(EXPR _pk_group_timeout "${_pk_timeout} + 60 * ${_pk_count_${_pk_id}}")
  _pk_entry("${_pk_key_${_pk_id}}" "${_pk_group_${_pk_id}}" "${_pk_group_timeout}")
  unset(_pk_key_${_pk_id})
  unset(_pk_group_${_pk_id})
  unset(_pk_count_${_pk_id})
endforeach()
