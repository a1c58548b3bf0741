# Scheme 232's re-mark page on the device: the job, then a dump of the highest block of socket 2:
# page 0 holds "REMARKED BLOCK", FF up to the indicator 34 12 at byte 0x200, FF after it, and the
# block's other pages are FF. -DPROGSIM=path -DDIR=folder -DRUN="scheme and image arguments"
set(dev ${DIR}/remark.dev)
set(raw ${DIR}/remark.raw)
file(REMOVE ${dev} ${raw})
execute_process(COMMAND ${PROGSIM} run ${RUN} --devices ${dev} power-up erase program verify power-down
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "run: exit status ${rc}\n${out}${err}")
endif()
execute_process(COMMAND ${PROGSIM} dump --devices ${dev} --socket 2 --out ${raw} --blocks 4095-4095 RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dump: exit status ${rc}\n${err}")
endif()
file(READ ${raw} dump HEX)
string(HEX "REMARKED BLOCK" text)
string(LENGTH "${text}" n)
string(SUBSTRING "${dump}" 0 ${n} head)
math(EXPR gap "2 * 0x200 - ${n}")
string(SUBSTRING "${dump}" ${n} ${gap} before)
string(SUBSTRING "${dump}" 1024 4 indicator)
string(SUBSTRING "${dump}" 1028 -1 rest)
string(REGEX REPLACE "f" "" before_not_ff "${before}")
string(REGEX REPLACE "f" "" rest_not_ff "${rest}")
if(NOT head STREQUAL text OR NOT before_not_ff STREQUAL "" OR NOT indicator STREQUAL "3412" OR NOT rest_not_ff STREQUAL "")
  message(FATAL_ERROR "re-mark block: ${head} ... ${indicator}")
endif()
