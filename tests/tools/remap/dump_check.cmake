# A run through progsim on new devices (and, with SECOND, a second run on the same devices), then
# the dump of blocks BLOCKS of socket SOCKET compared byte for byte where EXPECT says:
# "OFFSET:HEX" items, OFFSET counted from the first dumped block's first byte (2,112 bytes a page).
# -DPROGSIM=path -DDIR=folder -DNAME=case -DRUN=args -DMATCH=regex [-DSECOND=args -DSECOND_MATCH=regex]
# -DSOCKET=1..4 -DBLOCKS=A-B -DEXPECT=items [-DIMAGE_TEXT=text: the image file of both runs]
set(dev ${DIR}/${NAME}.dev)
set(raw ${DIR}/${NAME}.raw)
file(REMOVE ${dev} ${raw})
if(IMAGE_TEXT)
  set(image ${DIR}/${NAME}.bin)
  file(WRITE ${image} "${IMAGE_TEXT}")
  list(APPEND RUN --image ${image})
  if(SECOND)
    list(APPEND SECOND --image ${image})
  endif()
endif()

function(run_checked args match)
  execute_process(COMMAND ${PROGSIM} ${args} --devices ${dev} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "${match}")
    message(FATAL_ERROR "progsim ${args}: exit status ${rc}, output not matching '${match}':\n${out}${err}")
  endif()
endfunction()

run_checked("${RUN}" "${MATCH}")
if(SECOND)
  run_checked("${SECOND}" "${SECOND_MATCH}")
endif()

execute_process(COMMAND ${PROGSIM} dump --devices ${dev} --socket ${SOCKET} --out ${raw} --blocks ${BLOCKS}
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dump: exit status ${rc}\n${err}")
endif()
file(READ ${raw} dump HEX)
foreach(item ${EXPECT})
  string(REPLACE ":" ";" parts "${item}")
  list(GET parts 0 offset)
  list(GET parts 1 want)
  string(TOLOWER "${want}" want)
  string(LENGTH "${want}" digits)
  math(EXPR at "2 * ${offset}")
  string(SUBSTRING "${dump}" ${at} ${digits} got)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "Skt${SOCKET} blocks ${BLOCKS} at byte ${offset}: ${got}, expected ${want}")
  endif()
endforeach()
file(REMOVE ${dev} ${raw})
