# The controller-ECC schemes 134, 152, 177, 197, 237, 240 and 249 through progsim: power-up, erase,
# blank check, program, verify and power-down on four sockets with factory bad blocks; the pages
# each scheme writes itself (boot structure copies, ICERA headers and bitmaps, the block-0 list and
# status pages, the BCH-4 and Bbt0/1tbB tables) checked byte for byte on the dumped devices; the
# tables read back by a second job on the same devices; device faults on a table block and on a
# data block failing only their sockets. Settings files and the boot-structure image beside this
# file (ctlecc/). The schemes with tables at the top of the device run with `--fill device`, so
# that the job windows reach their table blocks.
set(ce_dir ${CMAKE_CURRENT_SOURCE_DIR}/ctlecc)
set(ce_out ${CMAKE_CURRENT_BINARY_DIR}/ctlecc)
file(MAKE_DIRECTORY ${ce_out})
set(ce_job power-up erase blank-check program verify power-down)
set(ce_pass "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")

# ce_bytes(name socket blocks expect ARGS run arguments [SECOND run arguments SECOND_MATCH regex]):
# a passing run (and a second one on the same devices), then the dump of `socket`'s physical
# blocks `blocks` checked at "block:page:offset:hex" items ("ff*64" = 64 FFh).
function(ce_bytes name socket blocks expect)
  cmake_parse_arguments(C "" "SECOND_MATCH" "ARGS;SECOND" ${ARGN})
  set(second)
  if(C_SECOND)
    set(second "run;${C_SECOND}")
  endif()
  progsim_bytes(ctlecc_${name} ${socket} ${blocks} "${expect}" MATCH "${ce_pass}" ARGS run ${C_ARGS}
                SECOND ${second} SECOND_MATCH "${C_SECOND_MATCH}")
endfunction()

# Device faults: a program failure on Skt2's table block and on Skt3's data block fail those two
# sockets at those addresses; Skt1 and Skt4 pass unless the case says otherwise.
function(ce_faults name match)
  progsim_case(ctlecc_${name}_faults 1 "${match}" ${ARGN})
endfunction()

# --- 134: the boot structure of image block 4,092 in pages 0..7 of the four highest good blocks.
# The image (ctlecc/ctlecc_image.cpp) covers the device up to the structure: 553 MB, made once,
# and the runs that read it take turns.
add_executable(ctlecc_image ${ce_dir}/ctlecc_image.cpp)
set(ce_boot_image ${ce_out}/boot.img)
add_test(NAME ctlecc_boot_image COMMAND ctlecc_image boot ${ce_boot_image})
add_test(NAME ctlecc_boot_image_removed COMMAND ${CMAKE_COMMAND} -E rm -f ${ce_boot_image})
set_tests_properties(ctlecc_boot_image PROPERTIES FIXTURES_SETUP ctlecc_boot_image)
set_tests_properties(ctlecc_boot_image_removed PROPERTIES FIXTURES_CLEANUP ctlecc_boot_image)
set(boot_run --scheme 134 --image ${ce_boot_image} --fill device)
# Skt2 (bad 5, 4093, 4095): logical 4,095 .. 4,092 on 4094, 4092, 4091, 4090, each with the same
# copy: 52 the block of logical 4,012 (4,013), 68 three bad blocks, record 0 (4,095) on 4,094,
# record 1 (5) on 6, unused record 2 kept, record 10 (7, beyond offset 512) on 8; the Hamming codes
# of sectors 0, 1, 2 and 11; page 3 (sector 12 on) the image's; the bad block 4,093 untouched.
ce_bytes(134 2 4090-4095
         "4094:0:0:b1b10d40;4094:0:52:ad0f0000;4094:0:68:03000000;4094:0:104:fe0f0000;4094:0:152:06000000;4094:0:200:03000000;4094:0:600:08000000;4094:0:518:9a9655ff03;4094:0:1046:9aa6a5ff03;4094:0:1574:ffffffff03;4094:2:2102:ffffffff03;4094:3:512:ff*16;4092:0:104:fe0f0000;4092:0:518:9a9655ff03;4091:0:52:ad0f0000;4090:0:600:08000000;4090:7:0:ff*2112;4093:0:0:ff*2048;4093:0:2048:00"
         ARGS ${boot_run} --bad 2:5,4093,4095 --bad 1:20 --bad 3:12 --bad 4:2000 ${ce_job})
ce_faults(134 "Skt1 +pass.*Skt2 +FAIL +0 +program \\(op 3\\) at 0x00FFF000.*Skt3 +FAIL +0 +program \\(op 3\\) at 0x00006000.*Skt4 +pass"
          ARGS run ${boot_run} --fault 2:program:4095 --fault 3:program:6 --bad 1:5 ${ce_job})
# Without --fill the job would end with the image at block 4,092, and the copies of the three
# blocks above it would never be programmed: refused before any device is touched.
set(dev134 ${ce_out}/134_short.dev)
progsim_case(ctlecc_134_image_ends_early 3
             "fatal error 40 at BBImxBootScheme.cpp line [0-9]+: The image ends before the device's last block"
             ARGS run --scheme 134 --image ${ce_boot_image} --devices ${dev134} --bad 1:20 ${ce_job}
             NOMATCH "program: done" ABSENT ${dev134})
set_tests_properties(progsim_ctlecc_134 progsim_ctlecc_134_faults progsim_ctlecc_134_image_ends_early
                     PROPERTIES FIXTURES_REQUIRED ctlecc_boot_image RESOURCE_LOCK ctlecc_boot_image)
# An image without the structure (the generated one, erased from block 32 on): the error names the
# signature, the block it was looked for in and what is there.
progsim_case(ctlecc_134_no_signature 3
             "fatal error 40 at BBMgr_Skip_MX31.cpp line [0-9]+: No boot structure signature B1 B1 0D 40 at the start of image block 4092 \\(the fourth from the end\\): it reads FF FF FF FF"
             ARGS run --scheme 134 --fill device --bad 1:20 ${ce_job} NOMATCH "program: done")

# --- 177: refused on this part's 2,048 + 64-byte pages before any job touches a device.
set(dev177 ${ce_out}/177.dev)
progsim_case(ctlecc_177 3
             "Bad blocking scheme = Skip_MX51.*fatal error 40 at BBMgr_Skip_MX51.cpp line [0-9]+: Skip_MX51 needs pages of 4096 \\+ 224 bytes; the device's pages have 2048 \\+ 64"
             ARGS run --scheme 177 --devices ${dev177} --bad 1:20 ${ce_job} NOMATCH "program: done" ABSENT ${dev177})

# --- 152 and 240: the defaults (4 header blocks, 4 boot copies of 1 block from 4, 8 spare boot
# blocks, the file system from 16). Skt2 (bad 5): header fields from 16 (4,096 blocks, copy 0, the
# boot copies on 4, 6, 7, 8; 240 also the last block of copy 3 on 8), the checksum, the four
# stretch codes; the bitmap page with bit 5 set and its codes, in every header block.
set(icera_bad --bad 1:20 --bad 2:5 --bad 3:100)
set(icera_fields "0:0:16:001000000000000004000000060000000700000008000000;3:0:20:03000000;0:1:0:20;0:1:1:00*2047")
ce_bytes(152 2 0-3
         "${icera_fields};0:0:0:88e0ffff;0:0:2048:ffffffffffffffff5922ffffffffffffffffffffffffffff743bfffffffffffffffffffffffffffff731ffffffffffffffffffffffffffff3015ffffffffffff;3:1:2048:ffffffffffffffff0900ffffffffffffffffffffffffffff0000ffffffffffffffffffffffffffff0000ffffffffffffffffffffffffffff0700ffffffffffff"
         ARGS --scheme 152 ${icera_bad} ${ce_job})
ce_bytes(240 2 0-3
         "${icera_fields};0:0:56:08000000;0:0:0:0028ffff;0:0:2048:ffffffffffffffff752dcfd11a950200ffffffffffffffffdde106686d790400ffffffffffffffffe9ecc0fd40fc0e00ffffffffffffffff25ffd351aad60800;2:1:2048:ffffffffffffffff0d01d895f0130000ffffffffffffffff0000000000000000ffffffffffffffff0000000000000000ffffffffffffffff6745f8b6f1a70700"
         ARGS --scheme 240 ${icera_bad} ${ce_job})
# A second job with "bad block detection" takes the bitmaps back (no code mismatch, the bad blocks
# as the bitmaps list them) and writes the same pages: Skt3's bitmap marks block 100.
set(icera_readback_match "BBMARK_TABLE.*Skt3 bad blocks= < 1> 100,.*Skt2 bad blocks= < 1> 5,.*Skt1 bad blocks= < 1> 20,.*verify: done.*Skt1 +pass.*Skt4 +pass")
ce_bytes(152_readback 3 0-0 "0:0:24:04000000050000000600000007000000;0:1:0:00000000000000000000000010000000;0:1:2048:ffffffffffffffffc600ffffffffffffffffffffffffffff0000ffffffffffffffffffffffffffff0000ffffffffffffffffffffffffffff0d00ffffffffffff"
         ARGS --scheme 152 ${icera_bad} ${ce_job}
         SECOND --scheme 152 --set "bad block detection=1" ${ce_job}
         SECOND_MATCH "${icera_readback_match}")
ce_bytes(240_readback 3 0-0 "0:0:24:04000000050000000600000007000000;0:0:56:07000000;0:1:0:00000000000000000000000010000000;0:1:2048:ffffffffffffffff90e6c6d304ff0f00ffffffffffffffff0000000000000000ffffffffffffffff0000000000000000ffffffffffffffff2d0087ad0e4b0100"
         ARGS --scheme 240 ${icera_bad} ${ce_job}
         SECOND --scheme 240 --set "bad block detection=1" ${ce_job}
         SECOND_MATCH "${icera_readback_match}")
# Erased devices carry no bitmap: the codes do not match and no table is taken.
foreach(scheme 152 240)
  progsim_case(ctlecc_${scheme}_erased_readback 1
               "BB_TableAnalyzeResult ECC mismatch!.*Skt1 +FAIL +- +bad-block mark \\(op 7\\).*Skt4 +FAIL +- +bad-block mark \\(op 7\\)"
               ARGS run --scheme ${scheme} --set "bad block detection=1" --bad 1:20 power-up power-down)
endforeach()
# One bad header block tolerated: Skt2's header copy on its bad block 1 is left alone (erased, the
# factory mark kept); copy 2 on block 2.
foreach(scheme 152 240)
  ce_bytes(${scheme}_header_bad 2 1-2 "1:0:0:ff*2048;1:0:2048:00;1:1:0:ff*2112;2:0:16:0010000002000000"
               ARGS --scheme ${scheme} --set "ICERA: Max BB in Header Area=1" --bad 2:1 --bad 3:100 ${ce_job})
endforeach()
ce_faults(152 "Skt1 +pass.*Skt2 +FAIL +0 +program \\(op 3\\) at 0x00001000.*Skt3 +FAIL +0 +program \\(op 3\\) at 0x00014000.*Skt4 +pass"
          ARGS run --scheme 152 --fault 2:program:1 --fault 3:program:20 --bad 1:5 ${ce_job})
# 240, and Skt4's bad header block beyond the allowance of 0.
ce_faults(240 "There are too many bad blocks\\(1\\) within header copy area on DUT4, only #0 BB allowed.*Skt1 +pass.*Skt2 +FAIL +0 +program \\(op 3\\) at 0x00000000.*Skt3 +FAIL +0 +program \\(op 3\\) at 0x00011000.*Skt4 +FAIL +1 +read \\(op 6\\)"
          ARGS run --scheme 240 --fault 2:program:0 --fault 3:program:17 --bad 4:1 ${ce_job})

# --- 237: the 64 QMP keys; block 0 carries each socket's list page (pages 0..2) and status page
# (page 3) with their CRC-16 and BCH-8 check bytes. Skt3 lists 20 and 21; Skt4 none (the empty
# list page BA DD B1 0C 00 00 34 F7).
set(kwps_run --scheme 237 --settings ${ce_dir}/kwps.settings --bad 1:3 --bad 3:20,21 --bad 2:4095)
ce_bytes(237 3 0-0
         "0:0:0:baddb10c00020014001526ae;0:0:12:ff*2036;0:0:2048:ffffffff6f79aa81999b011c490edc607fff10aed1f6126c653d68861adb4aff10aed1f6126c653d68861adb4aff10aed1f6126c653d68861adb4affffffffff;0:1:0:baddb10c00020014001526ae;0:2:2048:ffffffff6f79aa81999b011c490edc607f;0:3:0:53544154000200010001000000000000;0:3:16:ff*1250;0:3:1266:00000000;0:3:1270:ff*750;0:3:2020:44a9;0:3:2022:ff*26;0:3:2048:ffffffff4e18255a7e440e64a3aaa030beff10aed1f6126c653d68861adb4aff5cd2c6a73792c3903cb71d7686ff848a6fc7f0f4b5aa67292af214ffffffffff"
         ARGS ${kwps_run} ${ce_job})
ce_bytes(237_empty 4 0-0
         "0:0:0:baddb10c000034f7;0:0:8:ff*2040;0:0:2048:ffffffff901c3a0d2d49150f806d90328cff10aed1f6126c653d68861adb4aff10aed1f6126c653d68861adb4aff10aed1f6126c653d68861adb4affffffffff;0:3:0:5354415400000001000100000000;0:3:2020:b81f"
         ARGS ${kwps_run} ${ce_job})
ce_faults(237 "Skt1 +pass.*Skt2 +FAIL +0 +program \\(op 3\\) at 0x00000000.*Skt3 +FAIL +0 +program \\(op 3\\) at 0x00005000.*Skt4 +pass"
          ARGS run --scheme 237 --settings ${ce_dir}/kwps.settings --fault 2:program:0 --fault 3:program:5 --bad 1:3 ${ce_job})

# --- 249: ALG_MBBS partitions 0 and 1 and the group size; the table in page 0 of the two highest
# good blocks in the device layout (each 512-byte quarter followed by its BCH-4 check bytes; the
# erased quarters' E6 AB A8 AE 6F 98 90 00), version FF. Skt2 (bad 4,095): Bbt0 on 4,094 with
# block 4,095's pair cleared (body byte 1,023 at 1,031), 1tbB on 4,093; page 1 unprogrammed.
set(mbbs_run --scheme 249 --settings ${ce_dir}/mbbs_bch4.settings --fill device)
set(mbbs_bad --bad 1:4 --bad 2:4095 --bad 3:12)
ce_bytes(249 2 4093-4095
         "4094:0:0:ff*512;4094:0:512:e6aba8ae6f989000;4094:0:520:ff*511;4094:0:1031:3f;4094:0:1032:549cc2703a8b6000;4094:0:1552:e6aba8ae6f989000;4094:0:2072:e6aba8ae6f989000;4094:0:2080:ff*24;4094:0:2104:42627430ffffffff;4094:1:0:ff*2112;4093:0:1031:3f;4093:0:2104:31746242ffffffff;4095:0:0:ff*2048;4095:0:2048:00"
         ARGS ${mbbs_run} ${mbbs_bad} ${ce_job})
# A second job with "bad block detection" finds the tables and writes the same bits with version
# FF + 1 = 00.
ce_bytes(249_readback 2 4093-4094 "4093:0:1031:3f;4093:0:1032:549cc2703a8b6000;4093:0:2104:3174624200ffffff;4094:0:1031:3f;4094:0:2104:4262743000ffffff"
         ARGS ${mbbs_run} ${mbbs_bad} ${ce_job}
         SECOND ${mbbs_run} --set "bad block detection=1" ${ce_job}
         SECOND_MATCH "BBMARK_TABLE.*Skt2 bad blocks= < 1> 4095,.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")
ce_faults(249 "Skt1 +pass.*Skt2 +FAIL +0 +program \\(op 3\\) at 0x00FFF000.*Skt3 +FAIL +0 +program \\(op 3\\) at 0x0000C000.*Skt4 +pass"
          ARGS run ${mbbs_run} --fault 2:program:4095 --fault 3:program:12 --bad 1:4 ${ce_job})

# --- 197: "SMP Partition Number" 1 and partition 1 in bytes (blocks 0..31, 24 programmed); the
# tables in page 0 of 4,094 (1tbB) and 4,095 (Bbt0) with the 8-byte BCH-4 at 520. Skt3 (bad 8..11)
# has byte 2 of both bodies cleared; Skt2's bad block 2,050 lies beyond the body: blank tables.
set(smp_run --scheme 197 --settings ${ce_dir}/smp.settings --fill device)
set(smp_bad --bad 1:5 --bad 2:2050 --bad 3:8,9,10,11)
ce_bytes(197 3 4094-4095
         "4094:0:0:ffff00ff;4094:0:4:ff*508;4094:0:512:3174624201ffffff99dd5bbe4cf8ffcf;4094:0:528:ff*1584;4095:0:0:ffff00ff;4095:0:512:4262743001ffffffefeebd99b0cdff0f;4095:1:0:ff*2112"
         ARGS ${smp_run} ${smp_bad} ${ce_job})
ce_bytes(197_blank 2 4094-4095
         "4094:0:0:ff*512;4094:0:512:3174624201ffffff255013ad3d2dff4f;4095:0:0:ff*512;4095:0:512:4262743001ffffff5363f58ac118ff8f"
         ARGS ${smp_run} ${smp_bad} ${ce_job})
# And Skt4's bad table block 4,095 fails it with the scheme's message.
ce_faults(197 "BB-Table block is bad on DUT4.*Skt1 +pass.*Skt2 +FAIL +0 +program \\(op 3\\) at 0x00FFE000.*Skt3 +FAIL +0 +program \\(op 3\\) at 0x00003000.*Skt4 +FAIL +1 +read \\(op 6\\)"
          ARGS run ${smp_run} --fault 2:program:4094 --fault 3:program:3 --bad 1:5 --bad 4:4095 ${ce_job})
