# The flash-driver header schemes on the road: each job through progsim on four sockets with
# factory bad blocks in the data area and in the reserve, the dumped devices checked byte for byte,
# again on the same devices, and with a program fault on one socket's header or replacement block.
# Their header blocks sit at the top of the device, so the programmer's buffer covers all of it.
foreach(scheme 76 142 141 210 212 206 208 263)
  add_test(NAME progsim_road_flashfx_${scheme}
           COMMAND ${CMAKE_COMMAND} -DPROGSIM=$<TARGET_FILE:progsim> -DDIR=${CMAKE_CURRENT_BINARY_DIR}
                   -DCASE=${CMAKE_CURRENT_SOURCE_DIR}/flashfx/scheme_${scheme}.cmake
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/flashfx/road_check.cmake)
endforeach()
