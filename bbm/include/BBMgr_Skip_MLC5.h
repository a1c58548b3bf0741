// Scheme 186: scheme 138 under its own class, id and name: pages 4 to 9 (and 126, 127) of logical
// block 0 stay unprogrammed.
#ifndef BBMGR_SKIP_MLC5_H
#define BBMGR_SKIP_MLC5_H

#include "BBMgr_Skip_MLC2.h"

class BBMgr_Skip_MLC5 : public BadBlockMgr {
 public:
  BBMgr_Skip_MLC5(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  BBM_SKIP_TRANSLATION
  BBM_SKIP_COUNTS
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    PageDataGetBlock0Gaps(block, page, mode, data, info, BBMgr_Skip_MLC2::BLOCK0_GAPS);
  }
  ~BBMgr_Skip_MLC5() override;
};

#endif
