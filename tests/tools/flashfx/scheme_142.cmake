# Road of scheme 142 ("FlashFX Pro 3.0 with MarvelECC"): factory bad blocks in the data area (Skt1, Skt3) and in the
# reserve (Skt2); the header pages byte for byte, the replaced blocks beside the image's.
set(RUN_ARGS --scheme 142 --fill device --bad 1:20,21 --bad 3:12 --bad 2:4095,4093)
set(PAGES
    "4:4094:0=db c0 95 77 7a 5c f7 2c a0 0f 00 80 11 80 00*2 a0 0f 00 80 11 80 00 08 ff*2 60 80 60 80 ff*5 7f ff*3 7f ff*2048 0c dc ff fc 08 00*19"
    "4:4095:0=db c0 95 77 7a 5c f7 2c a0 0f 00 80 11 80 ff*2 a0 0f 00 80 11 80 00 08 ff*2 60 80 60 80 ff*5 7f ff*3 7f ff*2048 0c dc ff fc 08 00*19"
    "1:4094:0=db c0 95 77 7a 5c f7 2c a0 0f 00 80 11 80 00*2 a0 0f 00 80 11 80 00 08 ff*2 60 80 60 80 ff*5 7f ff*3 7f 14 00*2 80 15 00*2 80 ff*2040 59 ce ea 3c 19 00*19"
    "1:4095:0=db c0 95 77 7a 5c f7 2c a0 0f 00 80 11 80 ff*2 a0 0f 00 80 11 80 00 08 ff*2 60 80 60 80 ff*5 7f ff*3 7f 14 00*2 80 15 00*2 80 ff*2040 59 ce ea 3c 19 00*19"
    "3:4094:0=db c0 95 77 7a 5c f7 2c a0 0f 00 80 11 80 00*2 a0 0f 00 80 11 80 00 08 ff*2 60 80 60 80 ff*5 7f ff*3 7f 0c 00*2 80 ff*2044 f0 cd aa d6 19 00*19"
    "3:4095:0=db c0 95 77 7a 5c f7 2c a0 0f 00 80 11 80 ff*2 a0 0f 00 80 11 80 00 08 ff*2 60 80 60 80 ff*5 7f ff*3 7f 0c 00*2 80 ff*2044 f0 cd aa d6 19 00*19"
    "2:4091:0=db c0 95 77 7a 5c f7 2c a0 0f 00 80 11 80 00*2 a0 0f 00 80 11 80 00 08 ff*2 60 80 60 80 ff*2 fe ff*2 7f fe ff*2 7f fe ff*2 7f ff*3 7f ff*3 7f ff*2036 59 c4 40 16 31 00*19"
    "2:4092:0=db c0 95 77 7a 5c f7 2c a0 0f 00 80 11 80 ff*2 a0 0f 00 80 11 80 00 08 ff*2 60 80 60 80 ff*2 fe ff*2 7f fe ff*2 7f fe ff*2 7f ff*3 7f ff*3 7f ff*2036 59 c4 40 16 31 00*19"
)
set(SAME 1:4093=4:20 1:4092=4:21 3:4093=4:12 2:20=4:20 1:22=4:22)
# A program fault on header copy 0 of Skt2.
set(FAULT_SOCKET 2)
set(FAULT_BLOCK 4091)
