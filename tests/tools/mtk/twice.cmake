# A job, then a second one on the same devices: -DPROGSIM=path -DDEV=file -DFIRST="arg|arg|.."
# -DSECOND="arg|.." -DMATCH=regex (the second run's output).
string(REPLACE "|" ";" FIRST "${FIRST}")
string(REPLACE "|" ";" SECOND "${SECOND}")
file(REMOVE ${DEV})
execute_process(COMMAND ${PROGSIM} run --devices ${DEV} ${FIRST} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "first run: exit status ${rc}\n${out}${err}")
endif()
execute_process(COMMAND ${PROGSIM} run --devices ${DEV} ${SECOND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}${err}" MATCHES "${MATCH}")
  message(FATAL_ERROR "second run: exit status ${rc}\n${out}${err}")
endif()
