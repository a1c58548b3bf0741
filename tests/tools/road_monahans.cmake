# Road tests of the Monahans relocation-table and file-system schemes: each job through progsim on
# four sockets with factory bad blocks in the data area and in the reserve, twice on the same
# devices, then the dumped devices checked block by block and the built page byte for byte.
# Socket 1 has bad blocks 20, 21 and 4095, socket 3 12 and 4090 (socket 2 7 and 4016 for scheme 11).
set(_mon ${CMAKE_CURRENT_SOURCE_DIR}/monahans)
set(_mon_bad --bad 1:20,21,4095 --bad 3:12,4090)

function(monahans_road name)
  progsim_checked_road(${name} monahans_road_check ${ARGN})
endfunction()

# The relocation table of block 0's last page: socket 1 lists 20 -> 4094 (4095 is bad), 21 -> 4093 and
# 4095 (FF FF: in the reserved area); socket 3 12 -> 4095 and 4090 (FF FF); an empty table on socket 2.
# Table bytes up to 4N + 3 = 67 are FF behind the entries.
set(_nr1 --map 20:4094,21:4093 --page 0:63 --ff 4-67 --bytes 0:4E5203001400FE0F1500FD0FFF0FFFFF)
set(_nr3 --map 12:4095 --page 0:63 --ff 4-67 --bytes 0:4E5202000C00FF0FFA0FFFFF)
set(_nr2 --page 0:63 --ff 4-67 --bytes 0:4E520000)
monahans_road(108 TWICE TOP 4088-4095 RUN --scheme 108 --settings ${_mon}/mon16.settings ${_mon_bad}
              SKT1 ${_nr1} --code hamming6 SKT2 ${_nr2} --code hamming6 SKT3 ${_nr3} --code hamming6)
# The other members differ in the spare code only.
foreach(row "201;atmel" "230;onchip" "233;hamming6" "248;bch")
  list(GET row 0 id)
  list(GET row 1 code)
  monahans_road(${id} TWICE TOP 4088-4095 RUN --scheme ${id} --settings ${_mon}/mon16.settings ${_mon_bad}
                SKT1 ${_nr1} --code ${code})
endforeach()

# Scheme 225 counts down from 4095 as scheme 108 does; its table area is 4N + 4 = 404 bytes and FF FF
# applies from 3,996 on. Counted up ("Reserved block direction" 2) the replacements start at 4,015.
set(_br --page 0:63 --ff 4-403 --code bch)
monahans_road(225 TWICE TOP 4088-4095 RUN --scheme 225 --settings ${_mon}/bootrom100.settings ${_mon_bad}
              SKT1 --map 20:4094,21:4093 ${_br} --bytes 0:4E5203001400FE0F1500FD0FFF0FFFFF
              SKT3 --map 12:4095 ${_br} --bytes 0:4E5202000C00FF0FFA0FFFFF)
monahans_road(225_up TWICE TOP 4012-4019
              RUN --scheme 225 --settings ${_mon}/bootrom100.settings --set "Reserved block direction=2" ${_mon_bad}
              SKT1 --map 20:4015,21:4016 ${_br} --bytes 0:4E5203001400AF0F1500B00FFF0FFFFF
              SKT3 --map 12:4015 ${_br} --bytes 0:4E5202000C00AF0FFA0FFFFF)

# Scheme 11: the map over page 0 of block 0 from byte 8, replacements counted up from 4,016 (socket
# 2's 4016 is bad: its 7 goes to 4017).
set(_fs --page 0:0 --ff 8-2111)
monahans_road(11 TWICE TOP 4014-4021 RUN --scheme 11 ${_mon_bad} --bad 2:7,4016
              SKT1 --map 20:4016,21:4017 ${_fs} --bytes 8:1400B00F1500B10FFF0FB20F
              SKT2 --map 7:4017 ${_fs} --bytes 8:0700B10FB00FB20F
              SKT3 --map 12:4016 ${_fs} --bytes 8:0C00B00FFA0FB10F)

# Scheme 166: the skip placement and the HCC EFFS table page (CRC and check word by the checker).
set(_effs --page 0:63 --ff 0-2111 --bytes 0:42231ABB --bytes 2056:53749878 --code effs)
monahans_road(166 TWICE TOP 32-40 RUN --scheme 166 ${_mon_bad}
              SKT1 --skip 20,21,4095 ${_effs} --bytes 8:030014001500FF0F
              SKT3 --skip 12,4090 ${_effs} --bytes 8:02000C00FA0F
              SKT4 ${_effs} --bytes 8:0000)

# A program fault in a table page or a replacement block fails that socket only; the others keep
# their pages.
set(_fail1 "Skt1 +FAIL.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass")
set(_fail2 "Skt1 +pass.*Skt2 +FAIL.*Skt3 +pass.*Skt4 +pass")
set(_fail3 "Skt1 +pass.*Skt2 +pass.*Skt3 +FAIL.*Skt4 +pass")
monahans_road(108_table_fault EXIT 1 MATCH ${_fail2} TOP 4088-4095
              RUN --scheme 108 --settings ${_mon}/mon16.settings ${_mon_bad} --fault 2:program:0:63
              SKT1 ${_nr1} --code hamming6 SKT3 ${_nr3} --code hamming6)
monahans_road(108_replacement_fault EXIT 1 MATCH ${_fail1} TOP 4088-4095
              RUN --scheme 108 --settings ${_mon}/mon16.settings ${_mon_bad} --fault 1:program:4094
              SKT3 ${_nr3} --code hamming6)
monahans_road(225_table_fault EXIT 1 MATCH ${_fail3} TOP 4088-4095
              RUN --scheme 225 --settings ${_mon}/bootrom100.settings ${_mon_bad} --fault 3:program:0:63
              SKT1 --map 20:4094,21:4093 ${_br} --bytes 0:4E5203001400FE0F1500FD0FFF0FFFFF)
monahans_road(11_map_fault EXIT 1 MATCH ${_fail1} TOP 4014-4021
              RUN --scheme 11 ${_mon_bad} --fault 1:program:0:0
              SKT3 --map 12:4016 ${_fs} --bytes 8:0C00B00FFA0FB10F)
monahans_road(11_replacement_fault EXIT 1 MATCH ${_fail3} TOP 4014-4021
              RUN --scheme 11 ${_mon_bad} --fault 3:program:4016
              SKT1 --map 20:4016,21:4017 ${_fs} --bytes 8:1400B00F1500B10FFF0FB20F)
monahans_road(166_table_fault EXIT 1 MATCH ${_fail3} TOP 32-40
              RUN --scheme 166 ${_mon_bad} --fault 3:program:0:63
              SKT1 --skip 20,21,4095 ${_effs} --bytes 8:030014001500FF0F)

# A socket with more bad blocks than reserved ones fails with its message; the others are programmed.
progsim_case(road_108_too_many 1
             "Found too many bad blocks: 3, on DUT1, max allowed is 2.*Skt1 +FAIL.*Skt2 +pass.*Skt3 +pass.*Skt4 +pass"
             ARGS run --scheme 108 --set "MON: Number of Reserved blocks=2" ${_mon_bad}
                  power-up erase program verify power-down)
