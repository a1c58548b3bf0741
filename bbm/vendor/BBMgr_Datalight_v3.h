// Scheme 76: the 3.0 flash driver's reserve. The top (N x 24) >> 10 blocks are the reserve; the
// header pair takes the first two free reserved blocks from the top, and the user area's bad blocks
// take the free reserved blocks from the top down, the lowest bad block the highest.
#ifndef BBMGR_DATALIGHT_V3_H
#define BBMGR_DATALIGHT_V3_H

#include "FlashFxBmp.h"

class BBMgrDatalight_v3 : public FlashFxBmp {
 public:
  BBMgrDatalight_v3(BBM_CTOR_PARAMS) : FlashFxBmp(BBM_CTOR_ARGS, WALK_FREE_PAIR) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgrDatalight_v3() override;
};

#endif
