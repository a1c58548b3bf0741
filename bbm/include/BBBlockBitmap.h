// The body of the 2-bit bad-block tables that boot loaders, drivers and file systems read: two
// bits per block, block b (counted from the body's first block) in byte b / 4 at bit pair
// 2 x (b mod 4), bit 0 the least significant; 11 = good, 00 = bad. The body starts all FF and a
// bad block's pair is cleared with the mask FC, F3, CF or 3F. Readers take any pair but 11 as bad
// (01 and 10 are what worn table bits read as).
//
// x16 form: the table is a row of 16-bit bus words, word w holding blocks 8w .. 8w + 7 at bit
// pairs 2 x (b mod 8), sent high byte first; in the device's byte stream this is the x8 body with
// the two bytes of every 16-bit word exchanged (block b in byte (b / 4) XOR 1). The page layouts
// around the body (signatures, descriptors, parity places) belong to the schemes that write them.
#ifndef BBBLOCKBITMAP_H
#define BBBLOCKBITMAP_H

#include "BadBlockMgr.h"
#include "basetypes.h"

class BBBlockBitmap {
 public:
  static constexpr u32 BLOCKS_PER_BYTE = 4;
  static constexpr u8 PAIR_GOOD = 0x3;

  // A body of `bytes` bytes at `body` describing blocks first_block onwards; `width` 16 is the x16
  // form, any other the x8 form.
  BBBlockBitmap(u8* body, u32 bytes, u32 width = 8, u32 first_block = 0)
      : m_body(body), m_bytes(bytes), m_x16(width == 16), m_first(first_block) {}

  // Every block good.
  void Clear();
  // Clears block's pair; false, nothing written, for a block the body does not cover.
  bool BadSet(u32 block);
  // True when the body marks the block bad; false for a block it does not cover.
  bool BadGet(u32 block) const;
  // The body from a list: cleared, then every listed block marked. The result is the number of
  // listed blocks the body does not cover (left unmarked).
  u32 Encode(const u32* blocks, u32 count);
  u32 Encode(const BadBlockMgr::BadBlkTable* list, u32 count);
  // The bad blocks of the body's first `blocks` blocks (as far as it covers them), ascending, into
  // out[0 .. max - 1]. The result is how many the body marks, also when more than `max`.
  u32 Parse(u32 blocks, u32* out, u32 max) const;

 private:
  // The byte of the body that holds `block` (m_bytes when it lies outside), and its pair's shift.
  u32 ByteOf(u32 block, u32* shift) const;

  u8* m_body;
  u32 m_bytes;
  bool m_x16;
  u32 m_first;
};

#endif
