// Scheme 6: the skip scheme as the base of the Qualcomm multi-partition and controller-ECC
// families.
#ifndef BBMGR_QUALCOMM_H
#define BBMGR_QUALCOMM_H

#include "BBMgr_Skip.h"

class BBMgr_Qualcomm : public BBMgr_Skip {
 public:
  BBMgr_Qualcomm(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void NewImageDataNotify() override {}
  ~BBMgr_Qualcomm() override;
};

#endif
