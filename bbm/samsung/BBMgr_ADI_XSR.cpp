#include "BBMgr_ADI_XSR.h"

#include <cstring>

#include "BBMgr_GBBM2_PIA_RFS121.h"
#include "ose.h"

namespace {

constexpr u32 ECC_AT = 8;    // spare bytes 8..10
constexpr u32 ECC_FILL_END = 15;  // 11..14 0xFF; byte 15 is not written
constexpr u32 CODE_BITS = 24;

}  // namespace

BBM_SCHEME_CONSTRUCT(BBMgr_ADI_XSR)

const BBMgr_GBBM_Base::Layout& BBMgr_ADI_XSR::LayoutGet() {
  static const u8 STEPS[] = {STEP_RBA_START, STEP_RBA_SIZE, STEP_BOOT_CODE, STEP_POST_RBA_BOOT, STEP_POST_UNLOCKED};
  static const u8 CHECKS[] = {CHECK_IMAGE_SIZE,         CHECK_RBA_IN_DEVICE,  CHECK_UNLOCKED_ABOVE_BOOT,
                              CHECK_UNLOCKED_BELOW_RBA, CHECK_BOOT_BELOW_XSR, CHECK_RBA_ENDS_IMAGE};
  static const u8 BUILT[] = {KIND_ULOCKPCH,     KIND_PARTI,      KIND_LOCKPCHD,
                             KIND_UNLOCKED_MAP, KIND_LOCKED_MAP, KIND_EMPTY_MAP};
  // Large pages as scheme 77's, each map followed by the empty map.
  static const Place LARGE_ROWS[] = {
      {ROLE_UPCB1, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_UNLOCKED_MAP), CellOf(KIND_UNLOCKED_MAP), CellOf(KIND_EMPTY_MAP), CellOf(KIND_EMPTY_MAP)},
       PATCH_NONE},
      {ROLE_LPCB1, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_LOCKED_MAP), CellOf(KIND_LOCKED_MAP), CellOf(KIND_EMPTY_MAP), CellOf(KIND_EMPTY_MAP)},
       PATCH_NONE},
  };
  static const Placement LARGE = {LARGE_ROWS, CODE_NONE,
                                  BBMgr_GBBM2_PIA_RFS121::LayoutGet().placements[GEO_LARGE16]};
  // Scheme 77 with the boot area and its settings and checks, no UBA start, the partitions as read
  // and the empty map.
  static const Layout LAYOUT = [] {
    Layout l = BBMgr_GBBM2_PIA_RFS121::LayoutGet();
    l.ctor_line = false;
    l.lockpchd_names = ROLE_LPCB2;
    l.partitions = PARTS_PROBED;
    l.area_steps = STEPS;
    l.checks = CHECKS;
    l.n_without_uba = true;
    l.selection = SELECT_BOOT;
    l.boot_area = true;
    l.kinds = BUILT;
    l.placements[GEO_LARGE16] = &LARGE;
    l.placements[GEO_LARGE8] = &LARGE;
    return l;
  }();
  return LAYOUT;
}

void BBMgr_ADI_XSR::Initialize() {
  dbgprintf("BBMgr_ADI_XSR::Initialize\n");
  BBMgr_GBBM_Base::Initialize();
}

int BBMgr_ADI_XSR::BadBlocksReadNotify() {
  dbgprintf("BBMgr_ADI_XSR::Initialize\n");
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  bool refused = false;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const int dut = int(SocketNumChange(s + 1));
    if (m_BadBlkCnt[s] > m_blk_bad_max) {
      EvtLogPrintf("Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", int(m_BadBlkCnt[s]), dut,
                   int(m_blk_bad_max));
      refused |= !SocketFail(s);
      continue;
    }
    // The boot code needs its blocks among the boot area's good ones.
    const u32 boot_bad = BadBlocksInRange(s, 0, BOOT_AREA_BLOCKS - 1);
    if (boot_bad > BOOT_AREA_BLOCKS - m_dwBootLoaderBlks) {
      EvtLogPrintf("There are too many bad blocks in BootLoader Area on the device need:%d blocks of padding on DUT%d \n",
                   int(boot_bad), dut);
      refused |= !SocketFail(s);
    }
  }
  return refused ? 1 : PCBBufferGenerate();
}

void BBMgr_ADI_XSR::GetECC(const u8* data, u8* ecc) const {
  EccGen3(data, false);
  const u32 code = u32(ecc_gen[0]) | u32(ecc_gen[1]) << 8 | u32(ecc_gen[2]) << 16;
  const u32 r = m_dev_word_size == 2 ? 6 : 4;
  const u32 rotated = (code >> r | code << (CODE_BITS - r)) & 0xFFFFFF;
  for (u32 i = 0; i < GET_ECC_BYTES; ++i) ecc[i] = u8(~(rotated >> (8 * i)));
}

void BBMgr_ADI_XSR::SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind) {
  BBMgr_GBBM_Base::SetSpareAreaValuesLargeDW(page, spare, kind);
  GetECC(page, spare + ECC_AT);
  std::memset(spare + ECC_AT + GET_ECC_BYTES, 0xFF, ECC_FILL_END - ECC_AT - GET_ECC_BYTES);
}

BBM_REGISTER_SCHEME(BBMgr_ADI_XSR::Construct, 172, "XSR with ADI solution", "bbm/samsung/BBMgr_ADI_XSR.cpp")
