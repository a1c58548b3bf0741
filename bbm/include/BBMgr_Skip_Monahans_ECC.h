// Scheme 192: the skip scheme under a class of its own.
#ifndef BBMGR_SKIP_MONAHANS_ECC_H
#define BBMGR_SKIP_MONAHANS_ECC_H

#include "BadBlockMgr.h"

class BBMgr_Skip_Monahans_ECC : public BadBlockMgr {
 public:
  BBMgr_Skip_Monahans_ECC(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  BBM_SKIP_TRANSLATION
  BBM_SKIP_COUNTS
  ~BBMgr_Skip_Monahans_ECC() override;
};

#endif
