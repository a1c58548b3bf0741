# A road test of one scheme with its devices checked from outside: the job (power-up, erase,
# program, verify, power-down) through progsim on four sockets, run TWICE on the same devices file
# when asked, then each socket named by SKT1..SKT4 dumped (its image blocks, and the blocks TOP)
# and checked by the road checker with that socket's arguments.
#   -DPROGSIM=path -DCHECK=path -DDIR=folder -DRUN="progsim run arguments" [-DBLOCKS=image blocks]
#   [-DTOP=A-B] [-DTWICE=1] [-DEXIT=n] [-DMATCH=regex] [-DSKT1="checker arguments"] ...
if(NOT BLOCKS)
  set(BLOCKS 32)
endif()
if(NOT DEFINED EXIT OR EXIT STREQUAL "")
  set(EXIT 0)
endif()
if(NOT MATCH)
  set(MATCH "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")
endif()
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(image ${DIR}/image.bin)
set(devices ${DIR}/sockets.dev)
execute_process(COMMAND ${CHECK} image ${image} ${BLOCKS} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "image: exit status ${rc}")
endif()

set(runs 1)
if(TWICE)
  set(runs 2)
endif()
foreach(run RANGE 1 ${runs})
  execute_process(COMMAND ${PROGSIM} run --image ${image} --devices ${devices} ${RUN}
                          power-up erase program verify power-down
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL EXIT OR NOT "${out}${err}" MATCHES "${MATCH}")
    message(FATAL_ERROR "run ${run}: exit status ${rc}, expected ${EXIT} and '${MATCH}':\n${out}${err}")
  endif()
endforeach()

math(EXPR last "${BLOCKS} - 1")
foreach(socket 1 2 3 4)
  if(NOT SKT${socket})
    continue()
  endif()
  set(dumps)
  foreach(range "0-${last}" ${TOP})
    string(REGEX REPLACE "-.*" "" first "${range}")
    set(raw ${DIR}/skt${socket}_${first}.raw)
    execute_process(COMMAND ${PROGSIM} dump --devices ${devices} --socket ${socket} --out ${raw} --blocks ${range}
                    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dump Skt${socket} ${range}: exit status ${rc}\n${err}")
    endif()
    list(APPEND dumps --dump ${raw}:${first})
  endforeach()
  execute_process(COMMAND ${CHECK} check --image ${image} ${dumps} ${SKT${socket}}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Skt${socket}: ${out}${err}")
  endif()
endforeach()
