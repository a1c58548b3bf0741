// Scheme 141: two boot images for an X-Loader target, each followed by padding blocks, in front of
// a 3.0 flash-driver partition from block F. The images are placed by skipping bad blocks from
// each image's first block; the partition by the reserve and BMP pages of the 3.0 family, with a
// reserve of the part's maximum of bad blocks and a BMP page that describes the partition only.
#ifndef BBMGR_TI_XL_FFX3_H
#define BBMGR_TI_XL_FFX3_H

#include "BBBlockMap.h"
#include "FlashFxBmp.h"

class BBMgr_TI_XL_FFX3 : public FlashFxBmp {
 public:
  // The settings, in the order I1, I2, F, L1, L2.
  static const char* const m_SFNames[5];

  BBMgr_TI_XL_FFX3(BBM_CTOR_PARAMS) : FlashFxBmp(BBM_CTOR_ARGS, WALK_TOP_PAIR) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_TI_XL_FFX3() override;

  // Each socket's image map: the boot images placed by skipping, the padding unmapped.
  void MapBlocks();

  BBBlockMap m_ImageMap;  // logical blocks below F
  u32 m_Image1Pad = 0;
  u32 m_Image2Pad = 0;
  u32 m_Image1Start = 0;
  u32 m_Image2Start = 0;
  u32 m_FSStart = 0;
  u32 m_Image1Size = 0;
  u32 m_Image2Size = 0;

 protected:
  BmpFields BmpFieldsGet() const override;
  u32 ReplacedEntryGet(u32 block) const override;
};

#endif
