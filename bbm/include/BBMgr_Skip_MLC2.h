// Scheme 138: the skip scheme for MLC parts: pages 4 to 9 (and 126, 127) of logical block 0 stay
// unprogrammed.
#ifndef BBMGR_SKIP_MLC2_H
#define BBMGR_SKIP_MLC2_H

#include "BadBlockMgr.h"

class BBMgr_Skip_MLC2 : public BadBlockMgr {
 public:
  // Pages of logical block 0 that stay erased (126 and 127 exist on parts of 128 pages a block).
  static constexpr u32 BLOCK0_GAPS[] = {4, 5, 6, 7, 8, 9, 126, 127};

  BBMgr_Skip_MLC2(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  BBM_SKIP_TRANSLATION
  BBM_SKIP_COUNTS
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    PageDataGetBlock0Gaps(block, page, mode, data, info, BLOCK0_GAPS);
  }
  ~BBMgr_Skip_MLC2() override;
};

#endif
