# A read job on devices that a program and verify just passed on: -DPROGSIM=path -DDIR=folder
# -DRUN="progsim run arguments of both runs" [-DBAD="factory bad blocks of the new devices"]. The
# first run (power-up, erase, program, verify, power-down) passes on every socket; the second
# (power-up, read, power-down), with the same settings, image and fill, passes on every socket
# too and leaves the devices file as it was, byte for byte.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(devices ${DIR}/sockets.dev)
set(pass "Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")

function(progsim_run jobs match)
  execute_process(COMMAND ${PROGSIM} run ${RUN} --devices ${devices} ${ARGN} ${jobs}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT "${out}${err}" MATCHES "${match}" OR "${out}${err}" MATCHES "Sanitizer|runtime error:")
    message(FATAL_ERROR "${jobs}: exit status ${rc}, expected 0 and '${match}':\n${out}${err}")
  endif()
endfunction()

progsim_run("power-up;erase;program;verify;power-down" "program: done.*verify: done.*${pass}" ${BAD})
file(SHA256 ${devices} programmed)
progsim_run("power-up;read;power-down" "read: done.*${pass}")
file(SHA256 ${devices} read)
if(NOT read STREQUAL programmed)
  message(FATAL_ERROR "the read job changed the devices file")
endif()
file(REMOVE_RECURSE ${DIR})
