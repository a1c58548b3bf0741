# A partition scheme's job through progsim, then the dump of one socket checked block by block: an
# image of 32 blocks whose block b holds the character '0' + b in every main byte (FFh in the
# spare bytes), programmed with the scheme; each physical block from FIRST on must hold the image
# block the EXPECT list names, read erased ("F") or be a bad block left alone ("X").
# -DPROGSIM=path -DDIR=folder -DNAME=case -DRUN="run arguments" -DSOCKET=n -DFIRST=block
# -DEXPECT="0;1;X;F;..."
cmake_policy(VERSION 3.16)
set(img ${DIR}/${NAME}.bin)
set(dev ${DIR}/${NAME}.dev)
set(raw ${DIR}/${NAME}.raw)
file(REMOVE ${dev} ${raw})

string(ASCII 255 ff)
string(REPEAT "${ff}" 64 spare)
set(image "")
foreach(b RANGE 31)
  math(EXPR code "48 + ${b}")
  string(ASCII ${code} c)
  string(REPEAT "${c}" 2048 main)
  string(REPEAT "${main}${spare}" 64 block)
  string(APPEND image "${block}")
endforeach()
file(WRITE ${img} "${image}")

execute_process(COMMAND ${PROGSIM} ${RUN} --image ${img} --devices ${dev} power-up erase program verify power-down
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 AND NOT rc EQUAL 1)
  message(FATAL_ERROR "run: exit status ${rc}\n${out}${err}")
endif()
list(LENGTH EXPECT n)
math(EXPR last "${FIRST} + ${n} - 1")
execute_process(COMMAND ${PROGSIM} dump --devices ${dev} --socket ${SOCKET} --out ${raw} --blocks ${FIRST}-${last}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dump: exit status ${rc}\n${err}")
endif()

set(block_bytes 135168)
string(REPEAT "ff" ${block_bytes} erased)
math(EXPR count "${n} - 1")
foreach(i RANGE ${count})
  list(GET EXPECT ${i} want)
  math(EXPR phys "${FIRST} + ${i}")
  if(want STREQUAL "X")
    continue()
  endif()
  math(EXPR at "${i} * ${block_bytes}")
  file(READ ${raw} got OFFSET ${at} LIMIT ${block_bytes} HEX)
  if(want STREQUAL "F")
    set(expected "${erased}")
  else()
    math(EXPR from "${want} * ${block_bytes}")
    file(READ ${img} expected OFFSET ${from} LIMIT ${block_bytes} HEX)
  endif()
  if(NOT got STREQUAL expected)
    string(SUBSTRING "${got}" 0 16 head)
    message(FATAL_ERROR "${NAME}: Skt${SOCKET} block ${phys} begins ${head}, expected ${want}\n${out}")
  endif()
endforeach()
