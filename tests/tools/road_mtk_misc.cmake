# Road tests of schemes 238, 148, 214 and 250: each job through progsim on four sockets with
# factory bad blocks, then the dumped devices checked block by block against the scheme's layout
# (tests/mtk_misc/road_check.cpp). Schemes 238, 148 and 214 keep blocks at the device's top and
# run with a full-device buffer; scheme 250 runs on an image that carries its partition table.
set(_mm ${CMAKE_CURRENT_SOURCE_DIR}/mtk_misc)

function(mtk_misc_road name scheme)
  cmake_parse_arguments(R "READBACK;READ" "IMAGE;EXIT;MATCH" "RUN;DUMPS;SKT1;SKT2;SKT3;SKT4" ${ARGN})
  if(NOT R_DUMPS)
    set(R_DUMPS 0-40 4010-4095)
  endif()
  set(flags)
  foreach(flag READBACK READ)
    if(R_${flag})
      list(APPEND flags ${flag})
    endif()
  endforeach()
  progsim_checked_road(${name} mtk_misc_road_check SCHEME ${scheme} RUN ${R_RUN} IMAGE ${R_IMAGE} DUMPS ${R_DUMPS}
                       ${flags} EXIT ${R_EXIT} MATCH "${R_MATCH}" SKT1 ${R_SKT1} SKT2 ${R_SKT2} SKT3 ${R_SKT3}
                       SKT4 ${R_SKT4})
endfunction()

set(_fail1 "Skt1 +FAIL.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")
set(_fail2 "Skt1 +pass.*Skt2 +FAIL.*Skt3 +pass.*Skt4 +pass")
set(_fail3 "Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL.*Skt4 +pass")

# Scheme 238: the skip placement and the mark block on 4,095 with the socket's list page; a second
# job verifies the pages against what the scheme builds from the same devices. Then a new device
# set with fewer bad blocks: its list page holds its own block only.
set(_238 --fill device --settings ${_mm}/mark6516.settings)
mtk_misc_road(238 238 READBACK RUN ${_238} --bad 2:7,1000 --bad 4:12 DUMPS 0-40 990-1010 4088-4095
              SKT2 --bad 7,1000 SKT4 --bad 12 SKT1 --bad none)
mtk_misc_road(238_new_set 238 RUN ${_238} --bad 2:7 DUMPS 0-10 4088-4095 SKT2 --bad 7)
# The operator's mark position 5 (the scan then reads that spare word: page-0 marks).
mtk_misc_road(238_position 238 RUN --fill device --set "BB: mark position=5" --bad-page-zero 3:7,1000
              DUMPS 0-10 4088-4095 SKT3 --bad 7,1000 --markpos 5)
# A bad mark block fails its socket at power-up; a socket with the most bad blocks below the mark
# block would reach it, and fails too. The others are programmed.
progsim_case(road_238_mark_bad 1 "Mark block #4095 is bad on Skt1.*${_fail1}"
             ARGS run --scheme 238 ${_238} --bad 1:4095 --bad 3:12 power-up erase program verify power-down)
mtk_misc_road(238_fault 238 EXIT 1 MATCH ${_fail2} RUN ${_238} --bad 4:12 --fault 2:program:4095
              DUMPS 0-10 4088-4095 SKT4 --bad 12)
mtk_misc_road(238_erase_fault 238 EXIT 1 MATCH ${_fail3} RUN ${_238} --bad 4:12 --fault 3:erase:4095
              DUMPS 0-10 4088-4095 SKT4 --bad 12)

# Scheme 148: image blocks on their own blocks, bad ones on the reserve from 4,014 up, the table
# blocks 4,095 and 4,094 (4,094 and 4,093 on socket 3, whose 4,095 is bad).
set(_148 --fill device --settings ${_mm}/ylk.settings)
set(_148_sizes --table-size 80 --mask-size 512)
mtk_misc_road(148 148 READBACK RUN ${_148} --bad 1:10,4014 --bad 3:12,20,4095 --bad 4:4020
              SKT1 --bad 10,4014 ${_148_sizes} SKT3 --bad 12,20,4095 ${_148_sizes} SKT4 --bad 4020 ${_148_sizes}
              SKT2 ${_148_sizes})
mtk_misc_road(148_fault 148 EXIT 1 MATCH ${_fail1} RUN ${_148} --bad 1:10 --bad 3:12 --fault 1:program:4014
              SKT3 --bad 12 ${_148_sizes})
mtk_misc_road(148_table_fault 148 EXIT 1 MATCH ${_fail3} RUN ${_148} --bad 1:10 --bad 3:12 --fault 3:program:4095:3
              SKT1 --bad 10 ${_148_sizes})
mtk_misc_road(148_erase_fault 148 EXIT 1 MATCH ${_fail2} RUN ${_148} --bad 1:10 --fault 2:erase:4094
              SKT1 --bad 10 ${_148_sizes})
# A bit mask too small for a bad block fails that socket only.
progsim_case(road_148_overflow 1 "Bad block Table overflow : 1 bad blocks on DUT4.*${_fail1}"
             ARGS run --scheme 148 --fill device --set "Bad Block Table Size=80" --set "Bit Mask Table Size=1" --bad 1:10
                  --bad 3:3 power-up erase program verify power-down)

# Tables of size 0 are empty: the devices without bad blocks pass, the one with a bad block fails.
foreach(sizes "Bad Block Table Size=0;Bit Mask Table Size=512" "Bad Block Table Size=80;Bit Mask Table Size=0")
  string(REGEX REPLACE "^Bad Block Table Size=([0-9]+);.*=([0-9]+)$" "\\1_\\2" tag "${sizes}")
  list(GET sizes 0 table)
  list(GET sizes 1 mask)
  progsim_case(road_148_empty_${tag} 1 "program: done.*verify: done.*Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL.*Skt4 +pass"
               ARGS run --scheme 148 --fill device --set ${table} --set ${mask} --bad 3:3 power-up erase program verify
                    power-down)
endforeach()

# Scheme 214: bad image blocks on the reserve from 4,095 down, the map sectors on the reserve's
# first two good blocks (4,015 and 4,016 on socket 3, whose 4,014 is bad).
mtk_misc_road(214 214 READBACK RUN --fill device --bad 1:20,21 --bad 3:12,4014,4095 --bad 4:4050
              SKT1 --bad 20,21 SKT3 --bad 12,4014,4095 SKT4 --bad 4050 SKT2 --bad none)
mtk_misc_road(214_fault 214 EXIT 1 MATCH ${_fail1} RUN --fill device --bad 1:20 --bad 3:12 --fault 1:program:4095
              SKT3 --bad 12)
mtk_misc_road(214_map_fault 214 EXIT 1 MATCH ${_fail3} RUN --fill device --bad 1:20 --bad 3:12 --fault 3:program:4014:0
              SKT1 --bad 20)
mtk_misc_road(214_erase_fault 214 EXIT 1 MATCH ${_fail2} RUN --fill device --bad 1:20 --fault 2:erase:4015
              SKT1 --bad 20)

# Scheme 250: the two-partition table of image block 0; socket 2 has block 3 bad (its second
# blank block finds no room in partition 0), socket 4 block 13 in the plain partition. The second
# run reads the devices too.
mtk_misc_road(250 250 READBACK READ IMAGE 250 RUN --bad 2:3 --bad 4:13 DUMPS 0-45 SKT2 --bad 3 SKT4 --bad 13 SKT1 --bad none)
# Three bad blocks in partition 0 leave it one block short: that socket fails with its line.
mtk_misc_road(250_short 250 IMAGE 250 EXIT 1 MATCH "Not enough blocks in partition 0 on SKT 1.*${_fail1}"
              RUN --bad 1:1,2,3 DUMPS 0-45 SKT2 --bad none)
mtk_misc_road(250_header_fault 250 IMAGE 250 EXIT 1 MATCH ${_fail3} RUN --bad 1:3 --fault 3:program:10:0
              DUMPS 0-45 SKT1 --bad 3)
