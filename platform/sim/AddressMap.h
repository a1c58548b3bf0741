// Where the simulated programmer board puts things on the processor bus. The firmware stand-in
// hands these addresses to the module, as the real firmware hands out its board's.
#ifndef SIM_ADDRESSMAP_H
#define SIM_ADDRESSMAP_H

#include "basetypes.h"

namespace sim {

// Internal memory map of the processor (IMMR); the memory controller and timer 1 live in it.
constexpr u32 IMMR_BASE = 0xFA200000;
constexpr u32 IMMR_SIZE = 0x1000;
constexpr u32 SPR_IMMR = 638;

// The FPGA's chip select window. Register 4's 64 KB page is the base B of the derived registers
// and RAMs; the numbered registers sit above the page's first 0x100 bytes.
constexpr u32 FPGA_BASE = 0xFA400000;
constexpr u32 FPGA_SIZE = 0x100000;
constexpr u32 FPGA_REG_BASE = FPGA_BASE + 0x100;
constexpr u32 FPGA_REG_COUNT = 27;
constexpr u32 FpgaRegAddr(u32 index) { return FPGA_REG_BASE + 4 * index; }

// Data ports of the gang and single-socket accesses, and the compare registers.
constexpr u32 FPGA_SINGLE_PORT = FPGA_BASE + 0x200;
constexpr u32 FPGA_GANG_PORT = FPGA_BASE + 0x204;
constexpr u32 FPGA_CMP_VALUE = FPGA_BASE + 0x208;
constexpr u32 FPGA_CMP_MASK = FPGA_BASE + 0x20C;
constexpr u32 FPGA_ALT_PORT = FPGA_BASE + 0x210;

// Offsets in register 4's page (from FPGA_BASE). All 32-bit unless said.
constexpr u32 FPGA_SCOPE = 0x000C;        // 16-bit; bit 7 drives the scope pin
constexpr u32 SM_CTRL = 0x0080;           // page state machine control and status
constexpr u32 SM_CONFIG = 0x0084;
constexpr u32 SM_COUNT = 0x0088;
constexpr u32 SM_COMP_Q = 0x008C;         // per-socket compare-fail mask
constexpr u32 SM_SWITCH_DATA = 0x0090;    // switch masks: data, pin role, strobe kind
constexpr u32 SM_SWITCH_ROLE = 0x0094;
constexpr u32 SM_SWITCH_KIND = 0x0098;
constexpr u32 PIN_ROUTING = 0x00A0;
constexpr u32 SM_BITERR = 0x00A4;         // bit errors of the last compare, per socket
constexpr u32 EXT_PINS = 0x00A8;
constexpr u32 SM_BUSYWAIT = 0x00AC;
constexpr u32 SM_START_ADDR = 0x00B0;
constexpr u32 STREAM_RAM_ADDR = 0x0250;   // where the streaming engine loads next, written doubled
constexpr u32 PAGE_RAM = 0x10000;         // bank 1 of the page RAM
constexpr u32 ADDR_RAM = 0x12000;         // 16 words: NAND address words of bank 1 and bank 2
constexpr u32 PAGE_RAM3 = 0x14000;        // bank 2 (spare area) on FPGA revisions above 3
constexpr u32 ERRBIT_RECORDS = 0x16000;   // 32-bit bit-error records (0xF116, 0xF117)
constexpr u32 RL_PAGE_RAM = 0x18000;      // the Nand-RL page RAM, shared with the streaming engine
constexpr u32 RL_PAGE_RAM_SIZE = 0x4800;
constexpr u32 FPGA_RAM_BASE = 0x10000;    // the RAMs above, as one range
constexpr u32 FPGA_RAM_SIZE = 0x10000;

// Mass-storage (streaming) engine registers and its RAM window.
constexpr u32 MASS_STORAGE_BASE = 0xFA800000;
constexpr u32 MASS_STORAGE_SIZE = 0x30000;
constexpr u32 MS_CTRL = 0x218;            // offsets from MASS_STORAGE_BASE
constexpr u32 MS_REG_FIRST = 0x218;
constexpr u32 MS_REG_LAST = 0x24C;
constexpr u32 MS_RAM_WINDOW = 0x24000;    // the Nand-RL page RAM, addresses modulo its size

}  // namespace sim

#endif
