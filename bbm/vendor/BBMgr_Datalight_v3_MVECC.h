// Scheme 142: the 3.0 reserve with the header pair on the highest two adjacent good blocks, the
// replacements directly below it, and the controller's 6-byte Hamming code of each 512-byte sector
// of the BMP page in its spare area, from byte 40 on.
#ifndef BBMGR_DATALIGHT_V3_MVECC_H
#define BBMGR_DATALIGHT_V3_MVECC_H

#include "FlashFxBmp.h"

class BBMgrDatalight_v3MVECC : public FlashFxBmp {
 public:
  static constexpr u32 ECC_SPARE_OFFSET = 40;
  static constexpr u32 ECC_BYTES = 6;
  static constexpr u32 SECTOR_BYTES = 512;

  BBMgrDatalight_v3MVECC(BBM_CTOR_PARAMS) : FlashFxBmp(BBM_CTOR_ARGS, WALK_TOP_PAIR) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  void Initialize() override;
  ~BBMgrDatalight_v3MVECC() override;

 protected:
  void BmpSpareWrite(u8* page) override;
};

#endif
