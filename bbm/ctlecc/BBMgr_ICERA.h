// Scheme 152, "BBM ICERA": devices for an ICERA modem's NAND loader (BBIceraScheme). Each
// 528-byte stretch of the header and bitmap pages carries the loader's 14-bit code
// (mphalnand_ECCCalculate) at spare bytes 8 and 9 of its spare group, low byte first, computed
// with its own field at 0.
#ifndef BBMGR_ICERA_H
#define BBMGR_ICERA_H

#include "BBIceraScheme.h"

class BBMgr_ICERA : public BBIceraScheme {
 public:
  static constexpr u32 CODE_BYTES = 2;

  BBMgr_ICERA(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_ICERA() override;

  // The 14-bit code of n bytes.
  static u32 mphalnand_ECCCalculate(const u8* data, u32 n);

 protected:
  void PageCodesPut(u8* page) override;
  bool PageCodesValid(u8* page, int index, u32 s) override;
};

#endif
