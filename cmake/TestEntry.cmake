# Read by CTest before cmake/TestGroups.cmake and cmake/TestBatches.cmake: the one way they add an
# entry. An entry's name is its program's and its group's, "<program>:<group>"; a name that an entry
# of this run already has (of this program or of another) is refused: CTest would run one entry of the
# two, and the other's tests in none. The refused one becomes a failing entry named after it, so the
# run fails and says why. Input: _pk_exe, _pk_target, _pk_workdir, _pk_env, _pk_skip_code.

# _pk_entry(<group> <gtest filter> <time-out>)
macro(_pk_entry _pk_group _pk_entry_filter _pk_entry_timeout)
  set(_pk_entry_name "${_pk_target}:${_pk_group}")
  get_property(_pk_taken GLOBAL PROPERTY PK_CTEST_ENTRY_NAMES)
  list(FIND _pk_taken "${_pk_entry_name}" _pk_taken_at)
  if(_pk_taken_at GREATER -1)
    message(WARNING "Two test entries are named \"${_pk_entry_name}\": one of them would not run.")
    add_test("${_pk_entry_name} (NAME_TAKEN)" "${_pk_target}_ENTRY_NAME_TAKEN")
  else()
    set_property(GLOBAL APPEND PROPERTY PK_CTEST_ENTRY_NAMES "${_pk_entry_name}")
    add_test("${_pk_entry_name}" "${_pk_exe}" "--gtest_filter=${_pk_entry_filter}")
    set_tests_properties("${_pk_entry_name}" PROPERTIES WORKING_DIRECTORY "${_pk_workdir}" ENVIRONMENT "${_pk_env}"
                         TIMEOUT "${_pk_entry_timeout}" SKIP_RETURN_CODE "${_pk_skip_code}")
  endif()
endmacro()
