# Road tests of the remap and table schemes: each scheme's default job through progsim on four
# sockets with factory bad blocks, the tables checked byte for byte on the dumped devices, the
# Zephine table read back by a second run, and device faults that fail only their socket.
set(remap_dir ${CMAKE_CURRENT_SOURCE_DIR}/remap)
set(remap_jobs power-up erase program verify power-down)
set(remap_pass "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")

# A run whose dumped blocks are compared: name, socket, blocks, expected "offset:hex" items, args.
function(remap_dump name socket blocks expect)
  cmake_parse_arguments(C "" "MATCH" "" ${ARGN})
  if(NOT C_MATCH)
    set(C_MATCH "${remap_pass}")
  endif()
  progsim_bytes(road_${name} ${socket} ${blocks} "${expect}" MATCH "${C_MATCH}" ${C_UNPARSED_ARGUMENTS})
endfunction()

# 84: Skt3's last descriptor block moves below its bad block 4095 and counts it.
remap_dump(84 3 4094-4094 "52:ffffffff;68:01000000;1574:ffffff"
           ARGS run --scheme 84 --fill device --bad 1:20,21 --bad 3:4095 --bad 4:7 ${remap_jobs})

# 227: marks are read at spare byte 48, so the factory bad blocks mark their whole page 0. Skt2's
# copies sit in 4094 (main) and 4093 (mirror); block 4095 is 00 in the bitmap, and its chunk's
# software code (bitmap page, spare 6-7) is 0x1001.
remap_dump(227 2 4093-4094
           "0:4242540000000000010000000002000001000000;135168:4242540000000000000000000002000001000000;137280:ff;138303:3f;139328:00000000000001100000000000000000"
           ARGS run --scheme 227 --set "Hardware ECC=0" --fill device --bad-page-zero 2:4095 --bad-page-zero 1:20,21
                --bad-page-zero 4:3000 ${remap_jobs})
progsim_case(road_227_hardware_ecc 0 "ECC config for BBT 1 .*${remap_pass}"
             ARGS run --scheme 227 --set "Hardware ECC=1" --fill device --bad-page-zero 1:20,21 --bad-page-zero 3:4095
                  ${remap_jobs})

# 244: three partitions; Skt3's block 10 (partition 1) is 00 in its bitmap (byte 2, pair 2).
remap_dump(244 3 4095-4095 "0:4242540000000000000000000002000001000000;2114:cf"
           ARGS run --scheme 244 --settings ${remap_dir}/tq_mpf.settings --fill device --bad-page-zero 3:10
                --bad-page-zero 1:150,151 --bad-page-zero 2:2500 ${remap_jobs})

# 51 and 65: the management page in block 0 ("Parloquin2", block 1, block 65 and Skt1's bad
# blocks from byte 256), with the work space the rewritten blocks need.
remap_dump(51 1 0-0 "0:5061726c6f7175696e3200020000008200000082000000860000;256:00280000002a0000ffffffff"
           ARGS run --scheme 51 --workspace 13516800 --fill device --bad 1:20,21 --bad 3:12 --bad 4:300 ${remap_jobs})
remap_dump(65 2 0-0 "0:5061726c6f7175696e32000200000082000000820000;256:00c80000ffffffff"
           ARGS run --scheme 65 --set "Parloquin2 - language cnt=4" --workspace 18923520 --fill device --bad 1:20,21
                --bad 2:100 ${remap_jobs})

# 51 and 65 on images whose rewritten blocks hold a word beyond the device (block 32767 or 32395)
# and an address (tests/tools/remap/parloquin_image.cpp): the word and its code word stay the
# image's, the address follows the socket's run block. Skt1 of 51 has T = 81 (bad block 66): its
# logical 79 and 80 are blocks 81 and 82, the address goes to T + 2 = 83. Skt2 of 65 keeps Q1 = 80
# and Q2 = 84: the addresses go to 82 and 86. The clamps: bad blocks 1 and 64 leave logical 63 and
# 64 out on their socket, a bad block 4095 (51) leaves 4095 out, a bad block 3800 (65) puts 4095
# and 4094 on block 4095; every socket passes the blank check, program and verify.
add_executable(parloquin_image ${remap_dir}/parloquin_image.cpp)
foreach(scheme 51 65)
  add_test(NAME parloquin_image_${scheme}
           COMMAND parloquin_image ${scheme} ${CMAKE_CURRENT_BINARY_DIR}/parloquin${scheme}.img)
  set_tests_properties(parloquin_image_${scheme} PROPERTIES FIXTURES_SETUP parloquin_images)
endforeach()
set(parloquin_jobs power-up erase blank-check program verify power-down)
remap_dump(51_words 1 79-84 "81:0:0:00a60010;81:0:2048:ffffa86b;82:0:0:0026000a;82:0:2048:ffffffff"
           MATCH "blank-check: done.*${remap_pass}"
           ARGS run --scheme 51 --image ${CMAKE_CURRENT_BINARY_DIR}/parloquin51.img --workspace 13516800 --fill device
                --bad 1:66 --bad 2:1,64 --bad 3:4095 --bad 4:300 ${parloquin_jobs})
remap_dump(65_words 2 80-85 "80:0:0:fd176b3e00a56b3e;81:0:0:ffffffff00000003;84:0:0:fd176b3e00ad6b3e;85:0:0:ffffffff001a0005"
           MATCH "blank-check: done.*${remap_pass}"
           ARGS run --scheme 65 --set "Parloquin2 - language cnt=4" --image ${CMAKE_CURRENT_BINARY_DIR}/parloquin65.img
                --workspace 18923520 --fill device --bad 1:20,21 --bad 2:1,64 --bad 3:3800 --bad 4:66 ${parloquin_jobs})
set_tests_properties(progsim_road_51_words progsim_road_65_words PROPERTIES FIXTURES_REQUIRED parloquin_images)

# 174: Skt1's tables in 4091 .. 4095 with their markers; bad block 100 is replaced by 4011
# (BBM entry 0) and marked in the BBT.
remap_dump(174 1 4091-4095 "200:0000;2049:00;2108:6d314262;137276:6242306d;270361:fc;272444:74314262;407612:62423074;542780:664e3069"
           ARGS run --scheme 174 --fill device --bad 1:100 --bad 2:4095 --bad 4:3000,3001 ${remap_jobs})

# 218: the table page of Skt1 (bad block 10 on 4093) in page 0 of both table blocks.
remap_dump(218 1 4094-4095 "0:817e01000a00fd0fff;135168:817e01000a00fd0fff"
           ARGS run --scheme 218 --fill device --bad 1:10 --bad 3:12 --bad 4:4000 ${remap_jobs})

# 222: the header in page 0 and the pairs in page 63 of block 0, then a second run that finds the
# bad blocks by reading the table back and verifies. The image leaves the table page blank, and
# the spare byte 0 of the header page is 00: the image check of marks is off.
set(zph --set "Zph: Manufactory ID=44" --set "Zph: Device ID=220" --set "Zph: Number of Reserved blocks=80"
        --set "Check BB Marker In DataFile=0" --fill device)
remap_dump(222 1 0-0 "68:2cdc00000000020000000020;104:5000000000fc0100;132:00080000;2048:00;134080:ff0f1400fe0f1500ffffffff"
           IMAGE_TEXT "Zephine reserved-area remap road test image"
           ARGS run --scheme 222 ${zph} --bad 1:20,21 --bad 3:12 ${remap_jobs}
           SECOND run --scheme 222 ${zph} --set "bad block detection=1" power-up verify power-down
           SECOND_MATCH "Skt3 bad blocks= < 1> 12,.*Skt1 bad blocks= < 2> 20, 21,.*verify: done.*Skt1 +pass.*Skt4 +pass")
set(eighty "")
foreach(b RANGE 100 179)
  list(APPEND eighty ${b})
endforeach()
string(REPLACE ";" "," eighty "${eighty}")
remap_dump(222_eighty 2 0-0 "134080:ff0f6400;134396:b00fb300ffffffff"
           IMAGE_TEXT "Zephine table of eighty pairs"
           ARGS run --scheme 222 ${zph} --bad 2:${eighty} ${remap_jobs}
           SECOND run --scheme 222 ${zph} --set "bad block detection=1" power-up verify power-down
           SECOND_MATCH "Skt2 bad blocks= <80> 100,.* 179,.*verify: done.*Skt2 +pass")

# 127 and 169: the boot area only.
progsim_case(road_127 0 "${remap_pass}" ARGS run --scheme 127 --bad 1:5,7 --bad 2:511 --bad 4:2000 ${remap_jobs})
progsim_case(road_169 0 "${remap_pass}"
             ARGS run --scheme 169 --set "# of Allowable Bad Blocks in Boot Area=2" --bad 1:5,7 --bad 3:600,601,602
                  ${remap_jobs})

# Device faults fail only their socket, the others pass.
progsim_case(road_218_program_fault 1 "Skt1 +pass.*Skt2 +FAIL +0 +program \\(op 3\\) at 0x00FFE000.*Skt3 +pass.*Skt4 +pass"
             ARGS run --scheme 218 --fill device --bad 1:10 --fault 2:program:4094 ${remap_jobs})
progsim_case(road_174_erase_fault 1 "Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL +0 +erase \\(op 2\\) at 0x00064000.*Skt4 +pass"
             ARGS run --scheme 174 --fill device --bad 4:100 --fault 3:erase:100 ${remap_jobs})
