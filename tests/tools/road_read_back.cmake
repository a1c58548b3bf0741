# A read job on the devices of a passing program and verify, through progsim on four sockets with
# factory bad blocks, for the schemes whose maps leave logical blocks on no device block of a
# socket (gaps between partitions, padding, the blocks past a partition's image part, deselected
# blocks, reserved areas): the read passes on every socket and changes no device
# (read_back.cmake). One row a case: "name scheme | settings, image and fill of both runs |
# factory bad blocks".
set(rb_efs ${CMAKE_CURRENT_SOURCE_DIR}/efs)
set(rb_part ${CMAKE_CURRENT_SOURCE_DIR}/partition)
set(rb_mtk ${CMAKE_CURRENT_SOURCE_DIR}/mtk)
set(rb_mtk_images ${CMAKE_CURRENT_BINARY_DIR}/mtk)
set(rb_ce ${CMAKE_CURRENT_SOURCE_DIR}/ctlecc)
set(rb_boot_image ${CMAKE_CURRENT_BINARY_DIR}/ctlecc/boot.img)
set(rb_efs_bad "--bad 1:3 --bad 2:25 --bad 3:20 --bad 4:10,11")
set(rb_part_bad "--bad 1:3 --bad 2:9 --bad 3:12 --bad 4:19,20")
set(rb_qmp "--settings ${rb_part}/qmp.settings --fill device")
set(rb_smp "--settings ${rb_part}/smp.settings --fill device")
set(rb_v21 "--settings ${rb_part}/v21.settings --fill device")
# 156 over the whole device: a skip partition of 256 blocks, then a BB map partition with
# downward skip.
set(rb_156_device "--set \"QMP Partition 1 Start=0\" --set \"QMP Partition 1 End=255\" --set \"QMP Partition 1 Length=250\" --set \"QMP Partition 1 Style=1\" --set \"QMP Partition 2 Start=256\" --set \"QMP Partition 2 End=4095\" --set \"QMP Partition 2 Length=3800\" --set \"QMP Partition 2 Style=2\" --fill device")

set(read_back_rows
    "9 9 | --settings ${rb_efs}/efs.settings | --bad 1:3 --bad 2:25 --bad 4:10,11"
    "56 56 | --settings ${rb_efs}/efs.settings | ${rb_efs_bad}"
    # Skt4's five bad blocks in the code partition push its last gap block onto the FS start.
    "43 43 | --settings ${rb_efs}/efs.settings | --bad 1:3 --bad 2:25 --bad 3:20 --bad 4:1,2,3,4,5"
    "118 118 | --settings ${rb_efs}/kelvar.settings --fill 1040 | --bad 1:5 --bad 2:384 --bad 3:1030 --bad 4:200"
    "141 141 | --fill device | --bad 1:20,200 --bad 3:60 --bad 2:4095,4093"
    "26 26 | ${rb_qmp} | ${rb_part_bad}"
    "217 217 | ${rb_qmp} | ${rb_part_bad}"
    "219 219 | ${rb_qmp} | ${rb_part_bad}"
    "231 231 | ${rb_qmp} | ${rb_part_bad}"
    "259 259 | ${rb_qmp} | ${rb_part_bad}"
    "261 261 | ${rb_qmp} | ${rb_part_bad}"
    "190 190 | ${rb_qmp} | ${rb_part_bad}"
    "153 153 | ${rb_qmp} | ${rb_part_bad}"
    "105 105 | ${rb_qmp} | ${rb_part_bad}"
    "116 116 | ${rb_qmp} | ${rb_part_bad}"
    "114 114 | ${rb_qmp} | ${rb_part_bad}"
    "129 129 | ${rb_qmp} | ${rb_part_bad}"
    "160 160 | ${rb_qmp} | --bad 1:3 --bad 3:12,2050,4095 --bad 4:19,20"
    "184 184 | ${rb_qmp} | ${rb_part_bad}"
    "86 86 | ${rb_qmp} | --bad 1:4067 --bad 2:4073 --bad 3:4076 --bad 4:4083,4084"
    "136 136 | --settings ${rb_part}/imp.settings --fill device | ${rb_part_bad}"
    "221 221 | --settings ${rb_part}/brevik_v2.settings --fill device | ${rb_part_bad}"
    "243 243 | --settings ${rb_part}/mbbs.settings --fill device | --bad 1:3 --bad 2:9 --bad 3:22 --bad 4:12,19,20"
    "66 66 | ${rb_smp} | ${rb_part_bad}"
    "215 215 | ${rb_smp} | ${rb_part_bad}"
    "120 120 | ${rb_smp} | ${rb_part_bad}"
    "149 149 | ${rb_smp} | --bad 1:13 --bad 2:19 --bad 3:12 --bad 4:20,31"
    "115 115 | ${rb_v21} | ${rb_part_bad}"
    "266 266 | ${rb_v21} | ${rb_part_bad}"
    "182 182 | ${rb_v21} | ${rb_part_bad}"
    "156 156 | --settings ${CMAKE_CURRENT_SOURCE_DIR}/tablepage/mixed.settings | --bad 1:3,2050,4000 --bad 2:12 --bad 3:25,30 --bad 4:4095"
    "156_device 156 | ${rb_156_device} | --bad 1:3,200 --bad 2:12 --bad 3:300,4000 --bad 4:4095"
    "99 99 | --image ${rb_mtk_images}/ftl.img --settings ${rb_mtk}/99.settings | --bad 1:3,21 --bad 3:12"
    "157 157 | --image ${rb_mtk_images}/ftl.img --settings ${rb_mtk}/157-classic.settings | --bad 1:3,21 --bad 2:9 --bad 3:12"
    "178 178 | --image ${rb_mtk_images}/vrb4.img --settings ${rb_mtk}/vrb-fmd4.settings | --bad 1:3,202,101 --bad 3:12"
    "178_mode0 178 | --image ${rb_mtk_images}/vrb4.img --settings ${rb_mtk}/vrb-fmd4.settings --set \"Feature set=0\" | --bad 1:3,202,101 --bad 3:12"
    "185_mode0 185 | --image ${rb_mtk_images}/vrb4.img --settings ${rb_mtk}/vrb-fmd4.settings --set \"Feature set=0\" | --bad 1:3,202,101 --bad 3:12"
    "232 232 | --image ${rb_mtk_images}/im.img --settings ${rb_mtk}/232.settings | --bad-page-zero 1:30 --bad 3:12"
    "134 134 | --image ${rb_boot_image} --fill device | --bad 2:5,4093,4095 --bad 1:20 --bad 3:12 --bad 4:2000"
    "237 237 | --settings ${rb_ce}/kwps.settings --fill device | --bad 1:3 --bad 3:20,21 --bad 2:4095"
    "249 249 | --settings ${rb_ce}/mbbs_bch4.settings --fill device | --bad 1:4 --bad 2:4095 --bad 3:12"
    "197 197 | --settings ${rb_ce}/smp.settings --fill device | --bad 1:5 --bad 2:2050 --bad 3:8,9,10,11"
    "203 203 | --set \"Ondray FileSystem Partition Length=28\" --fill device | --bad 1:20,21 --bad 3:12"
    "209 209 | --fill device | --bad 1:20,21 --bad 3:12"
    "213 213 | | --bad 1:20,21 --bad 3:12"
    "213_partitions 213 | --settings ${CMAKE_CURRENT_SOURCE_DIR}/skiptable/mtd.settings --fill device | --bad 1:20,21 --bad 3:12"
    # Skt2's bad block 4093 lies in the reserved area.
    "218 218 | --fill device | --bad 1:10 --bad 2:4093 --bad 3:12 --bad 4:4000"
    "227 227 | --set \"Hardware ECC=0\" --fill device | --bad-page-zero 2:4095 --bad-page-zero 1:20,21 --bad-page-zero 4:3000"
    "244 244 | --settings ${CMAKE_CURRENT_SOURCE_DIR}/remap/tq_mpf.settings --fill device | --bad-page-zero 3:10 --bad-page-zero 1:150,151 --bad-page-zero 2:2500"
)

foreach(row ${read_back_rows})
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 head)
  list(GET fields 1 run)
  list(GET fields 2 bad)
  separate_arguments(head UNIX_COMMAND "${head}")
  list(GET head 0 name)
  list(GET head 1 scheme)
  separate_arguments(run UNIX_COMMAND "${run}")
  separate_arguments(bad UNIX_COMMAND "${bad}")
  add_test(NAME progsim_read_back_${name}
           COMMAND ${CMAKE_COMMAND} -DPROGSIM=$<TARGET_FILE:progsim> -DDIR=${CMAKE_CURRENT_BINARY_DIR}/read_back_${name}
                   "-DRUN=--scheme;${scheme};${run}" "-DBAD=${bad}" -P ${CMAKE_CURRENT_SOURCE_DIR}/read_back.cmake)
  if(run MATCHES "${rb_mtk_images}")
    set_tests_properties(progsim_read_back_${name} PROPERTIES FIXTURES_REQUIRED mtk_images)
  elseif(run MATCHES "${rb_boot_image}")
    set_tests_properties(progsim_read_back_${name} PROPERTIES FIXTURES_REQUIRED ctlecc_boot_image
                                                             RESOURCE_LOCK ctlecc_boot_image)
  endif()
endforeach()
