/*
 * XORs one position-dependent term per set bit; a single byte 03h gives FFFFh ^ 1FFFEh = 10001h.
 */
#include "EffsSpareCheck.h"

u32 EffsSpareCheckWord(const u8* data, u32 length) {
  constexpr u32 BIT_WEIGHT = 0xFFFF;
  u32 word = 0;
  for (u32 i = 0; i < length; ++i)
    for (u32 bit = 0; bit < 8; ++bit)
      if ((data[i] >> bit) & 1) word ^= (8 * i + bit + 1) * BIT_WEIGHT;
  return word;
}
