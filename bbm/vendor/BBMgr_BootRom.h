// Scheme 225: the Monahans relocation table as the boot ROM reads it. The reserved area comes from
// the reserved-block-area settings, replacements are counted down from its top or up from its
// first block ("Reserved block direction"), and the table page always carries the boot ROM's BCH
// code.
#ifndef BBMGR_BOOTROM_H
#define BBMGR_BOOTROM_H

#include "MonahansNr.h"

class BBMgr_BootRom : public MonahansNr {
 public:
  BBMgr_BootRom(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;

 protected:
  void SpareCodesSet(u8* page) override { SpareBootRomBchSet(page, page); }
};

#endif
