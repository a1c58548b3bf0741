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
