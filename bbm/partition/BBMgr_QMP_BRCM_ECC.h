// Scheme 231, "QMP with BRCM ECC": scheme 26 with console lines of its own and nothing else.
#ifndef BBMGR_QMP_BRCM_ECC_H
#define BBMGR_QMP_BRCM_ECC_H

#include "BBMgr_QualcommMPF.h"

class BBMgr_QMP_BRCM_ECC : public BBMgr_QualcommMPF {
 public:
  BBMgr_QMP_BRCM_ECC(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  ~BBMgr_QMP_BRCM_ECC() override;
};

#endif
