# The partition schemes through progsim: power-up, erase, blank check, program, verify and
# power-down on four sockets with factory bad blocks inside the partitions and at their ends. One
# socket (Skt3) holds one bad block more than a partition's reserve: it fails with its scheme's
# line, the other sockets pass. The settings files beside this one hold the tables.
set(part_dir ${CMAKE_CURRENT_SOURCE_DIR}/partition)
set(part_job power-up erase blank-check program verify power-down)
set(part_bad --bad 1:3 --bad 2:9 --bad 3:12,13,14 --bad 4:19,20)
set(part_result "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL.*Skt4 +pass")

# road_<name>: scheme `scheme` with the settings file and the bad blocks `bad` (a list), `line`
# (a regex) posted before the job ends.
function(partition_road name scheme settings bad line)
  progsim_case(road_${name} 1 "${line}.*${part_result}"
               ARGS run --scheme ${scheme} --settings ${part_dir}/${settings} ${bad} ${ARGN} ${part_job})
endfunction()

set(skt "Not enough blocks in partition 1 on SKT 3 \n")
set(dut "Not enough blocks in partition 1 on DUT3 \n")
foreach(scheme 26 217 219 231 259)
  partition_road(${scheme} ${scheme} qmp.settings "${part_bad}" "${skt}")
endforeach()
partition_road(261 261 qmp.settings "${part_bad}" "${skt}")
# 261's block 0 page 0 carries its code from spare byte 0 on, where this part's factory mark sits:
# with these bad blocks the code byte there is 00h on Skt1 (and Skt2, Skt3). The image's mark
# check reads the data file's page, the rescan at power-down and a later power-up know the page
# as the scheme's own: the job and a second run on the devices pass. A data file with a mark in
# another page is still refused.
progsim_bytes(road_261_boot_page 1 0-0 "0:0:2048:00"
              MATCH "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass"
              ARGS run --scheme 261 --settings ${part_dir}/qmp.settings --bad 1:4,9 --bad 2:7,11 --bad 3:12,16
                   --bad 4:20 ${part_job}
              SECOND run --scheme 261 --settings ${part_dir}/qmp.settings power-up verify power-down
              SECOND_MATCH "verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")
add_test(NAME progsim_road_261_marked_image
         COMMAND ${CMAKE_COMMAND} -DPROGSIM=$<TARGET_FILE:progsim> -DDIR=${CMAKE_CURRENT_BINARY_DIR}
                 "-DRUN=run;--scheme;261;--settings;${part_dir}/qmp.settings;--bad;1:4,9;${part_job}"
                 "-DMATCH=Datafile has invalid bad block mark: blk=1, page=0\n.*program: fatal error 553"
                 -P ${part_dir}/marked_image.cmake)
foreach(scheme 190 153 105 116 114 129)
  partition_road(${scheme} ${scheme} qmp.settings "${part_bad}" "${dut}")
endforeach()
partition_road(136 136 imp.settings "${part_bad}" "${dut}")
partition_road(257 257 qmp.settings "${part_bad}" "${dut}.*Skt P StartB EndB Size BB"
               --set "Internal ECC Starting Block #=20")
partition_road(221 221 brevik_v2.settings "${part_bad}" "Not enough blocks in partition 2 on DUT3 \n")
foreach(scheme 66 215 120)
  partition_road(${scheme} ${scheme} smp.settings "${part_bad}" "${dut}")
endforeach()
# 149 programs every block of partition 0: its bad blocks lie elsewhere.
partition_road(149 149 smp.settings "--bad;1:13;--bad;2:19;--bad;3:12,13,14;--bad;4:20,31" "${dut}")
# The view of scheme 86 counts physical block b as view block b XOR 4064: the same bad blocks in
# the view.
partition_road(86 86 qmp.settings "--bad;1:4067;--bad;2:4073;--bad;3:4076,4077,4078;--bad;4:4083,4084" "${dut}")
# Partition 1 of the v2.1 table has a reserve of 4.
set(v21_bad --bad 1:3 --bad 2:9 --bad 3:12,13,14,15,16 --bad 4:19,20)
foreach(scheme 115 266 182)
  partition_road(${scheme} ${scheme} v21.settings "${v21_bad}" "${dut}")
endforeach()
# 243: partitions 0 and 1 leave their bad blocks unprogrammed; partition 2 is skip-mapped.
partition_road(243 243 mbbs.settings "--bad;1:3;--bad;2:9;--bad;3:22,23,24;--bad;4:12,19,20"
               "Not enough blocks in partition 2 on SKT 3 \n")

# On-chip ECC expected from a first block on (259: partition 2's Start, block 10; 257: the
# setting): a read flip below it fails that socket's verify, above it the device corrects it. (A
# flip makes an erased page fail the blank check: the job has none.)
set(flip_job power-up erase program verify power-down)
set(part_pass "verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")
progsim_case(road_259_flip_below 1 "Skt1 +pass.*Skt2 +FAIL +0 +verify \\(op 5\\) at 0x00005000.*Skt3 +pass"
             ARGS run --scheme 259 --settings ${part_dir}/qmp.settings --fault 2:flip:5 ${flip_job})
progsim_case(road_259_flip_above 0 "${part_pass}"
             ARGS run --scheme 259 --settings ${part_dir}/qmp.settings --fault 2:flip:25 ${flip_job})
progsim_case(road_257_flip_below 1 "Skt1 +pass.*Skt2 +FAIL +0 +verify \\(op 5\\) at 0x0000F000.*Skt3 +pass"
             ARGS run --scheme 257 --settings ${part_dir}/qmp.settings --set "Internal ECC Starting Block #=20"
                  --fault 2:flip:15 ${flip_job})
progsim_case(road_257_flip_above 0 "${part_pass}"
             ARGS run --scheme 257 --settings ${part_dir}/qmp.settings --set "Internal ECC Starting Block #=20"
                  --fault 2:flip:25 ${flip_job})
# A program or erase fault on one socket fails that socket alone.
progsim_case(road_26_program_fault 1 "Skt1 +pass.*Skt2 +FAIL +0 +program \\(op 3\\).*Skt3 +pass.*Skt4 +pass"
             ARGS run --scheme 26 --settings ${part_dir}/qmp.settings --fault 2:program:5 ${part_job})
progsim_case(road_66_erase_fault 1 "Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL +0 +erase \\(op 2\\).*Skt4 +pass"
             ARGS run --scheme 66 --settings ${part_dir}/smp.settings --fault 3:erase:12 ${part_job})

# Scheme 219's page check on devices programmed before.
add_test(NAME progsim_road_219_page_check
         COMMAND ${CMAKE_COMMAND} -DPROGSIM=$<TARGET_FILE:progsim> -DDIR=${CMAKE_CURRENT_BINARY_DIR}
                 -DSETTINGS=${part_dir}/qmp.settings -P ${part_dir}/page_check.cmake)

# Dumps: every physical block of one socket from `first` on holds the image block the list names,
# reads erased (F) or is a bad block left alone (X).
function(partition_dump name socket first expect)
  add_test(NAME progsim_dump_${name}
           COMMAND ${CMAKE_COMMAND} -DPROGSIM=$<TARGET_FILE:progsim> -DDIR=${CMAKE_CURRENT_BINARY_DIR}
                   -DNAME=dump_${name} "-DRUN=run;${ARGN}" -DSOCKET=${socket} -DFIRST=${first} "-DEXPECT=${expect}"
                   -P ${part_dir}/dump_check.cmake)
endfunction()
set(qmp_run --scheme 26 --settings ${part_dir}/qmp.settings ${part_bad})
# Skt1, bad block 3: partition 1 skips it; the reserves and the blocks after the last image part
# stay erased.
set(skt1_qmp 0 1 2 X 3 4 5 6 7 F 10 11 12 13 14 15 16 17 F F 20 21 22 23 24 25 26 27 28 29 F F)
partition_dump(26_skt1 1 0 "${skt1_qmp}" ${qmp_run})
# Skt4, bad blocks 19 (partition 2's end) and 20 (partition 3's start).
partition_dump(26_skt4 4 0 "0;1;2;3;4;5;6;7;F;F;10;11;12;13;14;15;16;17;F;X;X;20;21;22;23;24;25;26;27;28;29;F"
               ${qmp_run})
# 86: the same in the view, on physical blocks 4064 up.
partition_dump(86_skt1 1 4064 "${skt1_qmp}" --scheme 86 --settings ${part_dir}/qmp.settings --bad 1:4067)
# 120: image block 0 on every block of partition 0 but its bad one.
partition_dump(120_skt1 1 0 "0;0;0;X;0;0;0;0;0;0;10;11;12;13;14;15;16;17;F;F;20;21;22;23;24;25;26;27;28;29;F;F"
               --scheme 120 --settings ${part_dir}/smp.settings --bad 1:3)
# 149: partition 0's reserve programmed.
partition_dump(149_skt1 1 0 "0;1;2;3;4;5;6;7;8;9;10;11;12;X;13;14;15;16;17;F;20;21;22;23;24;25;26;27;28;29;F;F"
               --scheme 149 --settings ${part_dir}/smp.settings --bad 1:13)
# 215: the pair 20, 21 lost whole in the special range 20 .. 25.
partition_dump(215_skt4 4 0 "0;1;2;3;4;5;6;7;F;F;10;11;12;13;14;15;16;17;F;X;X;F;20;21;22;23;24;25;26;27;28;29"
               --scheme 215 --settings ${part_dir}/smp.settings --bad 4:19,20)
# 115 and 182 with the image two blocks early; 182 leaves image block 5 off its bad block 3.
partition_dump(115_skt1 1 0 "2;3;4;X;5;6;7;F;F;F;12;13;14;15;16;17;F;F;F;F;22;23;24;25;26;27;F;F;F;F;F;F"
               --scheme 115 --settings ${part_dir}/v21.settings --bad 1:3)
partition_dump(182_skt1 1 0 "2;3;4;X;6;7;F;F;F;F;12;13;14;15;16;17;F;F;F;F;22;23;24;25;26;27;F;F;F;F;F;F"
               --scheme 182 --settings ${part_dir}/v21.settings --bad 1:3)
# 243: partition 0 in place, partition 1 in pairs (12 bad: 13 left erased), partition 2 skipped.
partition_dump(243_skt4 4 0 "0;1;2;3;4;5;6;7;F;F;10;11;X;F;14;15;16;17;F;X;X;20;21;22;23;24;25;26;27;28;29;F"
               --scheme 243 --settings ${part_dir}/mbbs.settings --bad 4:12,19,20)
