// Scheme 210: the 3.0 reserve and BMP pages for the 4.1 flash driver, whose header pages carry a
// block-status byte and two copies of a 3-byte software ECC per 512-byte sector in the spare area,
// added each time a header page is handed out. Built on its own, or as the middle part of the
// Monahans composite, which gives it its own device and image block counts.
#ifndef BBMGR_DATALIGHT_V41_H
#define BBMGR_DATALIGHT_V41_H

#include "BBMgr_Datalight_v3.h"

class BBMgrDatalight_v41 : public BBMgrDatalight_v3 {
 public:
  static constexpr u8 BLOCK_STATUS = 0x0F;
  static constexpr u32 ECC_BYTES = 3;
  static constexpr u32 SECTOR_BYTES = 512;

  BBMgrDatalight_v41(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgrDatalight_v41() override;

  // The header page's spare layout, in place (the same bytes however often it runs).
  void HeaderSpareUpdate(u8* page);

  u16 m_ECC1StoreFrom = 12;
  u16 m_ECC2StoreFrom = 8;
  u32 m_BlockStatusPos = 0;  // a position at or beyond the spare area is not written
  u8 m_UseHWECC = 0;
  u8 m_HeaderECC = 1;
};

#endif
