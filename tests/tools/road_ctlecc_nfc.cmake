# The NFC table schemes 220, 252 and 234 through progsim: power-up, erase, blank check, program,
# verify and power-down on four sockets with factory bad blocks, the table pages of the dumped
# devices byte for byte, a second job that reads the tables back instead of scanning the marks
# and programs the same pages, and device faults that fail only their socket. The partition table
# (ctlecc_nfc/qmp.settings): partition 1 = blocks 0..15 with 8 image blocks, partition 2 = the
# table area 4088..4095 with 2; the buffer is filled to the device's end, where the tables lie.
set(nfc_qmp ${CMAKE_CURRENT_SOURCE_DIR}/ctlecc_nfc/qmp.settings)
set(nfc_job power-up erase blank-check program verify power-down)
set(nfc_pass "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")
# Skt1: 3 and 5 in table bytes 0 and 1 (data blocks 3 and 4 move to 4 and 6); Skt2: the top block,
# so the main table moves down; Skt3: 2048, the first block of the second sector; Skt4: the two
# blocks below the top.
set(nfc_bad --bad 1:3,5 --bad 2:4095 --bad 3:2048 --bad 4:4093,4094)
# Each scheme's settings: 220 and 234 build tables with "BBT Enabled" 0, 252 always does.
set(nfc_220 --settings ${nfc_qmp} --set "BBT Enabled=0")
set(nfc_252 --settings ${nfc_qmp})
set(nfc_234 ${nfc_220})

# nfc_bytes(name scheme socket blocks expect [READ_BACK found]): the road job of `scheme` with the
# bad blocks above, then the dump of `socket`'s physical `blocks` checked at "block:page:offset:hex"
# items; with READ_BACK a second job on the same devices with table-style detection must post
# `found` and pass on every socket before the dump.
function(nfc_bytes name scheme socket blocks expect)
  cmake_parse_arguments(N "" "READ_BACK" "" ${ARGN})
  set(run run --scheme ${scheme} ${nfc_${scheme}} --fill device)
  set(second "")
  if(N_READ_BACK)
    set(second ${run} --set "bad block detection=1" ${nfc_job})
  endif()
  progsim_bytes(ctlecc_nfc_${name} ${socket} ${blocks} "${expect}" MATCH "${nfc_pass}" ARGS ${run} ${nfc_bad} ${nfc_job}
                SECOND ${second} SECOND_MATCH "${N_READ_BACK}")
endfunction()

set(bbt0 "4262743001ffff")
set(bbt0_blank "${bbt0}c87ca1acf5d962b7eb")
set(mirror "3174624201ffff")
set(mirror_blank "${mirror}c82b8bc6309aeb9b35")
# The second job's power-up: the tables read, the same bad blocks on every socket.
set(nfc_style "BBM Use BBMARK_TABLE BB mark style")
set(nfc_lists "Skt4 bad blocks= < 2> 4093, 4094,.*Skt3 bad blocks= < 1> 2048,.*Skt2 bad blocks= < 1> 4095,.*Skt1 bad blocks= < 2> 3, 5,")
set(nfc_found "BB-Signature found in device: 2  block: 4094  index: 2.*BB-Signature found in device: 1  block: 4095  index: 3")
set(nfc_read_back "${nfc_style}.*${nfc_found}.*${nfc_lists}.*${nfc_pass}")

# The controller's Reed-Solomon parity of every sector (220) or of those holding blocks (252; the
# others stay FF, the parity of an all-FF sector). Skt1: bytes 0 and 1 = 3F F3, both parities of sector 0
# changed.
set(skt1_pages "4095:0:0:3ff3;4095:0:2:ff*510;4095:0:512:${bbt0}7e75c5429b7c376219;4095:0:528:ff*519;4095:0:1047:ff*9;4094:0:512:${mirror}7e22ef285e3fbe4ec7")
# Skt1's data blocks 3 and 4 on 4 and 6 (the generated image's blocks begin DF 8F E1 A6 and C4 66
# 26 DD), its bad blocks 3 and 5 untouched.
set(skt1_data "2:0:0:971632c72b6fc702;3:0:2048:00;4:0:0:df8fe1a6e42b9159;5:0:2048:00;6:0:0:c46626ddac3ae726")
# Skt3: 2048 -> byte 528 FC; sector 0 keeps the blank parity, only sector 1's changes.
set(skt3_pages "4095:0:0:ff*512;4095:0:512:${bbt0_blank};4095:0:528:fc;4095:0:529:ff*518;4095:0:1047:9a580403fdf34ee1aa;4095:0:1056:ff*1056;4094:0:512:${mirror_blank}")
# Skt2: its bad block 4095 in byte 1023 (page byte 1039); the main table on 4094, the mirror on
# 4093; 4095 keeps its factory mark.
set(skt2_pages "4094:0:512:${bbt0_blank};4094:0:1039:3f;4094:0:1047:20ac30351b9fc567df;4093:0:512:${mirror_blank};4095:0:2048:00")
# Skt4: 4093 and 4094 bad (byte 1039 = C3): 220's walk from the table partition's end gives the
# main table 4095 and the mirror 4092, as 252's walk over the top four blocks does.
set(skt4_pages "4095:0:512:${bbt0_blank};4095:0:1039:c3;4095:0:1047:07b23de5eb0507587b;4092:0:512:${mirror_blank}")

nfc_bytes(220_skt1 220 1 4094-4095 "${skt1_pages}")
nfc_bytes(220_skt3 220 3 4094-4095 "${skt3_pages}")
nfc_bytes(220_read_back 220 2 4093-4095 "${skt2_pages}" READ_BACK "${nfc_read_back}")
nfc_bytes(252_skt4 252 4 4092-4095 "${skt4_pages}")
nfc_bytes(252_skt1_data 252 1 2-6 "${skt1_data}")
nfc_bytes(252_skt3 252 3 4094-4095 "${skt3_pages}")
# 252 writes its progress to the debug console: the bad-block lists tell the tables were read.
nfc_bytes(252_read_back 252 2 4093-4095 "${skt2_pages}" READ_BACK "${nfc_style}.*${nfc_lists}.*${nfc_pass}")

# 252 shows each sector's parity on the debug console as it computes it: Skt1's main table sector 0.
progsim_case(road_252_console 0 "program: done.*ECC : 7E 75 C5 42 9B 7C 37 62 19 \n"
             ARGS run --debug --scheme 252 ${nfc_252} --fill device --bad 1:3,5 power-up erase program power-down)

# 234: the Hamming code of sectors 0 and 1 at 519 and 1047, the rest of sector 0's parity slot as
# stored for the blank table, sectors 2 and 3 FF. A bad block clears two bits of one byte: the code
# tells its column only (FF FE FF FE for 2048 and for 4095).
set(mecc_main "${bbt0}fffffffff5d962b7eb")
set(mecc_mirror "${mirror}ffffffff309aeb9b35")
nfc_bytes(234_skt3 234 3 4094-4095
          "4095:0:512:${mecc_main};4095:0:528:fc;4095:0:1040:ff*7;4095:0:1047:fffefffe;4095:0:1051:ff*1061;4094:0:512:${mecc_mirror}")
# Skt4: only the main table is relocated, never onto a bad block: it stays on 4095 and the mirror
# takes the next good block below it, 4092.
nfc_bytes(234_skt4 234 4 4092-4095 "4095:0:512:${mecc_main};4095:0:1039:c3;4092:0:512:${mecc_mirror};4094:0:2048:00")
nfc_bytes(234_read_back 234 2 4093-4095
          "4094:0:512:${mecc_main};4094:0:1039:3f;4094:0:1047:fffefffe;4093:0:512:${mecc_mirror};4095:0:2048:00"
          READ_BACK "${nfc_read_back}")

# Too few good table blocks fail their socket: 220's table blocks need two good blocks among the
# last four of the table partition (Skt3 has one); 252's walk over the top four blocks passes five
# bad ones on Skt2 (address = the partition's bad count).
progsim_case(road_220_table_short 1
             "Not enough blocks in partition 1 on DUT3 .*Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL +3 +read \\(op 6\\) at 0x00000000.*Skt4 +pass"
             ARGS run --scheme 220 ${nfc_220} --fill device --bad 3:4093,4094,4095 ${nfc_job})
progsim_case(road_252_too_many 1
             "Too many bad \\(5\\) blocks in part 1 on DUT2.*Skt1 +pass.*Skt2 +FAIL +5 +read \\(op 6\\) at 0x00000005.*Skt3 +pass"
             ARGS run --scheme 252 ${nfc_252} --fill device --bad 2:4091,4092,4093,4094,4095 ${nfc_job})

# A program fault on a table block (220: the main table, programmed ahead of the job; 252: the
# mirror; 234: Skt4's mirror on 4092, logical 4094) or on a data block fails that socket alone.
progsim_case(road_220_table_fault 1 "Skt1 +FAIL +2 +program \\(op 3\\) at 0x00FFF000.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass"
             ARGS run --scheme 220 ${nfc_220} --fill device ${nfc_bad} --fault 1:program:4095 ${nfc_job})
progsim_case(road_252_table_fault 1 "Skt1 +pass.*Skt2 +FAIL +0 +program \\(op 3\\) at 0x00FFE000.*Skt3 +pass.*Skt4 +pass"
             ARGS run --scheme 252 ${nfc_252} --fill device --bad 1:3,5 --fault 2:program:4094 ${nfc_job})
progsim_case(road_234_table_fault 1 "Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +FAIL +2 +program \\(op 3\\) at 0x00FFE000"
             ARGS run --scheme 234 ${nfc_234} --fill device ${nfc_bad} --fault 4:program:4092 ${nfc_job})
foreach(scheme 220 252 234)
  progsim_case(road_${scheme}_data_fault 1 "Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL +1 +program \\(op 3\\) at 0x00002000.*Skt4 +pass"
               ARGS run --scheme ${scheme} ${nfc_${scheme}} --fill device ${nfc_bad} --fault 3:program:2 ${nfc_job})
endforeach()
