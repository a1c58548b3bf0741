# A 1,000-byte image through progsim: it programs and verifies padded with FF to its block, and the
# dump of block 0 shows its bytes, then FF to the block's end. -DPROGSIM=path -DDIR=folder
set(img ${DIR}/short.bin)
set(dev ${DIR}/short.dev)
set(raw ${DIR}/short.raw)
file(REMOVE ${dev} ${raw})
string(REPEAT "0123456789" 100 text)
file(WRITE ${img} "${text}")
execute_process(COMMAND ${PROGSIM} run --scheme 1 --image ${img} --devices ${dev} power-up erase program verify power-down
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "image: 1000 bytes, padded with FF to 1 block\n.*program: done.*verify: done"
   OR "${out}${err}" MATCHES "Sanitizer|runtime error:")
  message(FATAL_ERROR "run: exit status ${rc}\n${out}${err}")
endif()
execute_process(COMMAND ${PROGSIM} dump --devices ${dev} --socket 1 --out ${raw} --blocks 0-0 RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dump: exit status ${rc}\n${err}")
endif()
file(READ ${raw} dump HEX)
file(READ ${img} want HEX)
string(LENGTH "${dump}" n)
if(NOT n EQUAL 270336)  # one block of 64 pages of 2,112 bytes
  message(FATAL_ERROR "dump of ${n} hex digits")
endif()
string(SUBSTRING "${dump}" 0 2000 head)
string(SUBSTRING "${dump}" 2000 -1 rest)
string(REGEX REPLACE "f" "" not_ff "${rest}")
if(NOT head STREQUAL want OR NOT not_ff STREQUAL "")
  message(FATAL_ERROR "block 0 is not the image then FF")
endif()
