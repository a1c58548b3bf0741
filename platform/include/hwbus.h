// The processor's view of the programmer board: 8/16/32-bit accesses on 32-bit bus addresses, the
// special-purpose registers and the interrupt mask.
//
// On the programmer each access is a volatile load or store; here every access goes to the
// simulated board (platform/sim), which reacts to it and rejects an access of the wrong width.
// The bus is big-endian: a 32-bit access at address a covers bytes a (most significant) to a + 3.
#ifndef HWBUS_H
#define HWBUS_H

#include "basetypes.h"

namespace hwbus {

u8 Read8(u32 addr);
u16 Read16(u32 addr);
u32 Read32(u32 addr);
void Write8(u32 addr, u8 value);
void Write16(u32 addr, u16 value);
void Write32(u32 addr, u32 value);

// A run of 32-bit accesses at addr, addr + 4, ...: the same bus cycles as a loop of Read32/Write32.
void ReadBlock32(u32 addr, u32* dst, u32 words);
void WriteBlock32(u32 addr, const u32* src, u32 words);
// The same run of 32-bit writes, each word taken from memory at src: the bus sees the bytes in
// the order they are stored, as a big-endian processor's word loads and stores move them.
void WriteBytes32(u32 addr, const u8* src, u32 words);

// mfspr: the special-purpose register of that number (638 = IMMR, the internal memory map base).
u32 SprRead(u32 spr);

// Interrupt mask: disable returns the previous state for restore.
u32 InterruptsDisable();
void InterruptsRestore(u32 state);

}  // namespace hwbus

#endif
