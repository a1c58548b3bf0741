#include "BBMgr_Datalight_v41.h"

#include "DclEcc.h"
#include "ose.h"

namespace {

constexpr u16 ECC1_PRESET = 12;
constexpr u16 ECC2_PRESET = 8;
// With hardware ECC the status byte sits where the controller leaves room for it.
constexpr u32 HW_ECC_STATUS_POS = 3;

}  // namespace

BBMgrDatalight_v41::BBMgrDatalight_v41(BBM_CTOR_PARAMS) : BBMgrDatalight_v3(BBM_CTOR_ARGS) {
  dbgprintf("BBMgrDatalight_v41 construct\n");
}

BBMgrDatalight_v41::~BBMgrDatalight_v41() { dbgprintf("BBMgrDatalight_v41 Destruct()\n"); }

BBM_SCHEME_CONSTRUCT(BBMgrDatalight_v41)

void BBMgrDatalight_v41::Initialize() {
  dbgprintf("BBMgrDatalight_v41 Initialize()\n");
  BBMgrDatalight_v3::Initialize();
  const u32 spare = m_spare_sz_bytes;
  // A copy's position is taken when its three bytes fit the spare area.
  const auto position = [&](const char* name, u16 preset) {
    u32 value = 0;
    return m_flashapi_p->SFValueGet(name, &value) && u64(value) + ECC_BYTES <= spare ? u16(value) : preset;
  };
  m_ECC1StoreFrom = position("ECC1 store from", ECC1_PRESET);
  m_ECC2StoreFrom = position("ECC2 store from", ECC2_PRESET);
  m_UseHWECC = SFValueGetOptional("Hardware ECC", 0) == 1;
  // The status byte sits just below copy 2 (16-bit arithmetic: below 0 is beyond the spare area).
  m_BlockStatusPos = SFValueGetOptional("Block Status Position", m_UseHWECC ? HW_ECC_STATUS_POS : u16(m_ECC2StoreFrom - 1));
  if (m_UseHWECC)
    EvtLogPrintf("HW ECC will be used for the header.");
  else
    EvtLogPrintf("Two copies of ECC result stored from #%d and #%d of spare area, 0 based.", m_ECC1StoreFrom,
                 m_ECC2StoreFrom);
  if (m_BlockStatusPos < spare)
    EvtLogPrintf("Block Status is stored at #%dth byte of spare area, 0 based. will be updated", int(m_BlockStatusPos));
  m_HeaderECC = SFValueGetOptional("FlashFX: Header ECC", 1) != 0;
}

void BBMgrDatalight_v41::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BBMgrDatalight_v3::PageDataGet(block, page, mode, data, info);
  if (!HeaderPageIs(block, page)) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (data[s]) HeaderSpareUpdate(data[s]);
}

void BBMgrDatalight_v41::HeaderSpareUpdate(u8* page) {
  if (!m_HeaderECC) return;
  const u32 main = m_mainarea_sz_bytes;
  const u32 spare = m_spare_sz_bytes;
  // The status byte in the page's stored order; the ECC over, and into, the 8-bit order.
  if (m_BlockStatusPos < spare) page[main + m_BlockStatusPos] = BLOCK_STATUS;
  if (m_UseHWECC) return;
  BBMgr_SwapEndian(page, 0, nullptr, 0);
  const u32 distance = m_ECC1StoreFrom > m_ECC2StoreFrom ? m_ECC1StoreFrom - m_ECC2StoreFrom
                                                         : m_ECC2StoreFrom - m_ECC1StoreFrom;
  for (u32 u = 0; SECTOR_BYTES * u < main && ECC_BYTES * u + ECC_BYTES <= distance; ++u) {
    const u32 e = DclEccGenerate(page + SECTOR_BYTES * u, SECTOR_BYTES);
    // Line parities of index bits 4..7 and 0..3, then the column parities above two one bits.
    const u8 ecc[ECC_BYTES] = {u8(e >> 14), u8(e >> 6), u8((e & 0x3F) << 2 | 0x03)};
    for (u32 from : {u32(m_ECC1StoreFrom), u32(m_ECC2StoreFrom)}) {
      const u32 at = from + ECC_BYTES * u;
      if (at + ECC_BYTES > spare) continue;
      for (u32 i = 0; i < ECC_BYTES; ++i) page[main + at + i] = ecc[i];
    }
  }
  BBMgr_SwapEndian(page, 0, nullptr, 0);
}

BBM_REGISTER_SCHEME(BBMgrDatalight_v41::Construct, 210, "Datalight FlashFX Pro 4.1", "bbm/vendor/BBMgr_Datalight_v41.cpp")
