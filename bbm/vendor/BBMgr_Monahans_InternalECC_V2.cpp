#include "BBMgr_Monahans_InternalECC_V2.h"

BBM_SCHEME_CONSTRUCT(BBMgr_Monahans_InternalECC_V2)

void BBMgr_Monahans_InternalECC_V2::Initialize() {
  m_OmapEccBlockCnt = s32(SFValueGetOptional("OMAP ECC Block Cnt", 1));
  MonahansNr::Initialize();
}

void BBMgr_Monahans_InternalECC_V2::SpareCodesSet(u8* page) {
  if (m_OmapEccBlockCnt > 0)
    SpareHamming6Set(page);
  else
    SpareOnChipSet(page);
}

BBM_REGISTER_SCHEME(BBMgr_Monahans_InternalECC_V2::Construct, 233, "Monahans with InternalECC V2",
                    "bbm/vendor/BBMgr_Monahans_InternalECC_V2.cpp")
