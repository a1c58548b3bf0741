# Road of scheme 141 ("TI X-Loader and FFX3.0"): factory bad blocks in the data area (Skt1, Skt3) and in the
# reserve (Skt2); the header pages byte for byte, the replaced blocks beside the image's.
set(RUN_ARGS --scheme 141 --fill device --bad 1:20,200 --bad 3:60 --bad 2:4095,4093)
set(PAGES
    "4:4094:0=db c0 95 77 7a 5c f7 2c ff 0e 00*3 80 00*2 ff 0e 00*3 80 00 08 ff*2 5c 80 5c 80 ff*5 7f ff*3 7f ff*2072"
    "4:4095:0=db c0 95 77 7a 5c f7 2c ff 0e 00*3 80 ff*3 0e 00*3 80 00 08 ff*2 5c 80 5c 80 ff*5 7f ff*3 7f ff*2072"
    "1:4094:0=db c0 95 77 7a 5c f7 2c ff 0e 00*3 80 00*2 ff 0e 00*3 80 00 08 ff*2 5c 80 5c 80 ff*5 7f ff*3 7f 23 00*3 ff*2068"
    "1:4095:0=db c0 95 77 7a 5c f7 2c ff 0e 00*3 80 ff*3 0e 00*3 80 00 08 ff*2 5c 80 5c 80 ff*5 7f ff*3 7f 23 00*3 ff*2068"
    "3:4094:0=db c0 95 77 7a 5c f7 2c ff 0e 00*3 80 00*2 ff 0e 00*3 80 00 08 ff*2 5c 80 5c 80 ff*5 7f ff*3 7f ff*2072"
    "3:4095:0=db c0 95 77 7a 5c f7 2c ff 0e 00*3 80 ff*3 0e 00*3 80 00 08 ff*2 5c 80 5c 80 ff*5 7f ff*3 7f ff*2072"
    "2:4091:0=db c0 95 77 7a 5c f7 2c ff 0e 00*3 80 00*2 ff 0e 00*3 80 00 08 ff*2 5c 80 5c 80 ff*2 fe ff*2 7f fe ff*2 7f fe ff*2 7f ff*3 7f ff*3 7f ff*2060"
    "2:4092:0=db c0 95 77 7a 5c f7 2c ff 0e 00*3 80 ff*3 0e 00*3 80 00 08 ff*2 5c 80 5c 80 ff*2 fe ff*2 7f fe ff*2 7f fe ff*2 7f ff*3 7f ff*3 7f ff*2060"
    "4:52:0=ff*2112"
    "4:109:0=ff*2112"
)
set(SAME 1:21=4:20 1:31=4:30 1:4093=4:200 3:61=4:60 3:109=4:108 2:60=4:60)
# A program fault on the replacement of block 200 of Skt1.
set(FAULT_SOCKET 1)
set(FAULT_BLOCK 4093)
