#include "BBMgr_Parloquin2.h"

#include "ose.h"

BBMgr_Parloquin2::~BBMgr_Parloquin2() { dbgprintf("BBMgr_Parloquin2: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Parloquin2)

bool BBMgr_Parloquin2::LayoutBuild(Layout& l) {
  const u32 n = m_dev_blocks;
  const u32 regions_first = n - 1524;
  const u32 tail_first = regions_first + REGIONS * REGION_BLOCKS;  // N - 330
  // Runs P(0) .. P(6) of two good blocks from logical 65 on, then T of three.
  constexpr u32 PAIRS = 7;
  constexpr u32 T = PAIRS;
  l.runs[0] = {RUN_CONSECUTIVE, 2, 65, 0};
  for (u32 k = 1; k < PAIRS; ++k) l.runs[k] = {RUN_CONSECUTIVE, 2, FROM_PREVIOUS, 2};
  l.runs[T] = {RUN_CONSECUTIVE, 3, FROM_PREVIOUS, 2};
  l.run_count = PAIRS + 1;

  u32 r = 0;
  l.rows[r++] = {0, 0, ROW_SKIP, 0, SKIP_NO_CLAMP};
  l.rows[r++] = {1, 64, ROW_SKIP, 1, 64};
  l.rows[r++] = {65, 78, ROW_RUN_PAIRS, 0, 0};
  l.rows[r++] = {79, 81, ROW_RUN, T, 0};
  l.rows[r++] = {82, 192, ROW_FIXED, 192, 0};
  l.rows[r++] = {193, 448, ROW_SKIP, 193, 448};
  l.rows[r++] = {449, 512, ROW_SKIP, 449, 512};
  l.rows[r++] = {513, regions_first - 1, ROW_SKIP, 513, regions_first - 1};
  for (u32 k = 0; k < REGIONS; ++k) {
    const u32 start = regions_first + REGION_BLOCKS * k;
    l.rows[r++] = {start, start + REGION_BLOCKS - 1, ROW_REGION, k, 0};
    l.groups[2 * k] = {start, 4, 30 * k, 6};
    l.groups[2 * k + 1] = {start + REGION_TAIL_FIRST, 2, 30 * k + 4, 6};
  }
  l.rows[r++] = {tail_first, n - 1, ROW_SKIP, tail_first, n - 1};
  l.row_count = r;
  l.groups[2 * REGIONS] = {79, 2, 90, 2};
  l.group_count = 2 * REGIONS + 1;
  l.slots = 100;
  l.redirects[0] = {79, 80, T, 2};
  l.redirect_count = 1;
  l.regions = REGIONS;
  l.region_first = regions_first;

  u32 e = 0;
  l.entries[e++] = {ENTRY_VALID, 1, 0};
  l.entries[e++] = {ENTRY_CONST, 65, 0};
  for (u32 k = 0; k < PAIRS; ++k) {
    l.entries[e++] = {ENTRY_RUN, k, 0};
    l.entries[e++] = {ENTRY_RUN, k, 2};
  }
  l.entries[e++] = {ENTRY_RUN, T, 0};
  l.entries[e++] = {ENTRY_RUN, T, 3};
  l.entries[e++] = {ENTRY_RUN, T, 3};
  l.entries[e++] = {ENTRY_CONST, 193, 0};
  l.entries[e++] = {ENTRY_VALID, 193, 0};
  l.entries[e++] = {ENTRY_CONST, 449, 0};
  l.entries[e++] = {ENTRY_VALID, 449, 0};
  l.entries[e++] = {ENTRY_CONST, 513, 0};
  l.entries[e++] = {ENTRY_CONST, tail_first, 0};
  l.entries[e++] = {ENTRY_CONST, n, 0};
  l.entry_count = e;
  return true;
}

BBM_REGISTER_SCHEME(BBMgr_Parloquin2::Construct, 51, "Parloquin2", "bbm/BBMgr_Parloquin2.cpp")
