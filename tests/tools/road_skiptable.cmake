# Road tests of the page-building skip and fixed-partition schemes (53, 72, 39, 140, 209, 247, 93,
# 203, 213): the default job on four sockets with factory bad blocks, and dumps of the pages the
# schemes build where they put them.
set(skt_dir ${CMAKE_CURRENT_SOURCE_DIR}/skiptable)
set(skt_bad --bad 1:20,21 --bad 3:12)
set(skt_job power-up erase blank-check program verify power-down)
set(skt_pass "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")

# The list block of 53 and 72 follows the capacity of 4,016 blocks: the job covers the device.
foreach(scheme 53 72)
  progsim_case(road_${scheme} 0 "${skt_pass}" ARGS run --scheme ${scheme} --fill device ${skt_bad} ${skt_job})
  progsim_case(road_${scheme}_offset 0 "${skt_pass}"
               ARGS run --scheme ${scheme} --set "device blocks offset=2" ${skt_bad} ${skt_job})
endforeach()
progsim_case(road_39 0 "${skt_pass}" ARGS run --scheme 39 ${skt_bad} ${skt_job})
progsim_case(road_209 0 "${skt_pass}" ARGS run --scheme 209 ${skt_bad} ${skt_job})
progsim_case(road_247 0 "${skt_pass}" ARGS run --scheme 247 ${skt_bad} ${skt_job})
progsim_case(road_93 0 "${skt_pass}" ARGS run --scheme 93 --settings ${skt_dir}/quill.settings ${skt_bad} ${skt_job})
progsim_case(road_203 0 "${skt_pass}"
             ARGS run --scheme 203 --set "Ondray FileSystem Partition Length=28" ${skt_bad} ${skt_job})
progsim_case(road_213 0 "${skt_pass}" ARGS run --scheme 213 --settings ${skt_dir}/mtd.settings ${skt_bad} ${skt_job})
# 140 reads chip blocks 100-131 back into the image.
progsim_case(road_140 0 "program: done.*verify: done.*read: [0-9]+ bytes of 32 sectors equal the image.*Skt1 +pass.*Skt4 +pass"
             ARGS run --scheme 140 --settings ${skt_dir}/readback.settings ${skt_bad}
                  power-up erase blank-check program verify read power-down)

# A device fault fails its socket alone.
progsim_case(road_39_program_fault 1 "Skt1 +pass.*Skt2 +FAIL +[0-9]+ +program.*Skt3 +pass.*Skt4 +pass"
             ARGS run --scheme 39 ${skt_bad} --fault 2:program:5 ${skt_job})
progsim_case(road_203_erase_fault 1 "Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +FAIL +[0-9]+ +erase"
             ARGS run --scheme 203 --set "Ondray FileSystem Partition Length=28" ${skt_bad} --fault 4:erase:3 ${skt_job})

# The pages on the devices, byte for byte.
function(skiptable_dump name socket blocks)
  cmake_parse_arguments(D "" "" "RUN;EXPECT;ERASED" ${ARGN})
  progsim_bytes(${name} ${socket} ${blocks} "${D_EXPECT}" ARGS run ${D_RUN} ERASED ${D_ERASED})
endfunction()
# Socket 1 lists blocks 20 and 21; its first good block, block 0, holds the list page in every page.
set(mode4_text 4e414e443132384d4d4f444534)
skiptable_dump(dump_53 1 0-0 RUN --scheme 53 --fill device ${skt_bad} ${skt_job}
               EXPECT 0:${mode4_text}00ffff03000014001500 133056:${mode4_text}00ffff03000014001500
               ERASED 23:2112 133079:135168)
set(mode5_text 4e414e44303032474d4f444535)
skiptable_dump(dump_72 1 0-0 RUN --scheme 72 --fill device ${skt_bad} ${skt_job}
               EXPECT 0:${mode5_text}00ffff0300000014001500 ERASED 24:2112)
# With an offset of 2, skip positions 0 to 2 stay erased and image block 0 is the fourth good block
# (the generated image begins E1 8B 64).
skiptable_dump(dump_53_offset 2 0-3 RUN --scheme 53 --set "device blocks offset=2" ${skt_bad} ${skt_job}
               ERASED 0:405504 EXPECT 405504:e18b64)
# Page 15 of block 0: socket 2's empty list with its CRC A0 25 62 C5 at spare bytes 1-4; socket 1's
# list of two.
skiptable_dump(dump_39_empty 2 0-0 RUN --scheme 39 ${skt_bad} ${skt_job}
               EXPECT 31680:cefaadba00000000afdefeca 33728:ffa02562c5ff ERASED 31692:33728 33733:33792)
skiptable_dump(dump_39_list 1 0-0 RUN --scheme 39 ${skt_bad} ${skt_job}
               EXPECT 31680:cefaadba020000001400000015000000afdefeca ERASED 31700:33728)
# Block 0 of socket 1: logical blocks 20 and 21 on 22 and 23; page 3 holds 4,016 - 2 - 3,072
# entries, from 3,074 to 4,015.
skiptable_dump(dump_247 1 0-0 RUN --scheme 247 ${skt_bad} ${skt_job}
               EXPECT 0:000000010002 38:001300160017 6336:0c02 8218:0faf ERASED 2048:2112 8220:8448 8448:135168)
# 209 programs logical block 0 alone: socket 2's block 1 stays erased.
skiptable_dump(dump_209 2 1-1 RUN --scheme 209 ${skt_bad} ${skt_job} ERASED 0:135168)
