# The EFS schemes (9, 56, 43), the pair-skip table scheme (183) and the three-drive file-system
# scheme (118) through progsim: power-up, erase, blank check, program, verify and power-down on
# four sockets with factory bad blocks; dumped devices checked block by block against the image
# and byte by byte against the on-device formats; a program and an erase fault each fail one
# socket.
set(efs_dir ${CMAKE_CURRENT_SOURCE_DIR}/efs)
set(efs_job power-up erase blank-check program verify power-down)
set(efs_pass "Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")

# Code partition 0..11, gap 12..15, FS partition from device block 20. Skt3's device FS start
# block is bad: 9 fails that socket, 56 and 43 start its FS partition one block later.
set(efs_bad --bad 1:3 --bad 2:25 --bad 3:20 --bad 4:10,11)
set(efs_run --settings ${efs_dir}/efs.settings ${efs_bad})
progsim_case(road_9 1 "Device FS Start block is bad on DUT 3\\..*program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL +[0-9]+ +read \\(op 6\\).*Skt4 +pass"
             ARGS run --scheme 9 ${efs_run} ${efs_job})
foreach(scheme 56 43)
  progsim_case(road_${scheme} 0 "program: done.*verify: done.*${efs_pass}" ARGS run --scheme ${scheme} ${efs_run} ${efs_job})
endforeach()
# The FS partition moved up by 80 blocks fills the device to its last block: Skt2's bad block in
# it leaves the partition's last block without a place, and that socket fails.
progsim_case(road_9_fs_past_end 1 "Not enough blocks for the FS partition on DUT2.*Skt1 +pass.*Skt2 +FAIL.*Skt3 +pass.*Skt4 +pass"
             ARGS run --scheme 9 --settings ${efs_dir}/efs.settings --set "EFS: Device Start block=96" --bad 2:500
                  ${efs_job})
progsim_case(road_43_erase_fault 1 "Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL +[0-9]+ +erase \\(op 2\\).*Skt4 +pass"
             ARGS run --scheme 43 --settings ${efs_dir}/efs.settings --fault 3:erase:5 ${efs_job})

# Dumps (each physical block from 0 holds the image block named, reads erased F or is a bad block
# X): the gap stays erased, the FS partition starts at device block 20, past its bad start on Skt3.
function(efs_dump name socket first expect)
  add_test(NAME progsim_dump_${name}
           COMMAND ${CMAKE_COMMAND} -DPROGSIM=$<TARGET_FILE:progsim> -DDIR=${CMAKE_CURRENT_BINARY_DIR}
                   -DNAME=dump_${name} "-DRUN=run;${ARGN}" -DSOCKET=${socket} -DFIRST=${first} "-DEXPECT=${expect}"
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/partition/dump_check.cmake)
endfunction()
set(efs_fs "16;17;18;19;20;21;22;23;24;25;26;27;28;29;30;31")
efs_dump(9_skt1 1 0 "0;1;2;X;3;4;5;6;7;8;9;10;11;F;F;F;F;F;F;F;${efs_fs};F;F" --scheme 9 ${efs_run})
efs_dump(43_skt3 3 0 "0;1;2;3;4;5;6;7;8;9;10;11;F;F;F;F;F;F;F;F;X;${efs_fs};F" --scheme 43 ${efs_run})
efs_dump(56_skt4 4 0 "0;1;2;3;4;5;6;7;8;9;X;X;10;11;F;F;F;F;F;F;${efs_fs};F" --scheme 56 ${efs_run})
# 118: drive 0 on Skt1 passes its bad block 5 (block 0 holds the system block).
efs_dump(118_skt1 1 1 "1;2;3;4;X;5;6;7;8;9;F;F" --scheme 118 --settings ${efs_dir}/kelvar.settings --bad 1:5)

# A scheme's road on fresh devices, then power-up and verify again on the devices it left (the
# rescan finds the factory bad blocks and no more), then bytes of the dumped devices
# (SOCKET:BLOCK:PAGE:OFFSET:HEX).
function(efs_road name)
  cmake_parse_arguments(R "" "" "FIRST;SECOND;SECOND_MATCH;CHECKS" ${ARGN})
  add_test(NAME progsim_road_efs_${name}
           COMMAND ${CMAKE_COMMAND} -DPROGSIM=$<TARGET_FILE:progsim> -DDIR=${CMAKE_CURRENT_BINARY_DIR}
                   -DNAME=road_efs_${name} "-DFIRST=${R_FIRST}" -DFIRST_EXIT=0
                   "-DFIRST_MATCH=program: done.*verify: done.*${efs_pass}" "-DSECOND=${R_SECOND}" -DSECOND_EXIT=0
                   "-DSECOND_MATCH=${R_SECOND_MATCH}.*verify: done.*${efs_pass}" "-DCHECKS=${R_CHECKS}"
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/samsung/road.cmake)
endfunction()

# 183 with the defaults: blocks 64..127 programmed (the table blocks 64..71 patched). Skt1's pair
# 64/65 is bad: table block 64 is on 66 (its block 64 left erased) and lists the pairs of blocks
# 64.. on 66..; Skt2's data pair 112/113 is bad: its odd table pages list 114, 116, ...; each
# patched sector with its BCH code in spare bytes 3..15.
set(pt_bad --bad 1:65 --bad 2:113 --bad 3:100 --bad 4:4000)
efs_road(183
         FIRST --scheme 183 --fill 128 ${pt_bad} ${efs_job}
         SECOND --scheme 183 --fill 128 power-up verify power-down
         SECOND_MATCH "Skt4 bad blocks= < 1> 4000,\n.*Skt3 bad blocks= < 1> 100,\n.*Skt2 bad blocks= < 1> 113,\n.*Skt1 bad blocks= < 1> 65,\n"
         CHECKS 1:64:0:0:ffffffff 1:66:0:12:42000000440000004600000048000000 1:66:0:1208:72000000740000007600000078000000
                1:66:0:1804:42000000 1:66:0:2048:ffffff9ef56d8f782ff899120b60a66d
                1:66:0:2080:ffffffb0c42d38f6e630c7191dd5684e 1:66:0:2096:ffffffff9de22e79fd70d4123129e0fd
                2:64:1:16:720000007400000076000000780000007a0000007c0000007e00000080000000
                2:64:1:2048:ffffff0fdb0c05193332e5cfdfb74ddf 2:64:1:2064:ffffffffffffffffffffffffffffffff)
progsim_case(road_183_program_fault 1 "Skt1 +pass.*Skt2 +FAIL +[0-9]+ +program \\(op 3\\).*Skt3 +pass.*Skt4 +pass"
             ARGS run --scheme 183 --fill 128 ${pt_bad} --fault 2:program:70 ${efs_job})

# 118 with ten blocks a drive: block 0 pages 0..7 carry each socket's system block, its sectors
# group-reversed with their code. The bad blocks 5 (Skt1), 384 (Skt2) and 1030 (Skt3) are listed
# in drives 0, 1 and 2 (x 16: 50h, 1800h, 4060h); Skt4's block 200 lies beyond drive 0's walk and
# in no list. An erased chunk's sectors all have the code 0A DD C5 F4 61 41 F2 CB.
efs_road(118
         FIRST --scheme 118 --settings ${efs_dir}/kelvar.settings --fill 1040 --bad 1:5 --bad 2:384 --bad 3:1030
               --bad 4:200 ${efs_job}
         SECOND --scheme 118 --settings ${efs_dir}/kelvar.settings --fill 1040 power-up verify power-down
         SECOND_MATCH "Skt4 bad blocks= < 1> 200,\n.*Skt3 bad blocks= < 1> 1030,\n.*Skt2 bad blocks= < 1> 384,\n.*Skt1 bad blocks= < 1> 5,\n"
         CHECKS 1:0:0:0:464e4b4f59535f5341465f5330315f54ff005330 1:0:1:528:464e4b4f305331530000000100000050
                1:0:1:1048:04f8c026411b8bc8 2:0:2:528:464e4b4f305331530000000100001800 2:0:2:1048:02f031ad79d64c22
                3:0:3:528:464e4b4f305331530000000100004060 3:0:3:1048:0a510928b19ef7b7
                4:0:1:528:464e4b4f3053315300000000ffffffff 4:0:6:520:0addc5f46141f2cb)
