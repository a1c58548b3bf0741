# A road test of one scheme with its devices checked from outside: the job (power-up, erase,
# program, verify, power-down) through progsim on four sockets, then, when READBACK is given, a
# second job on the same devices file (power-up, verify, power-down) that reads the scheme's pages
# back; then each socket named by SKT1..SKT4 dumped (the blocks of DUMPS) and checked by the road
# checker with that socket's arguments.
#   -DPROGSIM=path -DCHECK=path -DDIR=folder -DSCHEME=id -DRUN="progsim run arguments"
#   [-DIMAGE=random|250] [-DDUMPS="A-B;C-D"] [-DREADBACK=1] [-DEXIT=n] [-DMATCH=regex]
#   [-DSKT1="checker arguments"] ...
if(NOT DEFINED EXIT OR EXIT STREQUAL "")
  set(EXIT 0)
endif()
if(NOT MATCH)
  set(MATCH "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")
endif()
if(NOT DUMPS)
  set(DUMPS "0-40;4010-4095")
endif()
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(image ${DIR}/image.bin)
set(devices ${DIR}/sockets.dev)
if(IMAGE STREQUAL "250")
  execute_process(COMMAND ${CHECK} image250 ${image} RESULT_VARIABLE rc)
else()
  execute_process(COMMAND ${CHECK} image ${image} 32 RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "image: exit status ${rc}")
endif()

function(progsim_run jobs exit match)
  execute_process(COMMAND ${PROGSIM} run --image ${image} --devices ${devices} --scheme ${SCHEME} ${RUN} ${jobs}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL exit OR NOT "${out}${err}" MATCHES "${match}" OR "${out}${err}" MATCHES "Sanitizer|runtime error:")
    message(FATAL_ERROR "${jobs}: exit status ${rc}, expected ${exit} and '${match}':\n${out}${err}")
  endif()
endfunction()
progsim_run("power-up;erase;program;verify;power-down" ${EXIT} "${MATCH}")
if(READBACK)
  string(REPLACE "program: done.*" "" readback_match "${MATCH}")
  progsim_run("power-up;verify;power-down" ${EXIT} "${readback_match}")
endif()

foreach(socket 1 2 3 4)
  if(NOT SKT${socket})
    continue()
  endif()
  set(dumps)
  foreach(range ${DUMPS})
    string(REGEX REPLACE "-.*" "" first "${range}")
    set(raw ${DIR}/skt${socket}_${first}.raw)
    execute_process(COMMAND ${PROGSIM} dump --devices ${devices} --socket ${socket} --out ${raw} --blocks ${range}
                    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dump Skt${socket} ${range}: exit status ${rc}\n${err}")
    endif()
    list(APPEND dumps --dump ${raw}:${first})
  endforeach()
  execute_process(COMMAND ${CHECK} check ${SCHEME} --image ${image} ${dumps} ${SKT${socket}}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Skt${socket}: ${out}${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${DIR})
