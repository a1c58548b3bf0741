// Scheme 206: the "dBBM5.00" header of the 3.3 flash driver in logical block I - 2, on the second
// highest good block of each socket, naming the highest; a reserve of (N x 24) >> 10 blocks.
#ifndef BBMGR_DATALIGHT_V33_H
#define BBMGR_DATALIGHT_V33_H

#include "FlashFxDbbm.h"

class BBMgrDatalight_v33 : public FlashFxDbbm {
 public:
  static const Layout LAYOUT;

  BBMgrDatalight_v33(BBM_CTOR_PARAMS) : FlashFxDbbm(BBM_CTOR_ARGS, LAYOUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgrDatalight_v33() override;
};

#endif
