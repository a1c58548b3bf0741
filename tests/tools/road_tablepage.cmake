# The table-page schemes through progsim: power-up, erase, blank check, program, verify and
# power-down on four sockets with factory bad blocks, and the table bytes of the dumped devices
# where each scheme puts them. Settings files beside this one (tablepage/), the QMP table of the
# partition schemes where a scheme reads it.
set(tp_dir ${CMAKE_CURRENT_SOURCE_DIR}/tablepage)
set(tp_qmp ${CMAKE_CURRENT_SOURCE_DIR}/partition/qmp.settings)
set(tp_job power-up erase blank-check program verify power-down)
set(tp_pass "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")

# tablepage_bytes(name exit match socket blocks expect ARGS run arguments): the run, then the dump
# of `socket`'s physical blocks `blocks` checked at "block:page:offset:hex" items.
function(tablepage_bytes name exit match socket blocks expect)
  cmake_parse_arguments(T "" "" "ARGS" ${ARGN})
  progsim_bytes(tablepage_${name} ${socket} ${blocks} "${expect}" EXIT ${exit} MATCH "${match}" ARGS run ${T_ARGS})
endfunction()

# --- 160: the table in page 0 of the image blocks of the last partition (20 .. 29).
set(linbbt_run --scheme 160 --settings ${tp_qmp} --bad 1:3 --bad 3:12,2050,4095 --bad 4:19,20 ${tp_job})
set(bbt0 "4262743001ffff")
# Skt2 has no bad block: the blank table, its parity as the controller computes it; the reserve
# blocks 30 and 31 stay erased.
tablepage_bytes(160_blank 0 "${tp_pass}" 2 20-31
                "20:0:0:ff*512;20:0:512:${bbt0}c87ca1acf5d962b7eb;20:0:528:ff*1584;29:0:0:ff*512;29:0:512:${bbt0};30:0:0:ff*2112;31:0:0:ff*2112"
                ARGS ${linbbt_run})
# Skt3: block 12 in byte 3, 2050 and 4095 in the second segment.
tablepage_bytes(160_skt3 0 "${tp_pass}" 3 20-20 "20:0:0:fffffffc;20:0:512:${bbt0};20:0:528:cf;20:0:1039:3f;20:0:1584:ff*519"
                ARGS ${linbbt_run})
# Skt4: its bad blocks 19 and 20 in bytes 4 and 5; logical block 20 on physical 21.
tablepage_bytes(160_skt4 0 "${tp_pass}" 4 21-21 "21:0:4:3ffc;21:0:512:${bbt0}" ARGS ${linbbt_run})
progsim_case(road_160_program_fault 1 "Skt1 +pass.*Skt2 +FAIL +0 +program \\(op 3\\).*Skt3 +pass.*Skt4 +pass"
             ARGS run --scheme 160 --settings ${tp_qmp} --bad 4:19,20 --fault 2:program:20 ${tp_job})
progsim_case(road_160_erase_fault 1 "Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL +0 +erase \\(op 2\\).*Skt4 +pass"
             ARGS run --scheme 160 --settings ${tp_qmp} --bad 1:3 --fault 3:erase:25 ${tp_job})

# --- 184: main table in page 0 of block 4095, mirror in 4094, their other pages FFh. The page-check
# style ("bad block detection" 1) finds the blocks whose page 0 reads 00h throughout: Skt3 is short
# in partition 2, Skt4 has a bad block among the last four; the others pass.
set(uboot_run --scheme 184 --fill device --settings ${tp_qmp} --set "bad block detection=1" --bad-page-zero 1:3
              --bad-page-zero 3:12,13,14 --bad-page-zero 4:4093 ${tp_job})
set(uboot_result "BBMARK_PAGECHECK.*Skt4 bad blocks= < 1> 4093,.*Skt3 bad blocks= < 3> 12, 13, 14,.*Skt1 bad blocks= < 1> 3,.*Not enough blocks in partition 1 on DUT3 .*Device failed due to bad block in table area: skt:0 blkNum:4093.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL +3 +read \\(op 6\\).*Skt4 +FAIL +1 +bad-block mark \\(op 7\\)")
tablepage_bytes(184_tables 1 "${uboot_result}" 2 4094-4095
                "4094:0:0:ff*512;4094:0:512:3174624201ffffc82b8bc6309aeb9b35;4094:0:528:ff*1584;4094:1:0:ff*2112;4094:63:0:ff*2112;4095:0:0:ff*512;4095:0:512:${bbt0}c87ca1acf5d962b7eb;4095:0:528:ff*1584;4095:1:0:ff*2112"
                ARGS ${uboot_run})
tablepage_bytes(184_skt1 1 "${uboot_result}" 1 4095-4095 "4095:0:0:3fffffff;4095:0:512:${bbt0}" ARGS ${uboot_run})
# The factory marks (default detection) on the same partitions; a program fault on a table block.
progsim_case(road_184_marks 0 "${tp_pass}"
             ARGS run --scheme 184 --fill device --settings ${tp_qmp} --bad 1:3 --bad 2:9 --bad 4:19,20 ${tp_job})
progsim_case(road_184_program_fault 1 "Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL +0 +program \\(op 3\\).*Skt4 +pass"
             ARGS run --scheme 184 --fill device --settings ${tp_qmp} --bad 1:3 --fault 3:program:4095 ${tp_job})

# --- 156: partition 1 skipped, partition 2 without handling, partition 3 a map partition whose
# image part 22 .. 31 carries map pages ("bad block detection" 2 in the settings: fresh devices
# fall back to the marks). Bad blocks above 2,047 lie outside the partitions; they are in the map.
set(mixed_settings ${tp_dir}/mixed.settings)
set(mixed_bad --bad 1:3,2050,4000 --bad 2:12 --bad 3:25,30 --bad 4:4095)
set(mixed_lists "Skt4 bad blocks= < 1> 4095,.*Skt3 bad blocks= < 2> 25, 30,.*Skt2 bad blocks= < 1> 12,.*Skt1 bad blocks= < 3> 3, 2050, 4000,")
set(mixed_fresh "Use BBMARK_DEFAULT BB mark style As error met.*${mixed_lists}.*${tp_pass}")
# Skt1's map page in block 31: block 3 in sector 0, 2050 and 4000 in sector 1, the mirror
# signature in sectors 0, 1 and 2 (sector 2 begins at the device's end), 01h at byte 512 of
# sector 1.
tablepage_bytes(156_skt1 0 "${mixed_fresh}" 1 31-31
                "31:0:0:3fffffff;31:0:514:31746242;31:0:528:cf;31:0:1016:fc;31:0:1040:01;31:0:1042:31746242;31:0:1056:ff*512;31:0:1570:31746242"
                ARGS --scheme 156 --settings ${mixed_settings} ${mixed_bad} ${tp_job})
# Skt3: bad blocks 25 and 30 skipped downward from block 31; logical 30's map page on block 29.
tablepage_bytes(156_skt3 0 "${mixed_fresh}" 3 29-29 "29:0:6:f3cf;29:0:514:31746242"
                ARGS --scheme 156 --settings ${mixed_settings} ${mixed_bad} ${tp_job})
# The same devices again: the bad blocks come from the map pages, the same lists.
add_test(NAME progsim_tablepage_156_readback
         COMMAND ${CMAKE_COMMAND} -DPROGSIM=$<TARGET_FILE:progsim> -DDIR=${CMAKE_CURRENT_BINARY_DIR}
                 -DNAME=tablepage_156_readback
                 "-DFIRST=run;--scheme;156;--settings;${mixed_settings};${mixed_bad};${tp_job}" "-DMATCH1=${mixed_fresh}"
                 "-DSECOND=run;--scheme;156;--settings;${mixed_settings};${tp_job}"
                 "-DMATCH2=BBM Use BBMARK_TABLE BB mark style.*${mixed_lists}.*${tp_pass}"
                 "-DDEBUG2=m_bb_mgr_p->BB_GetBadBlockInfo\\(BadBlockInfo_p\\) return TRUE"
                 -P ${tp_dir}/readback.cmake)
progsim_case(road_156_erase_fault 1 "Skt1 +pass.*Skt2 +FAIL +1 +erase \\(op 2\\).*Skt3 +pass.*Skt4 +pass"
             ARGS run --scheme 156 --settings ${mixed_settings} ${mixed_bad} --fault 2:erase:31 ${tp_job})

# --- 173: its table body must fit before the descriptor in the first quarter of the main area
# (2,048 blocks); this part's 4,096 blocks are refused before anything is programmed.
set(imx_dev ${CMAKE_CURRENT_BINARY_DIR}/tablepage_173.dev)
progsim_case(road_173_refused 3 "fatal error 553 .*Bad block manager does not support creating tables larger than 1 page"
             ARGS run --scheme 173 --settings ${tp_qmp} --devices ${imx_dev} ${tp_job} ABSENT ${imx_dev})
