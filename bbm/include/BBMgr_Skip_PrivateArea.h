// Scheme 107: the skip scheme limited to a private area at the start of the device: jobs cover
// only the first "Blocks of Private Area" logical blocks.
#ifndef BBMGR_SKIP_PRIVATEAREA_H
#define BBMGR_SKIP_PRIVATEAREA_H

#include "BadBlockMgr.h"

class BBMgr_Skip_PRA : public BadBlockMgr {
 public:
  static constexpr u32 PRA_BLOCKS_PRESET = 33;

  BBMgr_Skip_PRA(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  BBM_SKIP_TRANSLATION
  u32 NumBlocksProgGet() override { return m_img_blocks < m_pra_blocks ? m_img_blocks : m_pra_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  ~BBMgr_Skip_PRA() override;

  u32 m_pra_blocks = PRA_BLOCKS_PRESET;
};

#endif
