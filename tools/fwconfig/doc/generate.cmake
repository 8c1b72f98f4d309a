# SPDX-License-Identifier: BSD-3-Clause
# Writes fwconfig's manual page (plain and gzipped) and bash completion with
# the tool's hidden --generate option.
#
#   cmake -DFWCONFIG=TOOL -DEMULATOR="CMD ..." -DMAN=FILE -DCOMPLETION=FILE -P generate.cmake
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")

foreach(what man bash)
  if(what STREQUAL man)
    set(out ${MAN})
  else()
    set(out ${COMPLETION})
  endif()
  execute_process(COMMAND ${emulator} ${FWCONFIG} --generate ${what}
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
