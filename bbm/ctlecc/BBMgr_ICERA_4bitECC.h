// Scheme 240, "BBM ICERA 4bit ECC": scheme 152 with the loader's 52-bit code (8 bytes at spare
// bytes 8..15 of each spare group; the last stretch covers 520 bytes, the codes of stretches 0..2
// among them) and a fifth boot word in the header: at 56..59 the physical block of the last block
// of boot copy 3 (logical H + 4B - 1), inside the checksummed range.
#ifndef BBMGR_ICERA_4BITECC_H
#define BBMGR_ICERA_4BITECC_H

#include "BBIceraScheme.h"

class BBMgr_ICERA_4bitECC : public BBIceraScheme {
 public:
  static constexpr u32 LAST_STRETCH_BYTES = 520;
  static constexpr u32 BOOT_END_FIELD = 56;

  BBMgr_ICERA_4bitECC(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);
  ~BBMgr_ICERA_4bitECC() override;

  // The four codes of a page in place.
  void Calculate4bitECC(u8* page) const;

 protected:
  void HeaderExtraPut(u32 s, u8* page) override;
  void PageCodesPut(u8* page) override { Calculate4bitECC(page); }
  bool PageCodesValid(u8* page, int index, u32 s) override;
};

#endif
