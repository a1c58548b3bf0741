// The NAND commands the algorithm sends, and the feature that switches the part's array mode.
#ifndef NANDCOMMANDS_H
#define NANDCOMMANDS_H

#include "basetypes.h"

namespace nandcmd {

constexpr u8 READ = 0x00;
constexpr u8 READ_CONFIRM = 0x30;
constexpr u8 SPARE_READ = 0x50;  // small-page parts: read from the spare area
constexpr u8 ERASE = 0x60;
constexpr u8 ERASE_CONFIRM = 0xD0;
constexpr u8 PROGRAM = 0x80;
constexpr u8 PROGRAM_CONFIRM = 0x10;
constexpr u8 STATUS = 0x70;
constexpr u8 READ_ID = 0x90;
constexpr u8 RESET = 0xFF;
constexpr u8 SET_FEATURES = 0xEF;
constexpr u8 GET_FEATURES = 0xEE;
constexpr u8 READ_UNIQUE_ID = 0xED;

// Feature address 90h, array operation mode: parameter P1 bit 0 OTP area, bit 3 on-chip ECC.
constexpr u8 FEATURE_OPMODE = 0x90;
constexpr u8 OPMODE_OTP = 0x01;
constexpr u8 OPMODE_ECC = 0x08;

}  // namespace nandcmd

#endif
