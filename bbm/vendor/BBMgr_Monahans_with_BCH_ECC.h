// Scheme 248: the Monahans relocation table with the boot ROM's 30-byte BCH code in the table
// page's spare area on request ("Spare area"). On a 16-bit bus the code is computed over a copy of
// the page with every byte pair exchanged. Its debug lines are those of scheme 108.
#ifndef BBMGR_MONAHANS_WITH_BCH_ECC_H
#define BBMGR_MONAHANS_WITH_BCH_ECC_H

#include "BBHostMem.h"
#include "MonahansNr.h"

class BBMgr_Monahans_with_BCH_ECC : public MonahansNr {
 public:
  BBMgr_Monahans_with_BCH_ECC(BBM_CTOR_PARAMS) : MonahansNr(BBM_CTOR_ARGS, "BBMgr_Monahans") {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

 protected:
  void SpareCodesSet(u8* page) override;

 private:
  BBHostArray<u8> m_PairsSwapped;  // the 16-bit bus's copy of the page, while the code is computed
};

#endif
