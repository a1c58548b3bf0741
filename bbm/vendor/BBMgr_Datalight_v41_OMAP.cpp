#include "BBMgr_Datalight_v41_OMAP.h"

#include "ose.h"

namespace {

constexpr u32 ECC_BLOCK_PRESET = 4;
constexpr u16 ECC_FROM_PRESET = 2;
constexpr u32 SECTOR_BYTES = 512;
constexpr u32 SECTOR_ECC_BYTES = 3;

}  // namespace

BBMgrDatalight_v41_OMAP::BBMgrDatalight_v41_OMAP(BBM_CTOR_PARAMS) : BBMgrDatalight_v3(BBM_CTOR_ARGS) {
  dbgprintf("BBMgrDatalight_v41_OMAP construct\n");
}

BBMgrDatalight_v41_OMAP::~BBMgrDatalight_v41_OMAP() { dbgprintf("BBMgrDatalight_v41_OMAP Destruct()\n"); }

BBM_SCHEME_CONSTRUCT(BBMgrDatalight_v41_OMAP)

void BBMgrDatalight_v41_OMAP::Initialize() {
  dbgprintf("BBMgrDatalight_v41_OMAP Initialize()\n");
  BBMgrDatalight_v3::Initialize();
  m_OMAPECCBlockCnt = SFValueGetOptional("OMAP ECC Block Cnt", ECC_BLOCK_PRESET);
  // The controller's codes, 3 bytes a sector, must fit behind the position.
  const s64 limit = s64(m_spare_sz_bytes) - s64(SECTOR_ECC_BYTES * (m_mainarea_sz_bytes / SECTOR_BYTES));
  m_ECCStoreFrom = ECC_FROM_PRESET;
  u32 value = 0;
  if (m_flashapi_p->SFValueGet("ECC store from", &value)) {
    if (s64(value) < limit)
      m_ECCStoreFrom = u16(value);
    else
      EvtLogPrintf("WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n", int(value), int(limit - 1));
  }
  EvtLogPrintf("OMAP ECC result store from #%d byte of spare area, 0 based.\n", m_ECCStoreFrom);
}

void BBMgrDatalight_v41_OMAP::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BBMgrDatalight_v3::PageDataGet(block, page, mode, data, info);
  if (!HeaderPageIs(block, page) || m_spare_sz_bytes <= CLEARED_SPARE_BYTE) return;
  // Set in the 8-bit order: on a 16-bit bus the byte lands in spare byte 2.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!data[s]) continue;
    BBMgr_SwapEndian(data[s], 0, nullptr, 0);
    data[s][m_mainarea_sz_bytes + CLEARED_SPARE_BYTE] = 0x00;
    BBMgr_SwapEndian(data[s], 0, nullptr, 0);
  }
}

BBM_REGISTER_SCHEME(BBMgrDatalight_v41_OMAP::Construct, 212, "FlashFX Pro 4.1 with OMAP",
                    "bbm/vendor/BBMgr_Datalight_v41_OMAP.cpp")
