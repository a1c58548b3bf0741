# The Samsung flash-management schemes through progsim: power-up, erase, program, verify and
# power-down on four sockets with factory bad blocks, then power-up and verify again on the same
# devices, then the control pages' bytes on the dumped devices; and a program and an erase failure
# on an ordinary and on a special block, each failing only its socket.
set(samsung_dir ${CMAKE_CURRENT_SOURCE_DIR}/samsung)
set(gbbm_settings ${samsung_dir}/gbbm.settings)
set(pass_all "Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")
set(road_jobs power-up erase program verify power-down)
set(again_jobs power-up verify power-down)
# Skt1: two locked-area blocks (replaced from the top); Skt2: the device's last block; Skt3: an
# unlocked-area block (replaced from the bottom).
set(gbbm_bad --bad 1:20,21 --bad 2:4095 --bad 3:60)
# The second power-up finds the factory bad blocks and no more: nothing the scheme wrote reads as
# a bad-block mark.
set(same_bad "Skt4 bad blocks= < 0>\n.*Skt3 bad blocks= < 1> 60,\n.*Skt2 bad blocks= < 1> 4095,\n.*Skt1 bad blocks= < 2> 20, 21,\n")

function(samsung_road name)
  cmake_parse_arguments(R "" "FIRST_EXIT;SECOND_EXIT;FIRST_MATCH;SECOND_MATCH;IMAGE_TEXT" "FIRST;SECOND;CHECKS" ${ARGN})
  add_test(NAME progsim_road_samsung_${name}
           COMMAND ${CMAKE_COMMAND} -DPROGSIM=$<TARGET_FILE:progsim> -DDIR=${CMAKE_CURRENT_BINARY_DIR}
                   -DNAME=road_samsung_${name} "-DFIRST=${R_FIRST}" -DFIRST_EXIT=${R_FIRST_EXIT}
                   "-DFIRST_MATCH=${R_FIRST_MATCH}" "-DSECOND=${R_SECOND}" -DSECOND_EXIT=${R_SECOND_EXIT}
                   "-DSECOND_MATCH=${R_SECOND_MATCH}" "-DIMAGE_TEXT=${R_IMAGE_TEXT}" "-DCHECKS=${R_CHECKS}"
                   -P ${samsung_dir}/road.cmake)
endfunction()

# 28, 95, 112, 77 and 172 place their control pages on this part's pages; an image of 102 blocks
# reaches the special blocks (logical 96 on).
foreach(scheme 28 95 112 77 172)
  set(checks_28 1:97:0:10:6000 1:97:0:522:6000 1:96:0:10:6100 3:97:1:0:fefc01003c000200)
  set(checks_95 1:98:0:0:554c4f434b504348010063000000000000000000 1:98:0:1024:070000000002000068656c6c6f2065706961
                1:4095:0:0:4c4f434b504348440100fe0f 1:4095:0:1024:58535250415254490010010003000000
                1:4095:1:0:fefc010014009d0f15009c0f 3:98:1:0:fefc01003c000400 2:4094:0:0:4c4f434b504348440100fd0f)
  set(checks_112 1:4095:0:0:4c4f434b504348440100fe0f 1:98:1:0:fefc0100ffffffff)
  set(checks_77 1:4095:0:0:4c4f434b504348440100ff0f 1:4095:0:1024:58535250415254490010010003000000)
  set(checks_172 1:4095:0:0:4c4f434b504348440100fe0f 1:98:1:1024:fefc0100ffffffff)
  samsung_road(${scheme}
               FIRST --scheme ${scheme} --settings ${gbbm_settings} --fill 102 ${gbbm_bad} ${road_jobs}
               FIRST_EXIT 0 FIRST_MATCH "program: done.*verify: done.*${pass_all}"
               SECOND --scheme ${scheme} --settings ${gbbm_settings} --fill 102 ${again_jobs}
               SECOND_EXIT 0 SECOND_MATCH "${same_bad}.*verify: done.*${pass_all}"
               CHECKS ${checks_${scheme}})
endforeach()

# 33 and 262 build no pages of 2,048 bytes: the jobs place logical 0 .. N - 1 and end at N.
foreach(scheme 33 262)
  samsung_road(${scheme}
               IMAGE_TEXT 0123456789
               FIRST --scheme ${scheme} --settings ${gbbm_settings} --fill 100 ${gbbm_bad} ${road_jobs}
               FIRST_EXIT 3 FIRST_MATCH "erase: done\nprogram: fatal error 552 at [^ ]+ line [0-9]+: Under development\\."
               SECOND --scheme ${scheme} --settings ${gbbm_settings} --fill 100 ${again_jobs}
               SECOND_EXIT 3 SECOND_MATCH "${same_bad}.*power-up: done\nverify: fatal error 552 at [^ ]+ line [0-9]+: Under development\\."
               CHECKS 1:0:0:0:30313233 4:0:0:0:30313233 1:95:0:0:ffffffff)
endforeach()

# 16: the table block is logical 4,015, so the image reaches 4,016 blocks. Skt1's blocks 20 and 21
# are replaced by 4,094 and 4,093, Skt3's block 60 by 4,094; on Skt2 the table block moves to
# 4,094 and block 4,095 (counted twice) gets 4,093.
samsung_road(16
             FIRST --scheme 16 --fill 4016 ${gbbm_bad} ${road_jobs}
             FIRST_EXIT 0 FIRST_MATCH "program: done.*verify: done.*${pass_all}"
             SECOND --scheme 16 --fill 4016 ${again_jobs}
             SECOND_EXIT 0 SECOND_MATCH "${same_bad}.*verify: done.*${pass_all}"
             CHECKS 1:4095:1:0:0200ffff 1:4095:1:42:fe0ffd0f 3:4095:1:120:fffffe0f 2:4094:1:0:0200 2:4094:5:0:fd0f)

# 111: Skt1's pair 20/21 is passed over, Skt3's block 60 (partition 4) goes to the reserve's first
# block; the context page of each socket at block 100.
samsung_road(111
             FIRST --scheme 111 --settings ${samsung_dir}/pocketmory.settings --fill 400 ${gbbm_bad} ${road_jobs}
             FIRST_EXIT 0 FIRST_MATCH "program: done.*verify: done.*${pass_all}"
             SECOND --scheme 111 --settings ${samsung_dir}/pocketmory.settings --fill 400 ${again_jobs}
             SECOND_EXIT 0 SECOND_MATCH "${same_bad}.*verify: done.*${pass_all}"
             CHECKS 4:100:0:0:000000002c012d01 4:100:0:140:030000000000 3:100:0:152:3c00
                    3:100:0:2048:ff00ffffffffffff00)

# An injected program failure on an ordinary block and an erase failure on a special block.
set(fault_match "Skt1 +(pass|-) .*Skt2 +FAIL +[0-9]+ +program .*block ([0-9]+), .*Skt3 +FAIL +[0-9]+ +erase .*block ([0-9]+), .*Skt4 +(pass|-)")
foreach(scheme 28 95 172)
  progsim_case(road_samsung_fault_${scheme} 1 "${fault_match}"
               ARGS run --scheme ${scheme} --settings ${gbbm_settings} --fill 102 ${gbbm_bad} --fault 2:program:50
                    --fault 3:erase:4095 ${road_jobs})
endforeach()
progsim_case(road_samsung_fault_16 1 "${fault_match}"
             ARGS run --scheme 16 --fill 4016 ${gbbm_bad} --fault 2:program:50 --fault 3:erase:4095 ${road_jobs})
progsim_case(road_samsung_fault_111 1 "${fault_match}"
             ARGS run --scheme 111 --settings ${samsung_dir}/pocketmory.settings --fill 400 ${gbbm_bad}
                  --fault 2:program:25 --fault 3:erase:100 ${road_jobs})
