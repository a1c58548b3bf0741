// Word checksums of built pages: the wrap-around sum of consecutive 16- or 32-bit words, each read
// from its bytes in the page's byte order (little-endian: the first byte is the lowest), taken
// modulo 2^16 or 2^32, the width of the word. Independent of the processor's own byte order.
#ifndef ECC_WORDSUM_H
#define ECC_WORDSUM_H

#include "basetypes.h"

namespace ecc_sum {

enum class WordOrder { LITTLE, BIG };

// The sum of `words` words from data (2 or 4 bytes each); 0 for none. No buffer with words
// above 0 is error 39 (result 0).
u16 WordSum16(const u8* data, u32 words, WordOrder order = WordOrder::LITTLE);
u32 WordSum32(const u8* data, u32 words, WordOrder order = WordOrder::LITTLE);

}  // namespace ecc_sum

#endif
