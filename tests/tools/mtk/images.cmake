# The road tests' images: -DGEN=mtk_image -DDIR=folder.
foreach(kind ftl vrb4 vrb4gap vrb5 im)
  execute_process(COMMAND ${GEN} ${kind} ${DIR}/${kind}.img RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mtk_image ${kind}: exit status ${rc}")
  endif()
endforeach()
