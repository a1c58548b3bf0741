#include "BBMgr_Datalight_FlashFX_Tera.h"

#include <cstdio>
#include <cstring>

#include "ose.h"

namespace {

// The tag in spare bytes 0..5 and the two fixed bytes behind it (11..12 or 44..45).
const u8 TAG_SMALL[] = {0x42, 0x64, 0xD9, 0x12, 0x0F, 0xFF};
const u8 TAG_LARGE[] = {0xFF, 0x0F, 0x42, 0x64, 0xD9, 0x12};
constexpr u8 TAG_CHECK = 0xC2;
constexpr u32 TAG_CHECK_SMALL = 11;
constexpr u32 TAG_CHECK_LARGE = 44;
constexpr u32 ECC_FROM_SMALL = 8;
constexpr u32 ECC_FROM_LARGE = 32;
constexpr u32 SMALL_PAGE = 512;
constexpr u32 LARGE_PAGE = 2048;

}  // namespace

const FlashFxDbbm::Layout BBMgr_Datalight_FlashFX_Tera::LAYOUT = {20, 1, true};

BBMgr_Datalight_FlashFX_Tera::~BBMgr_Datalight_FlashFX_Tera() { dbgprintf("BBMgr_Datalight_FlashFX_Tera: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Datalight_FlashFX_Tera)

void BBMgr_Datalight_FlashFX_Tera::EccPositionRead() {
  const u32 main = m_mainarea_sz_bytes;
  m_ECCStoreFrom_Byte = main == SMALL_PAGE ? ECC_FROM_SMALL : ECC_FROM_LARGE;
  if (!m_flashapi_p->SFValueGet("ECC store from", &m_ECCStoreFrom_Byte)) {
    ExcErrorMsg(EXC_WORKSPACE, __LINE__, LM_SRC_FILE, "<<ECC store from>> missed, check Database !!!");
    return;
  }
  // The sector ECCs must end inside the spare area.
  const s64 limit = s64(m_spare_sz_bytes) - s64(SECTOR_ECC_BYTES * (main / SECTOR_BYTES));
  if (s64(m_ECCStoreFrom_Byte) > limit) {
    char msg[96];
    std::snprintf(msg, sizeof msg, "<<ECC store from>> %u passes the spare area, max #%d allowed", m_ECCStoreFrom_Byte,
                  int(limit));
    ExcErrorMsg(EXC_WORKSPACE, __LINE__, LM_SRC_FILE, msg);
    return;
  }
  dbgprintf("m_ECCStoreFrom_Byte = %x\n", m_ECCStoreFrom_Byte);
}

void BBMgr_Datalight_FlashFX_Tera::HeaderPageFinish(u8* page) {
  const u32 main = m_mainarea_sz_bytes;
  BBMgr_SwapEndian(page, 0, nullptr, 0);
  u8* spare = page + main;
  if (main == SMALL_PAGE) {
    std::memcpy(spare, TAG_SMALL, sizeof TAG_SMALL);
    spare[TAG_CHECK_SMALL] = spare[TAG_CHECK_SMALL + 1] = TAG_CHECK;
  } else if (main == LARGE_PAGE) {
    std::memcpy(spare, TAG_LARGE, sizeof TAG_LARGE);
    spare[TAG_CHECK_LARGE] = spare[TAG_CHECK_LARGE + 1] = TAG_CHECK;
  } else {
    ExcErrorMsg(EXC_WORKSPACE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  // After the tag: the sector ECCs win where the two overlap.
  SectorEccsPut(page, m_ECCStoreFrom_Byte);
  BBMgr_SwapEndian(page, 0, nullptr, 0);
}

BBM_REGISTER_SCHEME(BBMgr_Datalight_FlashFX_Tera::Construct, 263, "Datalight FlashFX Tera",
                    "bbm/vendor/BBMgr_Datalight_FlashFX_Tera.cpp")
