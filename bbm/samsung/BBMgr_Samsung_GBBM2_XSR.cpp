#include "BBMgr_Samsung_GBBM2_XSR.h"

#include "BBMgr_GBBM2.h"

BBM_SCHEME_CONSTRUCT(BBMgr_Samsung_GBBM2_XSR)

const BBMgr_GBBM_Base::Layout& BBMgr_Samsung_GBBM2_XSR::LayoutGet() {
  static const u8 STEPS[] = {STEP_RBA_START, STEP_RBA_SIZE, STEP_UBA_START, STEP_POST_RBA, STEP_POST_UBA,
                             STEP_POST_UNLOCKED};
  static const u8 BUILT[] = {KIND_ULOCKPCH, KIND_PARTI, KIND_LOCKPCHD, KIND_UNLOCKED_MAP, KIND_LOCKED_MAP};
  // 16-bit 1,024-word pages as scheme 33's, with the XSR marks beside the ULOCKPCH header and the
  // partition page beside the LOCKPCHD header, and the XSR code in every slot. (A blank page's
  // code is FF FF FF, as its slots already read: the shared blank page needs none written.)
  static const Place LARGE_ROWS[] = {
      {ROLE_UPCB1, 0, 0, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_ULOCKPCH), CellOf(KIND_ULOCKPCH), CELL_XSR_MARK, CELL_XSR_MARK}, PATCH_NONE},
      {ROLE_LPCB1, 0, 0, FORM_SECTORS, SRC_BLANK,
       {CellOf(KIND_LOCKPCHD), CellOf(KIND_LOCKPCHD), CellOf(KIND_PARTI), CellOf(KIND_PARTI)}, PATCH_NONE},
  };
  static const Placement LARGE = {LARGE_ROWS, CODE_GENM, BBMgr_GBBM2::LayoutGet().placements[GEO_LARGE16]};
  // Scheme 33 with the probed partitions, the partition page and the XSR spare and placements.
  static const Layout LAYOUT = [] {
    Layout l = BBMgr_GBBM2::LayoutGet();
    l.ctor_line = true;
    l.partitions = PARTS_PROBED_FIRST_START;
    l.partition_lines = true;
    l.area_steps = STEPS;
    l.kinds = BUILT;
    l.locked_map_word = 0x00;
    l.parti = PARTI_ZERO;
    l.small16_spare = SMALL16_MARKS;
    l.block511_line = true;
    l.placements[GEO_SMALL8] = &SMALL_PARTI;
    l.placements[GEO_SMALL16] = &SMALL_DOUBLED;
    l.placements[GEO_LARGE16] = &LARGE;
    return l;
  }();
  return LAYOUT;
}

BBM_REGISTER_SCHEME(BBMgr_Samsung_GBBM2_XSR::Construct, 262, "Samsung GBBM2 XSR",
                    "bbm/samsung/BBMgr_Samsung_GBBM2_XSR.cpp")
