// The FPGA NAND controller's layout as the driver reaches it: offsets in register 4's 64 KB page,
// register bits, and the mass-storage engine's fixed addresses. Shared by the driver's sources.
#ifndef NANDAPI_HW_H
#define NANDAPI_HW_H

#include "basetypes.h"
#include "hwbus.h"

namespace nandhw {

constexpr u32 PAGE_MASK = 0xFFFF0000;  // B = register 4's address with the low 16 bits cleared

// Offsets from B.
constexpr u32 SM_CTRL = 0x80;
constexpr u32 SM_CONFIG = 0x84;
constexpr u32 SM_COUNT = 0x88;
constexpr u32 SM_COMP_Q = 0x8C;
constexpr u32 SM_SWITCH_DATA = 0x90;
constexpr u32 SM_SWITCH_ROLE = 0x94;
constexpr u32 SM_SWITCH_KIND = 0x98;
constexpr u32 PIN_ROUTING = 0xA0;
constexpr u32 BIT_ERR_RESULT = 0xA4;
constexpr u32 EXT_PINS = 0xA8;
constexpr u32 SM_BUSYWAIT = 0xAC;
constexpr u32 SM_START_ADDR = 0xB0;
constexpr u32 RL_BRAM_ADDR = 0x250;
constexpr u32 PAGE_RAM = 0x10000;
constexpr u32 ADDR_RAM = 0x12000;
constexpr u32 PAGE_RAM3 = 0x14000;
constexpr u32 ERR_BIT_RECORDS = 0x16000;
constexpr u32 RL_PAGE_RAM = 0x18000;
constexpr u32 RL_PAGE_RAM3 = 0x1A400;  // the second half of the Nand-RL page RAM

// Sizes of the page RAMs and their banks.
constexpr u32 PAGE_RAM_BYTES = 16384;     // bank 1 and page RAM 3 together, for the RAM test
constexpr u32 PAGE_RAM_BANK_BYTES = 8192;  // each of page RAM and page RAM 3
constexpr u32 LOW_REV_SPARE_OFFSET = 4096;  // without page RAM 3 the spare bank sits here
constexpr u32 ADDR_RAM_WORDS = 16;
constexpr u32 ADDR_BANK2_WORD = 8;

// Control and status register.
constexpr u32 CTRL_BUSY = 0x1;
constexpr u32 CTRL_TIMEOUT_MASK = 0xF0;  // sockets that timed out
constexpr u32 CTRL_TIMEOUT_SHIFT = 4;
constexpr u32 CTRL_START_PROGRAM = 0x100;
constexpr u32 CTRL_START_COMPARE_A = 0x200;
constexpr u32 CTRL_START_COMPARE_B = 0x400;
constexpr u32 CTRL_RESET = 0x10000;
constexpr u32 CTRL_INPUT_SELECT = 0x20000;
// Configuration register.
constexpr u32 CFG_ADDR_BYTES = 0x7;
constexpr u32 CFG_TWO_BYTE_READ = 0x10;
constexpr u32 CFG_INTERLEAVED_VERIFY = 0x20;
constexpr u32 CFG_BUS_8 = 0x300;
constexpr u32 CFG_BUS_16 = 0x400;
constexpr u32 CFG_WAIT_SHIFT = 12;
constexpr u32 CFG_WAIT_MASK = 0x7000;
// Count register.
constexpr u32 COUNT_MASK = 0xFFFF;
constexpr u32 COUNT_TWO_BANKS = 0x20000000;
constexpr u32 COUNT_BANK2_SHIFT = 16;

// Register 4 (control pins) in legacy mode.
constexpr u32 PIN4_CE_MASK = 0xF;  // CE of sockets 0-3, active low
constexpr u32 PIN4_DATA_DRIVE = 0x40;
constexpr u32 LEGACY_ALE_MASK = 32;
constexpr u32 LEGACY_CLE_MASK = 16;
// Register 8 and 9 (pin drive) in legacy mode.
constexpr u32 PIN8_LEGACY_SET = 0x3F;
constexpr u32 PIN8_LEGACY_CLEAR = 0xC0;
constexpr u32 PIN8_DATA_DRIVE = 0x40;
constexpr u16 PIN9_LEGACY_CLEAR = 0x3;
// Register 26 (NAND mode).
constexpr u16 NANDMODE_LEGACY_PINS = 0x100;
// Register 5 (mode).
constexpr u16 MODE_EXT_PINS_ON = 0x4000;
// Register 7: per-socket address (and data) enable.
constexpr u16 ADDR_ENABLE_ALL = 0xFFFF;

// Mass-storage (streaming) engine, fixed addresses.
constexpr u32 MS_CTRL = 0xFA800218;
constexpr u32 MS_COUNT_A = 0xFA800228;
constexpr u32 MS_COUNT_B = 0xFA800240;
constexpr u32 MS_RAM_WINDOW = 0xFA824000;
constexpr u32 MS_BUSY = 0x400;
constexpr u32 MS_ERROR_BITS[3] = {0x800, 0x1000, 0x2000};
constexpr u32 MS_BUFFER = 0x4000;
constexpr u32 MS_LOAD = 0x20000;
constexpr u32 MS_WRAP = 0x800000;
constexpr u32 MS_PAGES_SHIFT = 24;
constexpr u32 MS_PAGES_MASK = 0x3F000000;
constexpr u32 MS_PAGES_MAX = 64;
constexpr u32 MS_MUX_MASK = 0xC0000000;
constexpr u32 MS_MUX_2 = 0x80000000;

// The processor's timer 1 counter (16-bit), which SM_Clear waits on.
constexpr u32 TCN1_ADDR = 0xFA20099C;

inline void Modify32(u32 addr, u32 clear, u32 set) { hwbus::Write32(addr, (hwbus::Read32(addr) & ~clear) | set); }
inline void Modify16(u32 addr, u16 clear, u16 set) {
  hwbus::Write16(addr, u16((hwbus::Read16(addr) & ~clear) | set));
}

}  // namespace nandhw

#endif
