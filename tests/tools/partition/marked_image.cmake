# A data file with 00h at spare byte 0 of block 1 page 0, and the rest erased, is refused by the
# program job's mark check (error 553). The file is the dump of a new device whose block 1 is a
# factory bad block. -DPROGSIM=path -DDIR=folder -DRUN="run arguments" -DMATCH=regex
cmake_policy(VERSION 3.16)
set(dev ${DIR}/marked.dev)
set(img ${DIR}/marked.bin)
file(REMOVE ${dev} ${img})
execute_process(COMMAND ${PROGSIM} run --scheme 1 --sockets 1 --bad 1:1 --devices ${dev} power-up
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "marked device: exit status ${rc}\n${out}${err}")
endif()
execute_process(COMMAND ${PROGSIM} dump --devices ${dev} --socket 1 --out ${img} --blocks 0-1 RESULT_VARIABLE rc
                ERROR_VARIABLE err)
file(READ ${img} mark OFFSET 137216 LIMIT 2 HEX)  # block 1, page 0, spare bytes 0 and 1
if(NOT rc EQUAL 0 OR NOT mark STREQUAL "00ff")
  message(FATAL_ERROR "dump: exit status ${rc}, block 1 page 0 spare '${mark}'\n${err}")
endif()
execute_process(COMMAND ${PROGSIM} ${RUN} --image ${img} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 3 OR NOT "${out}${err}" MATCHES "${MATCH}" OR "${out}${err}" MATCHES "Sanitizer|runtime error:")
  message(FATAL_ERROR "run: exit status ${rc}, expected 3 and '${MATCH}':\n${out}${err}")
endif()
