// Scheme 212: the 3.0 reserve and BMP pages for the 4.1 flash driver on an OMAP target, where the
// controller and the device keep the ECC: the header pages' spare byte 3 is cleared, and the
// device's on-chip ECC is expected from block "OMAP ECC Block Cnt" on.
#ifndef BBMGR_DATALIGHT_V41_OMAP_H
#define BBMGR_DATALIGHT_V41_OMAP_H

#include "BBMgr_Datalight_v3.h"

class BBMgrDatalight_v41_OMAP : public BBMgrDatalight_v3 {
 public:
  static constexpr u32 CLEARED_SPARE_BYTE = 3;

  BBMgrDatalight_v41_OMAP(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int QueryExpOnChipECCState(int block) override { return OnChipEccFrom(u32(block), m_OMAPECCBlockCnt); }
  ~BBMgrDatalight_v41_OMAP() override;

  u16 m_ECCStoreFrom = 2;  // reported only
  u32 m_OMAPECCBlockCnt = 4;
};

#endif
