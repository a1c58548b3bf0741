#include "BBMgr_Datalight_v33_BCM5892.h"

#include <cstring>

#include "NandSwEcc.h"
#include "ose.h"

namespace {

// The tag and the spare bytes its ECC covers: on 512-byte pages from spare byte 0, on 2,048-byte
// pages from byte 1 (byte 0 keeps the image's bad-block mark).
const u8 TAG_SMALL[] = {0x42, 0x64, 0xD9, 0x12, 0x0F};
const u8 TAG_LARGE[] = {0x0F, 0x42, 0x64, 0xD9, 0x12};
constexpr u32 TAG_COVERED_SMALL = 8;
constexpr u32 TAG_COVERED_LARGE = 32;
constexpr u32 ECC_FROM_SMALL = 8;
constexpr u32 ECC_FROM_LARGE = 32;
constexpr u32 SMALL_PAGE = 512;
constexpr u32 LARGE_PAGE = 2048;

}  // namespace

BBMgrDatalight_v33_BCM5892::BBMgrDatalight_v33_BCM5892(BBM_CTOR_PARAMS) : BBMgrDatalight_v33(BBM_CTOR_ARGS) {
  dbgprintf("BBMgrDatalight_v33_BCM5892 construct\n");
}

BBMgrDatalight_v33_BCM5892::~BBMgrDatalight_v33_BCM5892() { dbgprintf("BBMgrDatalight_v33_BCM5892 Destruct()\n"); }

BBM_SCHEME_CONSTRUCT(BBMgrDatalight_v33_BCM5892)

void BBMgrDatalight_v33_BCM5892::Initialize() {
  BBMgrDatalight_v33::Initialize();
  const u32 main = m_mainarea_sz_bytes;
  m_ECCStoreFrom_Byte = u16(main == SMALL_PAGE ? ECC_FROM_SMALL : ECC_FROM_LARGE);
  // The sector ECCs and the two tag-ECC bytes must fit the spare area.
  const s64 limit = s64(m_spare_sz_bytes) - s64(SECTOR_ECC_BYTES * (main / SECTOR_BYTES)) - s64(TAG_ECC_BYTES);
  u32 value = 0;
  if (m_flashapi_p->SFValueGet("ECC store from", &value)) {
    if (s64(value) <= limit)
      m_ECCStoreFrom_Byte = u16(value);
    else
      EvtLogPrintf("WARNNING! The value %d of [ECC store from] is invalid, max #%d allowed\n", int(value), int(limit));
  }
}

void BBMgrDatalight_v33_BCM5892::HeaderPageFinish(u8* page) {
  const u32 main = m_mainarea_sz_bytes;
  const u32 from = m_ECCStoreFrom_Byte;
  u32 covered = 0;
  BBMgr_SwapEndian(page, 0, nullptr, 0);
  u8* spare = page + main;
  if (main == SMALL_PAGE) {
    std::memcpy(spare, TAG_SMALL, sizeof TAG_SMALL);
    covered = TAG_COVERED_SMALL;
  } else if (main == LARGE_PAGE) {
    std::memcpy(spare + 1, TAG_LARGE, sizeof TAG_LARGE);
    covered = TAG_COVERED_LARGE;
  } else {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Page size note supported yet!\n");
    return;
  }
  SectorEccsPut(page, from);
  // The tag's ECC: the covered spare bytes as a sector, filled with FF.
  u8 sector[SECTOR_BYTES];
  std::memset(sector, 0xFF, sizeof sector);
  std::memcpy(sector, spare, covered);
  const u32 e = ~NANDCalcSwEcc(sector, SECTOR_BYTES);
  u8* out = SpareGet(page, from + SECTOR_ECC_BYTES * (main / SECTOR_BYTES), TAG_ECC_BYTES);
  if (!out) return;
  out[0] = u8(e);
  out[1] = u8((e >> 12 & 0x0F) | (e >> 16 & 0x0F) << 4);
  BBMgr_SwapEndian(page, 0, nullptr, 0);
}

BBM_REGISTER_SCHEME(BBMgrDatalight_v33_BCM5892::Construct, 208, "FlashFX Pro 3.3 with BCM5892",
                    "bbm/vendor/BBMgr_Datalight_v33_BCM5892.cpp")
