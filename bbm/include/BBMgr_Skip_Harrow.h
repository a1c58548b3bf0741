// Scheme 88: the skip scheme with blocks 0 to 9 required good: a socket on which the scan reports
// a bad block there fails at once, and the block is not listed. On the first program job after a
// power-up the algorithm marks every page of every initial bad block.
#ifndef BBMGR_SKIP_HARROW_H
#define BBMGR_SKIP_HARROW_H

#include "BadBlockMgr.h"

class BBMgr_Skip_Harrow : public BadBlockMgr {
 public:
  static constexpr u32 REQUIRED_GOOD_BLOCKS = 10;  // from block 0

  BBMgr_Skip_Harrow(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  BBM_SKIP_TRANSLATION
  BBM_SKIP_COUNTS
  int ReportBadBlock(u16 sockets, u32 block) override;
  // The list is built for the target's layout; the algorithm's scan keeps its own marks.
  int HasSpecialBBmark() override { return 0; }
  u16* GetSpecialBBmark() override { return m_bb_mark_list_p; }
  ~BBMgr_Skip_Harrow() override;

  u32 m_req_good_start = 0;
  u32 m_req_good_count = 0;
  u16* m_bb_mark_list_p = nullptr;  // m_spare_sz entries
};

#endif
