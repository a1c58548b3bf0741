#include "BBMgr_Parloquin2_1.h"

#include "ose.h"

BBMgr_Parloquin2_1::~BBMgr_Parloquin2_1() { dbgprintf("BBMgr_Parloquin2_1: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Parloquin2_1)

bool BBMgr_Parloquin2_1::LayoutBuild(Layout& l) {
  if (!BBM_REQUIRED_SETTING("Parloquin2 - language cnt", &m_language_cnt)) return false;
  if (m_language_cnt != 4 && m_language_cnt != 5) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Parameter out of range: Parloquin2 - language cnt ");
    return false;
  }
  const u32 n = m_dev_blocks;
  const u32 regions = m_language_cnt;
  const u32 regions_first = n - REGION_BLOCKS * regions;
  // Runs S0 (one good block from 65), P(1) .. P(7) of two, Q1 and Q2 of four.
  constexpr u32 PAIRS = 7;
  constexpr u32 Q1 = PAIRS + 1;
  constexpr u32 Q2 = PAIRS + 2;
  l.runs[0] = {RUN_VALID, 1, 65, 0};
  l.runs[1] = {RUN_CONSECUTIVE, 2, FROM_PREVIOUS, 1};
  for (u32 k = 2; k <= PAIRS; ++k) l.runs[k] = {RUN_CONSECUTIVE, 2, FROM_PREVIOUS, 2};
  l.runs[Q1] = {RUN_CONSECUTIVE, 4, FROM_PREVIOUS, 2};
  l.runs[Q2] = {RUN_CONSECUTIVE, 4, FROM_PREVIOUS, 4};
  l.run_count = Q2 + 1;

  u32 r = 0;
  l.rows[r++] = {0, 0, ROW_SKIP, 0, SKIP_NO_CLAMP};
  l.rows[r++] = {1, 64, ROW_SKIP, 1, 64};
  l.rows[r++] = {65, 65, ROW_RUN, 0, 0};
  l.rows[r++] = {66, 79, ROW_RUN_PAIRS, 1, 0};
  l.rows[r++] = {80, 83, ROW_RUN, Q1, 0};
  l.rows[r++] = {84, 87, ROW_RUN, Q2, 0};
  l.rows[r++] = {88, 128, ROW_FIXED, 128, 0};
  l.rows[r++] = {129, 384, ROW_SKIP, 129, 384};
  l.rows[r++] = {385, 448, ROW_SKIP, 385, 448};
  l.rows[r++] = {449, regions_first - 1, ROW_SKIP, 449, regions_first - 1};
  l.groups[0] = {80, 2, 0, 2};
  l.groups[1] = {84, 2, 10, 2};
  for (u32 k = 0; k < regions; ++k) {
    const u32 start = regions_first + REGION_BLOCKS * k;
    l.rows[r++] = {start, start + REGION_BLOCKS - 1, ROW_REGION, k, 0};
    l.groups[2 + 2 * k] = {start, 4, 20 + 30 * k, 6};
    l.groups[3 + 2 * k] = {start + REGION_TAIL_FIRST, 2, 20 + 30 * k + 4, 6};
  }
  l.row_count = r;
  l.group_count = 2 + 2 * regions;
  l.slots = 20 + 30 * regions;
  l.redirects[0] = {80, 81, Q1, 2};
  l.redirects[1] = {84, 85, Q2, 2};
  l.redirect_count = 2;
  l.regions = regions;
  l.region_first = regions_first;

  u32 e = 0;
  l.entries[e++] = {ENTRY_VALID, 1, 0};
  l.entries[e++] = {ENTRY_CONST, 65, 0};
  l.entries[e++] = {ENTRY_RUN, 0, 0};
  for (u32 k = 1; k <= PAIRS; ++k) {
    l.entries[e++] = {ENTRY_RUN, k, 0};
    l.entries[e++] = {ENTRY_RUN, k, 2};
  }
  l.entries[e++] = {ENTRY_RUN, Q1, 0};
  l.entries[e++] = {ENTRY_RUN, Q1, 4};
  l.entries[e++] = {ENTRY_RUN, Q2, 0};
  l.entries[e++] = {ENTRY_RUN, Q2, 4};
  l.entries[e++] = {ENTRY_RUN, Q2, 4};
  l.entries[e++] = {ENTRY_CONST, 129, 0};
  l.entries[e++] = {ENTRY_VALID, 129, 0};
  l.entries[e++] = {ENTRY_CONST, 385, 0};
  l.entries[e++] = {ENTRY_VALID, 385, 0};
  l.entries[e++] = {ENTRY_CONST, 449, 0};
  l.entry_count = e;
  return true;
}

BBM_REGISTER_SCHEME(BBMgr_Parloquin2_1::Construct, 65, "Parloquin2", "bbm/BBMgr_Parloquin2_1.cpp")
