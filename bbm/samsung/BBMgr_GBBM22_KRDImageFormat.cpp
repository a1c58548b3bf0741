#include "BBMgr_GBBM22_KRDImageFormat.h"

BBM_SCHEME_CONSTRUCT(BBMgr_GBBM22_KRDImageFormat)

const BBMgr_GBBM_Base::Layout& BBMgr_GBBM22_KRDImageFormat::LayoutGet() {
  static const u8 BUILT[] = {KIND_ULOCKPCH,   KIND_PARTI,    KIND_LOCKPCHD, KIND_UNLOCKED_MAP,
                             KIND_LOCKED_MAP, KIND_ULOCKPCH2, KIND_EPIA};
  // Four sectors a page, each written twice. The maps' sectors 2 and 3 would only be placed for a
  // socket with more than 254 entries, which generation fails with its maps left 0xFF: their page
  // is the blank page.
  static const Place LARGE16_ROWS[] = {
      {ROLE_HEAD1, 0, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_HEAD2, 0, PAGE_END, FORM_PAGE_IMAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_UPCB1, 0, 0, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_ULOCKPCH), CellOf(KIND_ULOCKPCH), CELL_BLANK, CELL_BLANK}, PATCH_NONE},
      {ROLE_UPCB1, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_UNLOCKED_MAP, 0), CellOf(KIND_UNLOCKED_MAP, 0), CellOf(KIND_UNLOCKED_MAP, 1),
        CellOf(KIND_UNLOCKED_MAP, 1)},
       PATCH_NONE},
      {ROLE_UPCB1, 2, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_UPCB2, 0, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_LPCB1, 0, 0, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_LOCKPCHD), CellOf(KIND_LOCKPCHD), CellOf(KIND_PARTI), CellOf(KIND_PARTI)}, PATCH_NONE},
      {ROLE_LPCB1, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_LOCKED_MAP, 0), CellOf(KIND_LOCKED_MAP, 0), CellOf(KIND_LOCKED_MAP, 1),
        CellOf(KIND_LOCKED_MAP, 1)},
       PATCH_NONE},
      {ROLE_LPCB1, 2, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_LPCB2, 0, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
  };
  static const Placement LARGE16 = {LARGE16_ROWS, CODE_ECCGEN3_INVERTED};
  // 8-bit 2,048-byte pages add the EPIA record to both UPCBs, and the second UPCB carries its own
  // header and the unlocked map.
  static const Place LARGE8_ROWS[] = {
      {ROLE_UPCB1, 0, 0, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_ULOCKPCH), CellOf(KIND_ULOCKPCH), CellOf(KIND_EPIA), CellOf(KIND_EPIA)}, PATCH_NONE},
      {ROLE_UPCB2, 0, 0, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_ULOCKPCH2), CellOf(KIND_ULOCKPCH2), CellOf(KIND_EPIA), CellOf(KIND_EPIA)}, PATCH_NONE},
      {ROLE_UPCB2, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_UNLOCKED_MAP, 0), CellOf(KIND_UNLOCKED_MAP, 0), CellOf(KIND_UNLOCKED_MAP, 1),
        CellOf(KIND_UNLOCKED_MAP, 1)},
       PATCH_NONE},
  };
  static const Placement LARGE8 = {LARGE8_ROWS, CODE_ECCGEN3_INVERTED, &LARGE16};
  static const Layout LAYOUT = [] {
    Layout l;
    l.ctor_line = true;
    l.bottom_roles = V22_BOTTOM;
    l.top_roles = V22_TOP;
    l.lockpchd_names = ROLE_LPCB2;
    l.partitions = PARTS_COUNTED;
    l.epia = true;
    l.area_steps = V22_STEPS;
    l.checks = GBBM2_CHECKS;
    l.selection = SELECT_SPECIALS;
    l.work_space = true;
    l.kinds = BUILT;
    l.map_limit = 2 * MAP_RECORDS;
    l.map_sectors = true;
    l.replacement_line = true;
    l.block511_line = true;
    l.placements[GEO_SMALL8] = &SMALL_PARTI;
    l.placements[GEO_SMALL16] = &SMALL_DOUBLED;
    l.placements[GEO_LARGE16] = &LARGE16;
    l.placements[GEO_LARGE8] = &LARGE8;
    return l;
  }();
  return LAYOUT;
}

BBM_REGISTER_SCHEME(BBMgr_GBBM22_KRDImageFormat::Construct, 95, "GBBM v2.2 for KRD Image Format",
                    "bbm/samsung/BBMgr_GBBM22_KRDImageFormat.cpp")
