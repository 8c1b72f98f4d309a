# SPDX-License-Identifier: BSD-3-Clause
# Writes fwconfig's manual page (plain and gzipped) and bash completion with
# the tool's hidden --generate option.
#
# The page is dated by the Debian changelog's newest entry, not by the day
# of the build, so that a rebuild gives the same page.
#
#   cmake -DFWCONFIG=TOOL -DEMULATOR="CMD ..." -DMAN=FILE -DCOMPLETION=FILE
#         -DCHANGELOG=FILE -P generate.cmake
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")

# The first trailer line: " -- Name <address>  Thu, 31 Dec 2026 12:00:00 +0000".
file(STRINGS ${CHANGELOG} trailer REGEX "^ -- .*>  " LIMIT_COUNT 1)
if(NOT trailer MATCHES ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "${CHANGELOG}: no date in the newest entry's trailer line")
endif()
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
if(month LESS 0)
  message(FATAL_ERROR "${CHANGELOG}: '${CMAKE_MATCH_2}' is not a month")
endif()
math(EXPR month "${month} + 1")
set(day ${CMAKE_MATCH_1})
string(LENGTH "${month}" month_digits)
string(LENGTH "${day}" day_digits)
if(month_digits EQUAL 1)
  set(month 0${month})
endif()
if(day_digits EQUAL 1)
  set(day 0${day})
endif()
set(date ${CMAKE_MATCH_3}-${month}-${day})

foreach(what man bash)
  if(what STREQUAL man)
    set(out ${MAN})
    set(arguments man ${date})
  else()
    set(out ${COMPLETION})
    set(arguments bash)
  endif()
  execute_process(COMMAND ${emulator} ${FWCONFIG} --generate ${arguments}
                  OUTPUT_FILE ${out}.tmp RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${out}.tmp)
    message(FATAL_ERROR "fwconfig --generate ${what}: ${status}")
  endif()
  file(RENAME ${out}.tmp ${out})
endforeach()

# Without a name or time stamp, so that rebuilt packages are identical.
execute_process(COMMAND gzip -9 -n -c ${MAN} OUTPUT_FILE ${MAN}.gz.tmp
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${MAN}.gz.tmp)
  message(FATAL_ERROR "gzip ${MAN}: ${status}")
endif()
file(RENAME ${MAN}.gz.tmp ${MAN}.gz)
