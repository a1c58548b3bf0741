// Scheme 172: the XSR flash manager on ADI targets. Scheme 77's blocks and pages with a boot area:
// blocks 0..7 hold the boot code ("BootCode SizeBlock" blocks) on the boot area's good blocks in
// order, never replaced from the RBA and left out of the locked map. There is no UBA start: image
// blocks stay on their own blocks, and the RBA must end the image, its special blocks being the
// logical blocks from the RBA start. The maps' second pair of sectors is the empty map; the large
// spare carries GetECC, a 3-byte code rotated by the bus width.
#ifndef BBMGR_ADI_XSR_H
#define BBMGR_ADI_XSR_H

#include "BBMgr_GBBM_Base.h"

class BBMgr_ADI_XSR : public BBMgr_GBBM_Base {
 public:
  static constexpr u32 GET_ECC_BYTES = 3;

  BBMgr_ADI_XSR(BBM_CTOR_PARAMS) : BBMgr_GBBM_Base(LayoutGet(), "BBMgr_ADI_XSR", BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  static const Layout& LayoutGet();

  void Initialize() override;
  int BadBlocksReadNotify() override;

  // The plain EccGen3 code of 512 bytes as 24 bits (byte 0 lowest), rotated right by 4 bits on an
  // 8-bit bus and by 6 on a 16-bit one, complemented.
  void GetECC(const u8* data, u8* ecc) const;
  void SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind) override;
};

#endif
