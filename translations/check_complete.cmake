# ctest translations_complete: refreshes a copy of the .ts from the sources as
# update_translations would, and fails when that copy holds a text without a
# finished translation (a text added to the sources but not translated), or
# when lupdate warns (a tr() it cannot place in a context).
# Arguments: LUPDATE, LUPDATE_ARGS, SOURCES (folders), TS, WORK (scratch folder).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(copy ${WORK}/refreshed.ts)
file(COPY_FILE ${TS} ${copy})
execute_process(COMMAND ${LUPDATE} ${LUPDATE_ARGS} ${SOURCES} -ts ${copy}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${rc}):\n${out}${err}")
endif()
if(err MATCHES "[Ww]arning" OR out MATCHES "[Ww]arning")
  message(FATAL_ERROR "lupdate warned:\n${out}${err}")
endif()

# One message is a <source> line (or lines) followed by its <translation>.
file(STRINGS ${copy} lines ENCODING UTF-8)
set(context "")
set(source "")
set(missing "")
foreach(line IN LISTS lines)
  if(line MATCHES "<name>(.*)</name>")
    set(context "${CMAKE_MATCH_1}")
  elseif(line MATCHES "<source>")
    set(source "${line}")
  elseif(line MATCHES "<translation")
    if(line MATCHES "type=\"unfinished\"" OR line MATCHES "<translation></translation>|<translation/>")
      string(STRIP "${source}" source)
      string(APPEND missing "  ${context}: ${source}\n")
    endif()
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "texts without an English translation (add them to ${TS}, "
                      "e.g. with the update_translations target and Qt Linguist):\n${missing}")
endif()
message(STATUS "every text of the sources and forms has its English translation")
