# Road of scheme 206 ("Datalight FlashFX Pro 3.3"): factory bad blocks in the data area (Skt1, Skt3) and in the
# reserve (Skt2); the header pages byte for byte, the replaced blocks beside the image's.
set(RUN_ARGS --scheme 206 --fill device --bad 1:20,21 --bad 3:12 --bad 2:4095,4093)
set(PAGES
    "4:4094:0=64 42*2 4d 35 2e 30*2 00*4 0c 00*3 40 00 0b 00 62 00*3 9e 0f 00*2 62 00*3 01 00*3 ff 0f 00*6 b6 86 bb e6 ff 0f 00 10 fe 0f 00 10 ff*2056"
    "1:4094:0=64 42*2 4d 35 2e 30*2 00*4 0c 00*3 40 00 0b 00 62 00*3 9e 0f 00*2 62 00*3 01 00*3 ff 0f 00*6 d6 26 07 90 ff 0f 00 10 fe 0f 00 10 14 00*3 15 00*3 ff*2048"
    "3:4094:0=64 42*2 4d 35 2e 30*2 00*4 0c 00*3 40 00 0b 00 62 00*3 9e 0f 00*2 62 00*3 01 00*3 ff 0f 00*6 03 3e*2 9e ff 0f 00 10 fe 0f 00 10 0c 00*3 ff*2052"
    "2:4092:0=64 42*2 4d 35 2e 30*2 00*4 0c 00*3 40 00 0b 00 62 00*3 9e 0f 00*2 62 00*3 01 00*3 fe 0f 00*6 34 97 6f b3 ff 0f 00*2 fe 0f 00 10 fd 0f 00*2 fc 0f 00 10 ff*2048"
)
set(SAME 1:4093=4:20 1:4092=4:21 3:4093=4:12 2:20=4:20 1:22=4:22)
# A program fault on the header of Skt4.
set(FAULT_SOCKET 4)
set(FAULT_BLOCK 4094)
