#include "BBMgr_Datalight_v3_MVECC.h"

#include "MonahansHamming6.h"
#include "ose.h"

BBMgrDatalight_v3MVECC::~BBMgrDatalight_v3MVECC() { dbgprintf("BBMgrDatalight_v3MVECC: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgrDatalight_v3MVECC)

void BBMgrDatalight_v3MVECC::Initialize() {
  // The codes of all sectors must fit the spare area behind its first 40 bytes.
  if (m_spare_sz_bytes < ECC_SPARE_OFFSET + ECC_BYTES * (m_mainarea_sz_bytes / SECTOR_BYTES)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Spare area too small for the ECC of the BMP page");
    return;
  }
  FlashFxBmp::Initialize();
}

void BBMgrDatalight_v3MVECC::BmpSpareWrite(u8* page) {
  // The sectors as they are stored (pair-exchanged on a 16-bit bus), each code's bytes exchanged
  // in pairs there too.
  u8* spare = page + m_mainarea_sz_bytes;
  for (u32 u = 0; u < m_mainarea_sz_bytes / SECTOR_BYTES; ++u) {
    u8 ecc[ECC_BYTES];
    ECC_Monahans_6BYTE(page + SECTOR_BYTES * u, ecc, u8(m_dev_word_size));
    if (m_dev_word_size == 2) BytePairsSwap(ecc, ECC_BYTES);
    for (u32 i = 0; i < ECC_BYTES; ++i) spare[ECC_SPARE_OFFSET + ECC_BYTES * u + i] = ecc[i];
  }
}

BBM_REGISTER_SCHEME(BBMgrDatalight_v3MVECC::Construct, 142, "FlashFX Pro 3.0 with MarvelECC",
                    "bbm/vendor/BBMgr_Datalight_v3_MVECC.cpp")
