#include "BBMgr_Monahans_with_BCH_ECC.h"

#include <cstring>

BBM_SCHEME_CONSTRUCT(BBMgr_Monahans_with_BCH_ECC)

void BBMgr_Monahans_with_BCH_ECC::SpareCodesSet(u8* page) {
  if (m_dev_word_size != 2) {
    SpareBootRomBchSet(page, page);
    return;
  }
  u8* copy = m_PairsSwapped.Take(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "No Enough memory allocated\n"));
  if (!copy) return;
  std::memcpy(copy, page, m_page_sz_bytes);
  BytePairsSwap(copy, m_page_sz_bytes);
  SpareBootRomBchSet(page, copy);
  m_PairsSwapped.Free();
}

BBM_REGISTER_SCHEME(BBMgr_Monahans_with_BCH_ECC::Construct, 248, "Monahans with BCH ECC",
                    "bbm/vendor/BBMgr_Monahans_with_BCH_ECC.cpp")
