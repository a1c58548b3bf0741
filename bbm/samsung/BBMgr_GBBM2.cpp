#include "BBMgr_GBBM2.h"

BBM_SCHEME_CONSTRUCT(BBMgr_GBBM2)

const BBMgr_GBBM_Base::Layout& BBMgr_GBBM2::LayoutGet() {
  static const u8 STEPS[] = {STEP_RBA_START, STEP_RBA_SIZE,      STEP_UBA_START, STEP_OS_START,
                             STEP_OS_SIZE,   STEP_POST_RBA,      STEP_POST_UBA,  STEP_POST_UNLOCKED};
  static const u8 BUILT[] = {KIND_ULOCKPCH, KIND_LOCKPCHD, KIND_UNLOCKED_MAP, KIND_LOCKED_MAP};
  // 16-bit 1,024-word pages: each header or map sector twice, the map's header alone in the other
  // two sectors; the LPCB's first page on the image's page with its sectors 2 and 3.
  static const Place LARGE_ROWS[] = {
      {ROLE_UPCB1, 0, 0, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_ULOCKPCH), CellOf(KIND_ULOCKPCH), CELL_BLANK, CELL_BLANK}, PATCH_NONE},
      {ROLE_UPCB1, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_UNLOCKED_MAP), CellOf(KIND_UNLOCKED_MAP), HeaderOf(KIND_UNLOCKED_MAP), HeaderOf(KIND_UNLOCKED_MAP)},
       PATCH_NONE},
      {ROLE_UPCB1, 2, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_UPCB2, 0, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
      {ROLE_LPCB1, 0, 0, FORM_SECTORS, SRC_IMAGE, {CellOf(KIND_LOCKPCHD), CellOf(KIND_LOCKPCHD), CELL_KEEP, CELL_KEEP},
       PATCH_NONE},
      {ROLE_LPCB1, 1, 1, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_LOCKED_MAP), CellOf(KIND_LOCKED_MAP), HeaderOf(KIND_LOCKED_MAP), HeaderOf(KIND_LOCKED_MAP)},
       PATCH_NONE},
      {ROLE_LPCB1, 2, PAGE_END, FORM_PAGE, SRC_BLANK, {}, PATCH_NONE},
  };
  static const Placement LARGE = {LARGE_ROWS, CODE_NONE};
  static const Layout LAYOUT = [] {
    Layout l;
    l.bottom_roles = GBBM2_BOTTOM;
    l.top_roles = GBBM2_TOP;
    l.area_steps = STEPS;
    l.checks = GBBM2_CHECKS;
    l.kinds = BUILT;
    l.small16_spare = SMALL16_FF;
    l.placements[GEO_SMALL8] = &SMALL_GBBM2;
    l.placements[GEO_SMALL16] = &SMALL_GBBM2;
    l.placements[GEO_LARGE16] = &LARGE;
    return l;
  }();
  return LAYOUT;
}

BBM_REGISTER_SCHEME(BBMgr_GBBM2::Construct, 33, "Samsung GBBM2", "bbm/samsung/BBMgr_GBBM2.cpp")
