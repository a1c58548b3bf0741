// Scheme 230: the Monahans relocation table programmed with the device's on-chip ECC on every
// block; the table page leaves the on-chip code's spare bytes FF.
#ifndef BBMGR_MONAHANS_INTERNALECC_H
#define BBMGR_MONAHANS_INTERNALECC_H

#include "MonahansNr.h"

class BBMgr_Monahans_InternalECC : public MonahansNr {
 public:
  BBMgr_Monahans_InternalECC(BBM_CTOR_PARAMS) : MonahansNr(BBM_CTOR_ARGS, "BBMgr_Monahans_InternalECC") {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  int QueryExpOnChipECCState(int block) override { return ONCHIP_ECC_ON; }

 protected:
  void SpareCodesSet(u8* page) override { SpareOnChipSet(page); }
};

#endif
