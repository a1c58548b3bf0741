# Road tests of scheme 236, the device shared by a Monahans front (108) and a FlashFX 4.1 middle
# (210): each job through progsim on four sockets with factory bad blocks in the front, the FlashFX
# data area, the FlashFX reserve and the top reserve, twice on the same devices, then the dumped
# devices checked block by block and the built pages byte for byte (the road checker of
# tests/tools/dump_road.cmake).
#
# M = 6 front blocks, X = 5 top blocks: 210 manages blocks 6 .. 4090 as a device of 4,085 blocks
# (reserve 95 from its 3,990, header pair at the top of its reserve), and its header blocks are
# the job's logical blocks 3,996 and 3,997 - so the programmer's buffer covers the whole device.
#   Skt1: 3 (front: 108's replacement 4095) and 20 (210's 14: its replacement 4082, block 4088)
#   Skt2: 4090 (210's 4084, the top of its reserve: the header pair moves down) and 4093 (top X)
#   Skt3: 12 (210's 6: block 4088) and 4094 (top X)
# Every bad block is in 108's relocation table (N = 5: FF up to byte 23); the top-X ones show FF FF.
set(_mix_bad --bad 1:3,20 --bad 2:4090,4093 --bad 3:12,4094)
set(_mix_run --scheme 236 --fill device --set "MON: Number of Reserved blocks=5" ${_mix_bad})

function(mix_road name)
  progsim_checked_road(${name} monahans_road_check TOP 4086-4095 ${ARGN})
endfunction()

# The BMP page of the 4,085-block device (3,990 user blocks, block code 17, reserve 95, parity bits
# set) for header copy 0 and 1, the map entries of the top reserved blocks behind it, the tag in
# spare bytes 0..7 and the sector-0 ECC at spare 8 and 12.
set(_bmp_a DBC095777A5CF72C960F00801180)
set(_bmp_b 960F008011800008FFFF5F805F80FFFF)
set(_tag --bytes 2048:FFFF8A0C130FBBBB --code fx41)
function(mix_headers out first map)
  math(EXPR second "${first} + 1")
  set(${out} --page ${first}:0 --bytes 0:${_bmp_a}0000${_bmp_b}${map} ${_tag}
             --page ${second}:0 --bytes 0:${_bmp_a}FFFF${_bmp_b}${map} ${_tag} PARENT_SCOPE)
endfunction()
set(_hh FFFFFF7FFFFFFF7F)  # the header pair in entries 0 and 1 (blocks 4090 and 4089)
mix_headers(_hd1 3996 ${_hh}0E000080)          # 4088 replaces 210's 14
mix_headers(_hd2 3996 FEFFFF7F${_hh})          # 4090 bad, the pair one lower
mix_headers(_hd3 3996 ${_hh}06000080)          # 4088 replaces 210's 6
mix_headers(_hd4 3996 ${_hh})

set(_nr --page 0:63 --ff 4-23 --bytes)
set(_skt1 --map 3:4095,20:4088,3996:4089,3997:4090 ${_nr} 0:4E5202000300FF0F1400FE0F ${_hd1})
set(_skt2 --map 3996:4088,3997:4089 ${_nr} 0:4E520200FA0FFF0FFD0FFFFF ${_hd2})
set(_skt3 --map 12:4088,3996:4089,3997:4090 ${_nr} 0:4E5202000C00FF0FFE0FFFFF ${_hd3})
set(_skt4 --map 3996:4089,3997:4090 ${_nr} 0:4E520000 ${_hd4})

mix_road(236 TWICE RUN ${_mix_run} SKT1 ${_skt1} SKT2 ${_skt2} SKT3 ${_skt3} SKT4 ${_skt4})

# A program fault in a table page, a header block, or a front or FlashFX replacement block fails
# that socket only; the others keep their pages.
mix_road(236_table_fault EXIT 1 MATCH "Skt1 +pass.*Skt2 +FAIL.*Skt3 +pass.*Skt4 +pass"
         RUN ${_mix_run} --fault 2:program:0:63 SKT1 ${_skt1} SKT3 ${_skt3} SKT4 ${_skt4})
mix_road(236_header_fault EXIT 1 MATCH "Skt1 +pass.*Skt2 +pass.*Skt3 +pass.*Skt4 +FAIL"
         RUN ${_mix_run} --fault 4:program:4089 SKT1 ${_skt1} SKT2 ${_skt2} SKT3 ${_skt3})
mix_road(236_front_replacement_fault EXIT 1 MATCH "Skt1 +FAIL.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass"
         RUN ${_mix_run} --fault 1:program:4095 SKT2 ${_skt2} SKT3 ${_skt3} SKT4 ${_skt4})
mix_road(236_flashfx_replacement_fault EXIT 1 MATCH "Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL.*Skt4 +pass"
         RUN ${_mix_run} --fault 3:program:4088 SKT1 ${_skt1} SKT2 ${_skt2} SKT4 ${_skt4})

# Front and top reserve that leave no FlashFX area are refused before anything is built.
progsim_case(road_236_no_flashfx_area 3
             "fatal error 553 .*Monahans blocks and reserved blocks leave no FlashFX area"
             ARGS run --scheme 236 --fill device --set "MON: Number of Reserved blocks=4090" power-up)
