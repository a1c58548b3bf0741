# Road of scheme 263 ("Datalight FlashFX Tera"): factory bad blocks in the data area (Skt1, Skt3) and in the
# reserve (Skt2); the header pages byte for byte, the replaced blocks beside the image's.
set(RUN_ARGS --scheme 263 --fill device --bad 1:20,21 --bad 3:12 --bad 2:4095,4093 --set "ECC store from=32")
set(PAGES
    "4:4095:0=64 42*2 4d 35 2e 30*2 00*4 0c 00*3 40 00 0b 00 52 00*3 ae 0f 00*2 52 00*3 01 00*3 fe 0f 00*6 7e 56 14 94 ff 0f 00 10 fe 0f 00 10 ff*1993 0f 42 64 d9 12 ff*26 b1 1f fb ff*9 c2*2 ff*18"
    "1:4095:0=64 42*2 4d 35 2e 30*2 00*4 0c 00*3 40 00 0b 00 52 00*3 ae 0f 00*2 52 00*3 01 00*3 fe 0f 00*6 de a7 54 27 ff 0f 00 10 fe 0f 00 10 14 00*3 15 00*3 ff*1985 0f 42 64 d9 12 ff*26 32 2f f3 ff*9 c2*2 ff*18"
    "3:4095:0=64 42*2 4d 35 2e 30*2 00*4 0c 00*3 40 00 0b 00 52 00*3 ae 0f 00*2 52 00*3 01 00*3 fe 0f 00*6 9c 07 9d 88 ff 0f 00 10 fe 0f 00 10 0c 00*3 ff*1989 0f 42 64 d9 12 ff*26 d6 9e 12 ff*9 c2*2 ff*18"
    "2:4094:0=64 42*2 4d 35 2e 30*2 00*4 0c 00*3 40 00 0b 00 52 00*3 ae 0f 00*2 52 00*3 01 00*3 fc 0f 00*6 2f a7 65 ac ff 0f 00*2 fe 0f 00 10 fd 0f 00*2 fc 0f 00 10 ff*1985 0f 42 64 d9 12 ff*26 47 8e 1b ff*9 c2*2 ff*18"
)
set(SAME 1:4093=4:20 1:4092=4:21 3:4093=4:12 2:20=4:20 1:22=4:22)
# A program fault on the header of Skt2.
set(FAULT_SOCKET 2)
set(FAULT_BLOCK 4094)
