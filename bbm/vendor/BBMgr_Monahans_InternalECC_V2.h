// Scheme 233: the Monahans relocation table; the first "OMAP ECC Block Cnt" blocks are programmed
// with the on-chip ECC off and the table page carries the 6-byte Monahans code, the others with the
// on-chip ECC on (with a count of 0 or less the table page leaves the on-chip code's bytes FF).
#ifndef BBMGR_MONAHANS_INTERNALECC_V2_H
#define BBMGR_MONAHANS_INTERNALECC_V2_H

#include "MonahansNr.h"

class BBMgr_Monahans_InternalECC_V2 : public MonahansNr {
 public:
  BBMgr_Monahans_InternalECC_V2(BBM_CTOR_PARAMS)
      : MonahansNr(BBM_CTOR_ARGS, "BBMgr_Monahans_InternalECC_V2"), m_OmapEccBlockCnt(1) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  // A signed comparison: a count of 0 or less puts every block under the on-chip ECC.
  int QueryExpOnChipECCState(int block) override { return block < m_OmapEccBlockCnt ? 0 : ONCHIP_ECC_ON; }

  s32 m_OmapEccBlockCnt;

 protected:
  void SpareCodesSet(u8* page) override;
};

#endif
