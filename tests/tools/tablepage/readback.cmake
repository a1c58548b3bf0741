# Two jobs of a table-style scheme on one devices file: the first programs fresh devices (its
# tables cannot be read yet, the factory marks stand), the second powers the same devices up again
# and takes the bad blocks from the tables the first wrote. -DPROGSIM=path -DDIR=folder -DNAME=case
# -DFIRST="run arguments" -DMATCH1=regex -DSECOND="run arguments" -DMATCH2=regex (both on the event
# log and the result table) -DDEBUG2=regex (on the second job's debug console)
cmake_policy(VERSION 3.16)
set(dev ${DIR}/${NAME}.dev)
file(REMOVE ${dev})
execute_process(COMMAND ${PROGSIM} ${FIRST} --devices ${dev} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}" MATCHES "${MATCH1}")
  message(FATAL_ERROR "first job: exit status ${rc}, expected 0 and '${MATCH1}'\n${out}${err}")
endif()
execute_process(COMMAND ${PROGSIM} ${SECOND} --devices ${dev} --debug RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT "${out}" MATCHES "${MATCH2}" OR NOT "${err}" MATCHES "${DEBUG2}")
  message(FATAL_ERROR "second job: exit status ${rc}, expected 0, '${MATCH2}' and '${DEBUG2}'\n${out}${err}")
endif()
if("${out}${err}" MATCHES "Sanitizer|runtime error:")
  message(FATAL_ERROR "sanitizer report:\n${out}${err}")
endif()
