// Scheme 108: the Monahans relocation table in block 0, with the 6-byte Monahans Hamming code of
// each sector in the table page's spare area on request ("Spare area").
#ifndef BBMGR_MONAHANS_H
#define BBMGR_MONAHANS_H

#include "MonahansNr.h"

class BBMgr_Monahans : public MonahansNr {
 public:
  BBMgr_Monahans(BBM_CTOR_PARAMS) : MonahansNr(BBM_CTOR_ARGS, "BBMgr_Monahans") {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

 protected:
  void SpareCodesSet(u8* page) override { SpareHamming6Set(page); }
};

#endif
