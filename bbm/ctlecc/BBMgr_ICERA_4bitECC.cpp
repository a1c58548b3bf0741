/*
 * Adds the boot-end word to the header page and writes or checks the four codes that
 * Calculate4bitECC lays in the spare area. Building and checking share that routine, so a page is
 * valid exactly when recomputing changes no spare byte.
 */
#include "BBMgr_ICERA_4bitECC.h"

#include <cstring>

#include "BBByteOrder.h"
#include "IceraEcc4.h"
#include "ose.h"

namespace {

const BBIceraScheme::Texts ICERA4_TEXTS = {"BBMgr_ICERA_4bitECC::Initialize ()\n", "BBMgr_ICERA_4bitECC:\n"};

}  // namespace

BBMgr_ICERA_4bitECC::BBMgr_ICERA_4bitECC(BBM_CTOR_PARAMS) : BBIceraScheme(BBM_CTOR_ARGS, ICERA4_TEXTS) {}

BBMgr_ICERA_4bitECC::~BBMgr_ICERA_4bitECC() { dbgprintf("BBMgr_ICERA_4bitECC: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_ICERA_4bitECC)

void BBMgr_ICERA_4bitECC::HeaderExtraPut(u32 s, u8* page) {
  u32 phys[MAX_SOCKET_NUM];
  BlockNumTranslate_Skip(m_dwNumHeaderCpy + BOOT_COPIES_NAMED * m_dwBootCodeBlocks - 1, phys, m_dwNumHeaderCpy);
  Le32Put(page + BOOT_END_FIELD, phys[s]);
}

void BBMgr_ICERA_4bitECC::Calculate4bitECC(u8* page) const {
  for (u32 j = 0; j < STRETCHES; ++j) {
    // Stretches must run in ascending order: at 528 bytes each, the last covers 1584..2103, taking
    // in the codes just written at 2056, 2072 and 2088 and ending where its own begins.
    const u32 bytes = j + 1 < STRETCHES ? STRETCH_BYTES : LAST_STRETCH_BYTES;
    IceraEcc4(page + STRETCH_BYTES * j, bytes, page + m_mainarea_sz_bytes + SPARE_GROUP_BYTES * j + CODE_AT);
  }
}

bool BBMgr_ICERA_4bitECC::PageCodesValid(u8* page, int index, u32 s) {
  u8* spare = static_cast<u8*>(m_flashapi_p->MemAlloc(m_spare_sz_bytes));
  if (!spare) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "No Enough memory allocated\n");
    return false;
  }
  u8* stored = page + m_mainarea_sz_bytes;
  std::memcpy(spare, stored, m_spare_sz_bytes);
  // The codes are recomputed over the stored ones, so the copy taken above is both the reference
  // and the means to restore the page.
  Calculate4bitECC(page);
  const bool same = std::memcmp(spare, stored, m_spare_sz_bytes) == 0;
  std::memcpy(stored, spare, m_spare_sz_bytes);
  m_flashapi_p->MemFree(spare);
  if (!same) m_flashapi_p->Post2EvtLog("BB_TableAnalyzeResult ECC mismatch!\n");
  return same;
}

BBM_REGISTER_SCHEME(BBMgr_ICERA_4bitECC::Construct, 240, "BBM ICERA 4bit ECC", "bbm/ctlecc/BBMgr_ICERA_4bitECC.cpp")
