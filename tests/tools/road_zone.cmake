# The zone skip schemes 21 and 54 through progsim: a socket whose last zone holds bad blocks from
# 4,060 to the device's end has no block left for logical 4,000 (21) or 3,999 (54); the walk from
# block 4,060 runs past the device's last block, and the error says where and on which socket.
set(zone_bad "")
foreach(b RANGE 4060 4095)
  list(APPEND zone_bad ${b})
endforeach()
string(REPLACE ";" "," zone_bad "${zone_bad}")
foreach(scheme 21 54)
  progsim_case(road_${scheme}_past_the_end 3
               "blank-check: fatal error 40 at BadBlockMgr.cpp line [0-9]+: Block 4060 skips past the device's last block \\(4095\\) on Skt2"
               ARGS run --scheme ${scheme} --fill device --bad 2:${zone_bad} --bad 3:12 power-up erase blank-check program
                    power-down)
endforeach()
