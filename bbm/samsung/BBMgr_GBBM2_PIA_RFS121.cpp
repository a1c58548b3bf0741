#include "BBMgr_GBBM2_PIA_RFS121.h"

#include <cstring>

#include "BBMgr_GBBM22_KRDImageFormat.h"

#include "Parity.h"

namespace {

constexpr u32 ECC_AT = 8;   // spare bytes 8..11
constexpr u32 ECC_END = 16;  // 12..15 0xFF
constexpr u8 EVEN_BITS = 0xF0;
constexpr u8 ODD_BITS = 0xA0;

}  // namespace

BBM_SCHEME_CONSTRUCT(BBMgr_GBBM2_PIA_RFS121)

const BBMgr_GBBM_Base::Layout& BBMgr_GBBM2_PIA_RFS121::LayoutGet() {
  static const u8 BUILT[] = {KIND_ULOCKPCH, KIND_PARTI, KIND_LOCKPCHD, KIND_UNLOCKED_MAP, KIND_LOCKED_MAP};
  // Large pages: each header and map in sectors 0 and 1 with the slot it was built with, the
  // partition page beside the LOCKPCHD header.
  static const Place LARGE_ROWS[] = {
      {ROLE_HEAD1, 0, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_HEAD2, 0, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_UPCB1, 0, 0, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_ULOCKPCH), CellOf(KIND_ULOCKPCH), CELL_BLANK, CELL_BLANK}, PATCH_NONE},
      {ROLE_UPCB1, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_UNLOCKED_MAP), CellOf(KIND_UNLOCKED_MAP), CELL_BLANK, CELL_BLANK}, PATCH_NONE},
      {ROLE_UPCB1, 2, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_UPCB2, 0, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_LPCB1, 0, 0, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_LOCKPCHD), CellOf(KIND_LOCKPCHD), CellOf(KIND_PARTI), CellOf(KIND_PARTI)}, PATCH_NONE},
      {ROLE_LPCB1, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_LOCKED_MAP), CellOf(KIND_LOCKED_MAP), CELL_BLANK, CELL_BLANK}, PATCH_NONE},
      {ROLE_LPCB1, 2, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_LPCB2, 0, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
  };
  static const Placement LARGE = {LARGE_ROWS, CODE_NONE};
  // Scheme 95 with probed partitions, no EPIA record, the five GBBM2 kinds with one-sector maps in
  // host memory, and the read covering the special blocks.
  static const Layout LAYOUT = [] {
    Layout l = BBMgr_GBBM22_KRDImageFormat::LayoutGet();
    l.lockpchd_names = ROLE_LPCB1;
    l.read_specials = true;
    l.partitions = PARTS_PROBED_FIRST_START;
    l.epia = false;
    l.work_space = false;
    l.kinds = BUILT;
    l.map_limit = MAP_RECORDS;
    l.map_sectors = false;
    l.placements[GEO_LARGE16] = &LARGE;
    l.placements[GEO_LARGE8] = &LARGE;
    return l;
  }();
  return LAYOUT;
}

void BBMgr_GBBM2_PIA_RFS121::GetECC(const u8* data, u8* ecc) {
  EccGen3(data, true);
  std::memcpy(ecc, ecc_gen, HAMMING_ECC_BYTES);
  u8 all = 0;
  for (u32 i = 0; i < SECTOR_BYTES; ++i) all ^= data[i];
  ecc[3] = ecc_parity::Odd(all) ? ODD_BITS : EVEN_BITS;
}

void BBMgr_GBBM2_PIA_RFS121::SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind) {
  BBMgr_GBBM_Base::SetSpareAreaValuesLargeDW(page, spare, kind);
  GetECC(page, spare + ECC_AT);
  std::memset(spare + ECC_AT + GET_ECC_BYTES, 0xFF, ECC_END - ECC_AT - GET_ECC_BYTES);
}

BBM_REGISTER_SCHEME(BBMgr_GBBM2_PIA_RFS121::Construct, 77, "Samsung GBBM2.2 For PIA File",
                    "bbm/samsung/BBMgr_GBBM2_PIA_RFS121.cpp")
