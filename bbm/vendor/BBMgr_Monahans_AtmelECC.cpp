#include "BBMgr_Monahans_AtmelECC.h"

#include "Hamming256.h"

BBM_SCHEME_CONSTRUCT(BBMgr_Monahans_AtmelECC)

void BBMgr_Monahans_AtmelECC::Initialize() {
  MonahansNr::Initialize();
  m_EccByteSwap = SFValueGetOptional("ECC Byte Swap Enable", 0) ? 1 : 0;
}

void BBMgr_Monahans_AtmelECC::SpareCodesSet(u8* page) {
  SectorCodesSet(page, m_dev_word_size == 2 && !m_EccByteSwap,
                 [](const u8* sector, u8* code) { ECC_Monahans_2_3BByte(sector, code); });
}

BBM_REGISTER_SCHEME(BBMgr_Monahans_AtmelECC::Construct, 201, "Monahans with AtmelECC",
                    "bbm/vendor/BBMgr_Monahans_AtmelECC.cpp")
