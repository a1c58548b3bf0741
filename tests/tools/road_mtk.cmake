# The MediaTek schemes on the road: their jobs through progsim on four sockets with factory bad
# blocks, on images that tests/mtk/mtk_image.cpp lays out as the targets' tools do, with the
# settings in mtk/.
add_executable(mtk_image ${CMAKE_SOURCE_DIR}/tests/mtk/mtk_image.cpp)
target_include_directories(mtk_image PRIVATE ${CMAKE_SOURCE_DIR}/tests/mtk)
set(mtk_dir ${CMAKE_CURRENT_BINARY_DIR}/mtk)
set(mtk_settings ${CMAKE_CURRENT_SOURCE_DIR}/mtk)
file(MAKE_DIRECTORY ${mtk_dir})
set(mtk_pass "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")
set(mtk_jobs power-up erase blank-check program verify power-down)

add_test(NAME mtk_images COMMAND ${CMAKE_COMMAND} -DGEN=$<TARGET_FILE:mtk_image> -DDIR=${mtk_dir}
                                  -P ${CMAKE_CURRENT_SOURCE_DIR}/mtk/images.cmake)
set_tests_properties(mtk_images PROPERTIES FIXTURES_SETUP mtk_images)

function(mtk_road name exit match)
  progsim_case(${name} ${exit} "${match}" ${ARGN})
  set_tests_properties(progsim_${name} PROPERTIES FIXTURES_REQUIRED mtk_images)
endfunction()

mtk_road(road_99 0 "${mtk_pass}"
         ARGS run --scheme 99 --image ${mtk_dir}/ftl.img --settings ${mtk_settings}/99.settings --bad 1:3,21 --bad 3:12
              ${mtk_jobs})
mtk_road(road_99_fault 1 "Skt2 +FAIL.*Skt3 +pass"
         ARGS run --scheme 99 --image ${mtk_dir}/ftl.img --settings ${mtk_settings}/99.settings --bad 1:3,21
              --fault 2:program:0 ${mtk_jobs})
foreach(layout classic fota)
  mtk_road(road_157_${layout} 0 "${mtk_pass}"
           ARGS run --scheme 157 --image ${mtk_dir}/ftl.img --settings ${mtk_settings}/157-${layout}.settings
                --bad 1:3,21 --bad 2:9 --bad 3:12 ${mtk_jobs})
endforeach()
foreach(scheme 178 185)
  foreach(fmd 4 5)
    mtk_road(road_${scheme}_fmd${fmd} 0 "${mtk_pass}"
             ARGS run --scheme ${scheme} --image ${mtk_dir}/vrb${fmd}.img --settings ${mtk_settings}/vrb-fmd${fmd}.settings
                  --bad 1:3,202,101 --bad 3:12 ${mtk_jobs})
  endforeach()
endforeach()

# Mode 0 maps no code block: the file-system area starts where it is set, on every socket.
foreach(scheme 178 185)
  mtk_road(road_${scheme}_mode0 0 "${mtk_pass}"
           ARGS run --scheme ${scheme} --image ${mtk_dir}/vrb4.img --settings ${mtk_settings}/vrb-fmd4.settings
                --set "Feature set=0" --bad 1:3,202,101 --bad 3:12 ${mtk_jobs})
endforeach()

# 178's debug console: the FMD 4 region headers of four regions, the data passing over the second
# (progsim's stderr follows its stdout here); the FMD 5 group and its remap block found past the
# bad blocks 307 and 306 of Skt1, through entries of other tags. 185 prints none of these lines.
set(vrb_regions --image ${mtk_dir}/vrb4gap.img --settings ${mtk_settings}/vrb-fmd4.settings
                --set "FileSystem Physical number of Blocks=1024" --bad 1:3,202,101 --bad 3:12 ${mtk_jobs})
mtk_road(road_178_console_fmd4 0
         "${mtk_pass}.*pattern block 25 programmed\n.*pattern block 28 programmed\n.*Make m_dwReMapIndex\n.*Make Pattern blk for region0 : 25 ==> 100\nNo DATA Make Pattern blk for region1 : 26 ==> 356\nMake Pattern blk for region2 : 27 ==> 612\nLAST Make Pattern blk for region3 : 28 ==> 868\n"
         ARGS run --debug --scheme 178 ${vrb_regions})
set(vrb_groups --image ${mtk_dir}/vrb5.img --settings ${mtk_settings}/vrb-fmd5.settings --bad 1:3,202,307,306
               --bad 3:12 ${mtk_jobs})
mtk_road(road_178_console_fmd5 0
         "${mtk_pass}.*region_num = 0 \n.*disk_loop = 0\ndisk_start = 10, disk_num_blks = 6, \nRegion.GroupNum = 3\nPhysicalBlkNum = 12, DataBlknum = 4\nRvdBlkStartLogAddr = 0, RvdBlkStartAddr = 4\nRegion.DataBlknum = 4\nremap_idx = 11  RvdBlkIdx\\[0\\]  = 4 \nphysical_blk = 307  \n.*remap_idx = 11  RvdBlkIdx\\[0\\]  = 4 \nphysical_blk = 305  \nremap_idx = 8  RvdBlkIdx\\[0\\]  = 4 \nphysical_blk = 304  \nremap_idx = 7  RvdBlkIdx\\[0\\]  = 4 \nphysical_blk = 303  \nFS map block : m_dwBlockMap\\[3\\]\\[11\\] = 303"
         ARGS run --debug --scheme 178 ${vrb_groups})
mtk_road(road_185_console 0 "${mtk_pass}" NOMATCH "Pattern blk|pattern block|disk_loop|Region.GroupNum|remap_idx"
         ARGS run --debug --scheme 185 ${vrb_groups})
mtk_road(road_185_console_fmd4 0 "${mtk_pass}" NOMATCH "Pattern blk|pattern block|disk_loop|Region.GroupNum|remap_idx"
         ARGS run --debug --scheme 185 ${vrb_regions})

# A second job on the same devices finds the scheme's own pages where it put them.
function(mtk_twice name match)
  cmake_parse_arguments(T "" "NOMATCH" "FIRST;SECOND" ${ARGN})
  string(REPLACE ";" "|" first "${T_FIRST}")
  string(REPLACE ";" "|" second "${T_SECOND}")
  add_test(NAME progsim_${name} COMMAND ${CMAKE_COMMAND} -DPROGSIM=$<TARGET_FILE:progsim> -DDEV=${mtk_dir}/${name}.dev
                                        "-DFIRST=${first}" "-DSECOND=${second}" "-DMATCH=${match}"
                                        "-DNOMATCH=${T_NOMATCH}"
                                        -P ${CMAKE_CURRENT_SOURCE_DIR}/mtk/twice.cmake)
  set_tests_properties(progsim_${name} PROPERTIES FIXTURES_REQUIRED mtk_images)
endfunction()
mtk_twice(road_185_readback "verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass"
          FIRST --scheme 185 --image ${mtk_dir}/vrb5.img --settings ${mtk_settings}/vrb-fmd5.settings --bad 1:3,202
                --bad 3:12 power-up erase program verify power-down
          SECOND --scheme 185 --image ${mtk_dir}/vrb5.img --settings ${mtk_settings}/vrb-fmd5.settings power-up verify
                 power-down)

# Scheme 232 on its IM image: fresh devices fall back to the mark scan; a second job finds the
# re-mark block by its indicator (no fall-back), with the default and with an operator's value.
# Factory bad blocks whose page 0 reads 00h show in the indicator scan as well.
set(mtk_232 --scheme 232 --image ${mtk_dir}/im.img --settings ${mtk_settings}/232.settings)
mtk_road(road_232 0 "${mtk_pass}" ARGS run ${mtk_232} --bad-page-zero 1:30 --bad 3:12 ${mtk_jobs})
mtk_road(road_232_fault 1 "Skt2 +FAIL.*Skt3 +pass" ARGS run ${mtk_232} --fault 2:program:4095 ${mtk_jobs})
mtk_twice(road_232_readback "BBMARK_PAGECHECK.*Skt1 bad blocks= < 1> 30,.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass"
          NOMATCH "As error met"
          FIRST ${mtk_232} --bad-page-zero 1:30 power-up erase program verify power-down
          SECOND ${mtk_232} power-up verify power-down)
mtk_twice(road_232_rmark_bi "verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass" NOMATCH "As error met"
          FIRST ${mtk_232} --set "MTK: Rmark pattern BI=0x5AA5" power-up erase program verify power-down
          SECOND ${mtk_232} --set "MTK: Rmark pattern BI=0x5AA5" power-up verify power-down)
add_test(NAME progsim_road_232_remark_page
         COMMAND ${CMAKE_COMMAND} -DPROGSIM=$<TARGET_FILE:progsim> -DDIR=${mtk_dir} "-DRUN=${mtk_232}"
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/mtk/remark_page.cmake)
set_tests_properties(progsim_road_232_remark_page PROPERTIES FIXTURES_REQUIRED mtk_images)
