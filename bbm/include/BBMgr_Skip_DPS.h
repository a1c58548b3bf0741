// Scheme 84: the skip scheme, except for the last four logical blocks, which go to the top of each
// device counted downward past its bad blocks. Page 0 of each of those blocks carries a
// descriptor that names blocks of the device: the scheme rewrites the block numbers in it for
// each socket's bad blocks and recomputes the Hamming codes of the page's four sectors. Verify
// and read leave the four blocks out. The scan looks for the factory mark in spare bytes 0 and 53.
//
// The page is four sectors of 528 bytes (512 data bytes, 16 spare bytes). Descriptor fields
// (u32, little-endian) at page offsets: 52 a block number X; 68 the socket's listed bad blocks;
// V[k] at 104 + 48k (k = 0..8) and 120 + 48k (k = 9..15, past sector 0's spare bytes). Sector q's
// code goes to spare bytes 6..8 of the sector (page offsets 528q + 518 .. 520).
#ifndef BBMGR_SKIP_DPS_H
#define BBMGR_SKIP_DPS_H

#include "BBSchemePages.h"
#include "BadBlockMgr.h"

class BBMgr_Skip_DPS : public BadBlockMgr {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 56;
  static constexpr u32 DESCRIPTOR_BLOCKS = 4;
  static constexpr u32 SECTORS = 4;
  static constexpr u32 SECTOR_BYTES = 528;  // 512 data bytes and 16 spare bytes
  static constexpr u32 SECTOR_DATA_BYTES = 512;
  static constexpr u32 SECTOR_CODE_OFFSET = 518;
  static constexpr u32 X_OFFSET = 52;
  static constexpr u32 COUNT_OFFSET = 68;
  static constexpr u32 V_FIELDS = 16;

  BBMgr_Skip_DPS(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { BlockNumTranslate(block, phys, 0); }
  u32 NumBlocksProgGet() override { return SkipBlocksProgGet(); }
  // Verify and read stop before the four descriptor blocks.
  u32 NumBlocksReadGet() override { return DescriptorFirstGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int HasSpecialBBmark() override { return 1; }
  u16* GetSpecialBBmark() override { return m_bb_mark_list_p; }
  ~BBMgr_Skip_DPS() override;

  // Below the descriptor blocks the skip scheme's translation from `start` (error 40 on any socket
  // at the device end); the descriptor blocks from the top of the device downward, unchecked.
  virtual void BlockNumTranslate(u32 block, u32* phys, u32 start);

  // The descriptor sector's Hamming code of 256 16-bit words, each stored low byte first at
  // `sector` (the code is that of the 512 bytes as they lie).
  static u32 make_ecc_256word(const u8* sector);
  // Page offset of the descriptor's block number V[k].
  static u32 VOffsetGet(u32 k) { return k <= 8 ? 104 + 48 * k : 120 + 48 * k; }

  u16* m_bb_mark_list_p = nullptr;

 private:
  // The first descriptor block, n - 4 (0 when n is smaller).
  u32 DescriptorFirstGet();
  void DescriptorPatch(u32 s, u8* page) const;

  BBSchemePages m_dps_pages;
};

#endif
