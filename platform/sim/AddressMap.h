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

// Mass-storage (streaming) engine registers and its RAM window.
constexpr u32 MASS_STORAGE_BASE = 0xFA800000;
constexpr u32 MASS_STORAGE_SIZE = 0x30000;

}  // namespace sim

#endif
