// Scheme 112: scheme 95 under its own id, name and class, rebuilding every control page whenever
// page 0 of logical block 0 is asked for, so that a job that starts at block 0 writes pages built
// from the lists and settings as they stand then.
#ifndef BBMGR_GBBM22_TEVRO_H
#define BBMGR_GBBM22_TEVRO_H

#include "BBMgr_GBBM_Base.h"

class BBMgr_GBBM22_TEVRO : public BBMgr_GBBM_Base {
 public:
  BBMgr_GBBM22_TEVRO(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
};

#endif
