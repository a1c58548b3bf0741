// Scheme 218: the device is a user area from block 0 and a reserved area of 20 blocks per 1,024
// just below the last two blocks. Each bad block of the user area is replaced, one to one, by a
// good block taken from the top of the reserved area downward; every other block keeps its place.
// The last two blocks carry the same table page (page 0): tag 81 7E, the count, then (bad block,
// replacement) pairs as little-endian u16, and the 3-byte code of main bytes 0..511 at spare bytes
// 6..8.
#ifndef BBMGR_SELVANTELECOM_H
#define BBMGR_SELVANTELECOM_H

#include "BBBlockMap.h"
#include "BBSchemePages.h"
#include "BadBlockMgr.h"

class BBMgrSELVAN : public BadBlockMgr {
 public:
  static constexpr u16 TABLE_TAG = 0x817E;  // stored 81 7E
  static constexpr u32 RBA_BLOCKS_PER_1024 = 20;
  static constexpr u32 TABLE_BLOCKS = 2;
  static constexpr u32 ENTRIES_OFFSET = 4;
  static constexpr u32 ENTRY_BYTES = 4;
  static constexpr u32 CODE_SPARE_OFFSET = 6;
  static constexpr u32 CODE_BYTES = 512;

  BBMgrSELVAN(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { dwBlockMap.PhysGet(block, phys); }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    PageDataGetPages(block, page, mode, data, info, m_bmp_pages);
  }
  int BadBlocksReadNotify() override;
  ~BBMgrSELVAN() override;

  // The table page's code of 512 bytes into out[0..2].
  static void Calculate_ECC(const u8* data, u8* out);

  u32 m_usRBAStart = 0;  // the reserved area: m_usRBAStart .. N - 3
  u32 m_rba_blocks = 0;
  u32 m_uba_start = 0;
  u32 m_map_blk[TABLE_BLOCKS] = {};
  // Per socket: the table page's tag and count (replacements given plus the listed blocks of the
  // reserved area passed over while taking them).
  struct BadBlkInfo {
    u16 tag;
    u16 dwBadBlkCnt;
  } m_stBadBlkInfo[MAX_SOCKET_NUM] = {};

 private:
  int MapBlocks();
  void BMPBufferGenerate();
  // The table block for the table's copy `copy` (0: N - 2, 1: N - 1).
  u32 TableBlockGet(u32 copy) const;

  BBBlockMap dwBlockMap;
  BBSchemePages m_bmp_pages;
};

#endif
