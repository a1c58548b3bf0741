#include "BBMgr_ICERA.h"

#include "AddressParity.h"
#include "BBByteOrder.h"
#include "ose.h"

namespace {

const BBIceraScheme::Texts ICERA_TEXTS = {"BBMgr_ICERA::Initialize ()\n", "BBMgr_ICERA:\n"};

}  // namespace

BBMgr_ICERA::BBMgr_ICERA(BBM_CTOR_PARAMS) : BBIceraScheme(BBM_CTOR_ARGS, ICERA_TEXTS) {}

BBMgr_ICERA::~BBMgr_ICERA() { dbgprintf("BBMgr_ICERA: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_ICERA)

u32 BBMgr_ICERA::mphalnand_ECCCalculate(const u8* data, u32 n) {
  return ecc_parity::PackedCode(ecc_parity::MPHALNAND_ECC, data, n);
}

void BBMgr_ICERA::PageCodesPut(u8* page) {
  for (u32 j = 0; j < STRETCHES; ++j) {
    u8* field = page + m_mainarea_sz_bytes + SPARE_GROUP_BYTES * j + CODE_AT;
    field[0] = field[1] = 0;
    Le16Put(field, mphalnand_ECCCalculate(page + STRETCH_BYTES * j, STRETCH_BYTES));
  }
}

bool BBMgr_ICERA::PageCodesValid(u8* page, int index, u32 s) {
  for (u32 j = 0; j < STRETCHES; ++j) {
    u8* field = page + m_mainarea_sz_bytes + SPARE_GROUP_BYTES * j + CODE_AT;
    const u32 stored = u32(field[0]) | u32(field[1]) << 8;
    field[0] = field[1] = 0;
    const u32 ecc = mphalnand_ECCCalculate(page + STRETCH_BYTES * j, STRETCH_BYTES);
    Le16Put(field, stored);
    if (ecc == stored) continue;
    dbgprintf("BBMgr_ICERA::BB_TableAnalyzeResult pageindex = #%d\n", index);
    dbgprintf("dut#%d ecc mismatch while  fragment = 0x%X, ecclocation = #%d offset = #%d\n", int(s), unsigned(j),
              int(m_mainarea_sz_bytes + SPARE_GROUP_BYTES * j + CODE_AT), int(STRETCH_BYTES * j));
    dbgprintf("ecc = 0x%X, realecc = 0x%X\n", unsigned(stored), unsigned(ecc));
    m_flashapi_p->Post2EvtLog("BB_TableAnalyzeResult ECC mismatch!\n");
    return false;
  }
  return true;
}

BBM_REGISTER_SCHEME(BBMgr_ICERA::Construct, 152, "BBM ICERA", "bbm/ctlecc/BBMgr_ICERA.cpp")
