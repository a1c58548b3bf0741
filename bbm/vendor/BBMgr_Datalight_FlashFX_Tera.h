// Scheme 263: the "dBBM5.00" header of the Tera flash driver in the last image block, on the
// highest good block of each socket, naming the next one down; a reserve of (N x 20) >> 10 blocks,
// a fixed tag and the software ECC of each 512-byte sector in the header pages' spare area from the
// required "ECC store from" on.
#ifndef BBMGR_DATALIGHT_FLASHFX_TERA_H
#define BBMGR_DATALIGHT_FLASHFX_TERA_H

#include "FlashFxDbbm.h"

class BBMgr_Datalight_FlashFX_Tera : public FlashFxDbbm {
 public:
  static const Layout LAYOUT;

  BBMgr_Datalight_FlashFX_Tera(BBM_CTOR_PARAMS) : FlashFxDbbm(BBM_CTOR_ARGS, LAYOUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_Datalight_FlashFX_Tera() override;

  u32 m_ECCStoreFrom_Byte = 0;

 protected:
  void EccPositionRead() override;
  void HeaderPageFinish(u8* page) override;
};

#endif
