# pk_search_definition(<module> <template>): builds Packages/<module>.sqm, the module's search
# definition, from a readable template. The template is the INI text itself, except that a line
# "SQL=@<file>" names a file (beside the template) whose statement is written as the SQL, SQL1,
# SQL2, ... keys in upper-case hexadecimal, as the search definition format keeps it.
set(PK_SQM_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/SearchDefinition.cmake CACHE INTERNAL "")

function(pk_search_definition module template)
  get_filename_component(tpl ${template} ABSOLUTE)
  get_filename_component(dir ${tpl} DIRECTORY)
  file(STRINGS ${tpl} lines REGEX "^SQL=@")
  set(deps ${tpl})
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^SQL=@" "" f "${line}")
    list(APPEND deps ${dir}/${f})
  endforeach()
  set(out ${PK_DIST_DIR}/Packages/${module}.sqm)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DSQM_TEMPLATE=${tpl} -DSQM_OUTPUT=${out} -P ${PK_SQM_SCRIPT}
    DEPENDS ${deps} ${PK_SQM_SCRIPT}
    COMMENT "Search definition ${module}.sqm")
  add_custom_target(${module}_sqm ALL DEPENDS ${out})
  add_dependencies(${module} ${module}_sqm)
endfunction()

# Script mode: write SQM_OUTPUT from SQM_TEMPLATE.
if(CMAKE_SCRIPT_MODE_FILE AND SQM_TEMPLATE)
  get_filename_component(dir ${SQM_TEMPLATE} DIRECTORY)
  # (the template holds no ";": CMake would take it for a list separator)
  file(STRINGS ${SQM_TEMPLATE} lines ENCODING UTF-8)
  set(text "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^SQL=@(.+)$")
      file(READ ${dir}/${CMAKE_MATCH_1} hex HEX)
      string(TOUPPER "${hex}" hex)
      # The statement without its trailing line breaks.
      while(hex MATCHES "(0A|0D)$")
        string(REGEX REPLACE "(0A|0D)$" "" hex "${hex}")
      endwhile()
      # Pieces of 1,000 bytes: a value read back is at most 2,047 characters.
      string(LENGTH "${hex}" len)
      set(pos 0)
      set(piece 0)
      while(pos LESS len)
        string(SUBSTRING "${hex}" ${pos} 2000 part)
        if(piece EQUAL 0)
          string(APPEND text "SQL=${part}\n")
        else()
          string(APPEND text "SQL${piece}=${part}\n")
        endif()
        math(EXPR pos "${pos} + 2000")
        math(EXPR piece "${piece} + 1")
      endwhile()
    else()
      string(APPEND text "${line}\n")
    endif()
  endforeach()
  file(WRITE ${SQM_OUTPUT} "${text}")
endif()
