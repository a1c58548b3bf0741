// Scheme 139: the skip scheme for MLC parts that leaves erased every page whose image data, main
// and spare area, is all FFh, rather than programming it with FFh.
#ifndef BBMGR_SKIP_MLC3_H
#define BBMGR_SKIP_MLC3_H

#include "BadBlockMgr.h"

class BBMgr_Skip_MLC3 : public BadBlockMgr {
 public:
  BBMgr_Skip_MLC3(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  BBM_SKIP_TRANSLATION
  BBM_SKIP_COUNTS
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_Skip_MLC3() override;

  u8* m_ff_page_p;  // an erased page, main and spare area, for the compare
};

#endif
