// Scheme 254: the skip scheme with logical block 0 always in physical block 0: a bad block 0 does
// not fail a socket (it still counts when later blocks skip), and erase goes through the scheme's
// translation.
#ifndef BBMGR_SKIP_WITH_CHECK_IMAGE_ECC_H
#define BBMGR_SKIP_WITH_CHECK_IMAGE_ECC_H

#include "BBMgr_Skip.h"

class BBMgr_Skip_with_Check_image_ECC : public BBMgr_Skip {
 public:
  BBMgr_Skip_with_Check_image_ECC(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  int BadBlocksReadNotify() override { return BadBlocksCheck(false); }
  int NeedBBMStyleErase() override { return 1; }
  ~BBMgr_Skip_with_Check_image_ECC() override;

  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block, u32* phys, u32 start) override;
};

#endif
