# What a run tells of what it did not do, on devices files of its own:
#   -DPROGSIM=path -DDIR=folder -DQMP=the partition schemes' settings file -DCASE=settings|window
# settings: a setting read as a number that holds other text ends the run with exit 2 and leaves
#   the devices file as it was, whether the setting is read before any job or in the middle of one.
# window: scheme 184 on a 90-block image names its table blocks 4094-4095 as beyond the job's
#   window (and they stay erased); with --fill device it names nothing and writes both tables.
cmake_policy(VERSION 3.16)
set(base ${DIR}/run_checks_${CASE})
file(REMOVE ${base}.dev ${base}-fill.dev ${base}.raw ${base}-blank.dev ${base}.bin)

# run(exit match nomatch args...): progsim with args, its exit status and output checked.
function(run exit match nomatch)
  execute_process(COMMAND ${PROGSIM} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(all "${out}${err}")
  if(NOT rc EQUAL exit OR (match AND NOT all MATCHES "${match}") OR (nomatch AND all MATCHES "${nomatch}"))
    message(FATAL_ERROR "progsim ${ARGN}: exit status ${rc}, expected ${exit}, '${match}' and not '${nomatch}':\n${all}")
  endif()
  if(all MATCHES "Sanitizer|runtime error:")
    message(FATAL_ERROR "sanitizer report:\n${all}")
  endif()
endfunction()

# `count` bytes at byte `at` of the dump of socket 1's blocks `blocks`, in hex.
function(dumped blocks at count var)
  execute_process(COMMAND ${PROGSIM} dump --devices ${dev} --socket 1 --out ${base}.raw --blocks ${blocks}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "dump of ${dev}: exit status ${rc}\n${err}")
  endif()
  file(READ ${base}.raw hex OFFSET ${at} LIMIT ${count} HEX)
  set(${var} "${hex}" PARENT_SCOPE)
endfunction()

set(job power-up erase program verify power-down)
if(CASE STREQUAL "settings")
  set(dev ${base}.dev)
  run(0 "program: done" "" run --scheme 26 --settings ${QMP} --devices ${dev} ${job})
  file(SHA256 ${dev} before)
  # Read when the scheme is built, before any job.
  run(2 "setting 'QMP Partition 1 Start' is read as a number: 'abc' is not one; devices file .* left as it was" ""
      run --scheme 26 --settings ${QMP} --set "QMP Partition 1 Start=abc" --devices ${dev} ${job})
  # Read by the first program job, after the erase job has erased the devices.
  run(2 "erase: done.*setting 'Fill bad block with zero' is read as a number: 'yes' is not one" "program: done"
      run --scheme 1 --set "Fill bad block with zero=yes" --devices ${dev} ${job})
  file(SHA256 ${dev} after)
  if(NOT before STREQUAL after)
    message(FATAL_ERROR "${dev} was changed by a run that ended on a setting")
  endif()
elseif(CASE STREQUAL "window")
  # The image: 90 blocks of erased pages, as the dump of new devices has them.
  set(dev ${base}-blank.dev)
  run(0 "" "" run --scheme 1 --devices ${dev} power-up power-down)
  execute_process(COMMAND ${PROGSIM} dump --devices ${dev} --socket 1 --out ${base}.bin --blocks 0-89 RESULT_VARIABLE rc)
  file(SIZE ${base}.bin size)
  if(NOT rc EQUAL 0 OR NOT size EQUAL 12165120)
    message(FATAL_ERROR "image of ${size} bytes (dump exit status ${rc})")
  endif()
  set(left "blocks 4094-4095 that the scheme selected lie beyond the job's window \\(blocks 0-89\\) and were not")
  set(hint "; --fill device takes the window to the device's end")
  set(dev ${base}.dev)
  run(0 "program: done\nprogram: ${left} programmed${hint}\nverify: done\nverify: ${left} verified${hint}\n" ""
      run --scheme 184 --settings ${QMP} --image ${base}.bin --devices ${dev} ${job})
  dumped(4094-4095 0 270336 tables)
  string(REGEX REPLACE "f" "" not_ff "${tables}")
  if(NOT not_ff STREQUAL "")
    message(FATAL_ERROR "blocks 4094-4095 were written without --fill device")
  endif()
  set(dev ${base}-fill.dev)
  run(0 "program: done.*verify: done" "beyond the job's window"
      run --scheme 184 --settings ${QMP} --image ${base}.bin --fill device --devices ${dev} ${job})
  # The mirror's signature in page 0 of block 4094, the main table's in block 4095, after the
  # 512 bytes of the bad-block bitmap.
  dumped(4094-4094 512 4 mirror)
  dumped(4095-4095 512 4 main)
  if(NOT mirror STREQUAL "31746242" OR NOT main STREQUAL "42627430")
    message(FATAL_ERROR "tables with --fill device: mirror ${mirror}, main ${main}")
  endif()
else()
  message(FATAL_ERROR "CASE=${CASE}")
endif()
