// Scheme 208: the 3.3 header for a boot loader that checks the header pages itself: a tag in their
// spare area, the software ECC of each 512-byte sector from "ECC store from" on, and the ECC of
// the tag behind them.
#ifndef BBMGR_DATALIGHT_V33_BCM5892_H
#define BBMGR_DATALIGHT_V33_BCM5892_H

#include "BBMgr_Datalight_v33.h"

class BBMgrDatalight_v33_BCM5892 : public BBMgrDatalight_v33 {
 public:
  static constexpr u32 TAG_ECC_BYTES = 2;

  BBMgrDatalight_v33_BCM5892(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  void Initialize() override;
  ~BBMgrDatalight_v33_BCM5892() override;

  u16 m_ECCStoreFrom_Byte = 0;

 protected:
  void HeaderPageFinish(u8* page) override;
};

#endif
