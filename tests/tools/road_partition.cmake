# The partition schemes through progsim: power-up, erase, blank check, program, verify and
# power-down on four sockets with factory bad blocks inside the partitions and at their ends.
# Skt3 holds one bad block more than its second partition's reserve: it fails with its scheme's
# line, the other sockets pass. The settings files beside this one hold the tables.
set(part_dir ${CMAKE_CURRENT_SOURCE_DIR}/partition)
set(part_job power-up erase blank-check program verify power-down)
set(part_bad --bad 1:3 --bad 2:9 --bad 3:12,13,14 --bad 4:19,20)
set(part_result "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL.*Skt4 +pass")

# road_<name>: scheme `scheme` with the settings file, `line` (a regex) posted before the job ends;
# further arguments go to progsim run.
function(partition_road name scheme settings line)
  progsim_case(road_${name} 1 "${line}.*${part_result}"
               ARGS run --scheme ${scheme} --settings ${part_dir}/${settings} ${part_bad} ${ARGN} ${part_job})
endfunction()

partition_road(26 26 qmp.settings "Not enough blocks in partition 1 on SKT 3 \n")
partition_road(116 116 qmp.settings "Not enough blocks in partition 1 on DUT3 \n")
