// Scheme 77: GBBM v2.2 for PIA files. Scheme 95's six special blocks, areas and replacements, with
// the five GBBM2 page kinds and one-sector maps; the partitions are probed from the settings (up
// to the first absent key), their starts and lengths in blocks or in bytes of main area. On large
// pages each control page's spare carries the 4-byte GetECC code of its first 512 bytes. Read and
// verify cover the special blocks too.
#ifndef BBMGR_GBBM2_PIA_RFS121_H
#define BBMGR_GBBM2_PIA_RFS121_H

#include "BBMgr_GBBM_Base.h"

class BBMgr_GBBM2_PIA_RFS121 : public BBMgr_GBBM_Base {
 public:
  static constexpr u32 GET_ECC_BYTES = 4;

  BBMgr_GBBM2_PIA_RFS121(BBM_CTOR_PARAMS)
      : BBMgr_GBBM_Base(LayoutGet(), "BBMgr_GBBM2_PIA_RFS121", BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  // Also the rest of scheme 172's large-page placement.
  static const Layout& LayoutGet();

  // The complemented EccGen3 code of 512 bytes, then F0 (an even number of 1 bits in the data) or
  // A0 (odd).
  static void GetECC(const u8* data, u8* ecc);
  void SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind) override;
};

#endif
