// Scheme 247: the skip scheme that programs, in place of logical block 0's image data, a table
// giving for every logical block the physical block of that socket, and deselects the blocks
// from "Special partition end block" to the end of the device.
//
// Table pages (logical block 0): N = m_dev_blocks - m_blk_bad_max logical blocks, of which a
// socket with c listed bad blocks gets its first N - c entries, each a 16-bit physical block high
// byte first, E = main bytes / 2 of them in the main area of each page from page 0 on. Every
// other byte of the block is FF.
#ifndef BBMGR_SKIP_BBT_H
#define BBMGR_SKIP_BBT_H

#include "BBBlockMap.h"
#include "BBMgr_Skip.h"
#include "BBSchemePages.h"

class BBMgr_Skip_BBT : public BBMgr_Skip {
 public:
  static constexpr u32 TABLE_BLOCK = 0;
  static constexpr u32 ENTRY_BYTES = 2;

  BBMgr_Skip_BBT(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_BBT() override;

  // Builds the four maps from the skip translation; 1.
  int mapblock();

  u32 m_sp_end_block = 0;  // the first block deselected
  BBBlockMap m_bbt_map;
  BBSchemePages m_bbt_pages;
  u32 m_map_cnt = 0;
};

#endif
