// Scheme 23: the skip scheme, translating from block 0 without a start-block form.
#ifndef BBMGR_MERIDANE_NAV_SKIP_H
#define BBMGR_MERIDANE_NAV_SKIP_H

#include "BadBlockMgr.h"

class BBMgr_Meridane_Nav_Skip : public BadBlockMgr {
 public:
  BBMgr_Meridane_Nav_Skip(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void BlockNumTranslate(u32 block, u32* phys) override { SkipTranslateFrom(block, phys, 0); }
  BBM_SKIP_COUNTS
  ~BBMgr_Meridane_Nav_Skip() override;
};

#endif
