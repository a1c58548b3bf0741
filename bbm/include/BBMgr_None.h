// Scheme 0: every image block goes to the same physical block on every socket, and no socket is
// failed for its bad blocks.
#ifndef BBMGR_NONE_H
#define BBMGR_NONE_H

#include "BadBlockMgr.h"

class BBMgr_None : public BadBlockMgr {
 public:
  BBMgr_None(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return m_img_blocks; }
  int BadBlocksReadNotify() override { return 0; }
  ~BBMgr_None() override;
};

#endif
