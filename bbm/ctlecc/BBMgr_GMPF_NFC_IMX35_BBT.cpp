#include "BBMgr_GMPF_NFC_IMX35_BBT.h"

#include "ose.h"

namespace {

using PS = PartitionSettings;

// Checked as each slot is read, for every slot whose End is given (an unused slot's End
// 0xFFFFFFFF makes a used slot after it overlap).
const PS::Check IMX35_CHECKS[] = {
    {PS::CHECK_END_PAST_DEVICE, PS::SCOPE_END_GIVEN},
    {PS::CHECK_END_BELOW_START, PS::SCOPE_END_GIVEN},
    {PS::CHECK_LENGTH_ABOVE_SIZE, PS::SCOPE_END_GIVEN},
    {PS::CHECK_OVERLAP_END, PS::SCOPE_END_GIVEN},
};
const PS::Form IMX35_FORM = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, IMX35_CHECKS};

const BBNfcTableScheme::CodeNote IMX35_CODE_NOTES[] = {
    {0, 1, "ecc-tbl0Check blk:%d  %X %X %X %X %X %X %X %X %X", true},
    {1, 2, "ecc-tbl1Check blk:%d  %X %X %X %X %X %X %X %X %X", true},
    {2, 3, "ecc-tbl2Check blk:%d  %X %X %X %X %X %X %X %X %X", true},
    {3, 3, "ecc-tbl3Check blk:%d  %X %X %X %X %X %X %X %X %X", true},
};

const BBNfcTableScheme::Member IMX35 = {
    "BBMgr_GMPF_NFC_IMX35_BBT",
    false,
    true,
    true,
    false,
    "BBMgr_GMPF_NFC_BBT_ECC was built on %s %s    Bbt-P?:%d dbg:%d",
    nullptr,
    nullptr,
    &IMX35_FORM,
    BBPartition::SHORTAGE_DUT,
    "assert failed: endPart<m_dev_blocks",
    true,
    false,
    1,
    "PreProgram (BB-table) Block # %d ",
    {1, "GMPF_NFC_BBT_ECC- Searching BB-tbl pageindex:#%d Blk#:%x Psize:%X"},
    {2, "GMPF_NFC_BBT_ECC- Hello=>Dut:%d Page:%x indx:%d p_size:%x A_dut:%x dut:%x,%X %x"},
    {1, "BB-Signature found in device: %d  block: %d  index: %d"},
    &BBTablePage::NFC_LAYOUT,
    true,
    true,
    false,
    false,
    {0, nullptr},
    {2, "Dut: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x"},
    IMX35_CODE_NOTES,
    4,
    {1, "Added BB-TABLE in image.bin %d %d %x %x"},
};

constexpr u32 TABLE_AREA_BLOCKS = 4;  // the read-back looks at the device's last four

}  // namespace

BBMgr_GMPF_NFC_IMX35_BBT::BBMgr_GMPF_NFC_IMX35_BBT(BBM_CTOR_PARAMS) : BBNfcTableScheme(BBM_CTOR_ARGS, IMX35) {}

BBMgr_GMPF_NFC_IMX35_BBT::~BBMgr_GMPF_NFC_IMX35_BBT() { dbgprintf("BBMgr_GMPF_NFC_IMX35_BBT: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_GMPF_NFC_IMX35_BBT)

void BBMgr_GMPF_NFC_IMX35_BBT::TableSelect(const Partition& last) {
  // The last Length blocks, from End down.
  SelectionRangeSet(u64(last.end) + 1 - last.length, u64(last.end) + 1, true, true);
}

bool BBMgr_GMPF_NFC_IMX35_BBT::TablePlace(u32 s, u32 i, const Partition& p, bool failed) {
  // Logical E and E - 1 take the two highest good blocks from E down; both must lie among the
  // last four blocks of the partition, where the read-back finds them, and inside the partition
  // (a socket already failed for its reserve is not reported again).
  const u32 e = p.end;
  SkipRule down;
  down.start = e;
  down.direction = SKIP_DOWN;
  BlockMapSkipSet(m_map, s, e, e > 0 ? 2 : 1, e, down);
  s64 lowest = s64(e) - s64(TABLE_AREA_BLOCKS - 1);
  if (lowest < s64(p.start)) lowest = p.start;
  for (u32 k = 0; k < 2; ++k) {
    const u32 phys = k <= e ? m_map.EntryGet(s, e - k) : BBBlockMap::UNMAPPED;
    if (phys == BBBlockMap::UNMAPPED || s64(phys) < lowest) return failed || TableShort(s, i);
  }
  return true;
}

void BBMgr_GMPF_NFC_IMX35_BBT::OwnBlockFound(u32 s, u32 block, int index, u32 offset) {
  const u32 table = m_dev_blocks - 1;
  if (m_DebugLevel == 0) return;
  const bool enable = m_DebugLevel >= 2;
  EvtLogPrintf("BBmark found: s:%d b:%d i:%d ofst:%x, %s Erase & Program for BBTABLE block.", int(4 - s), int(block), index,
               unsigned(offset), enable ? "Enabling" : "Disabling");
  m_flashapi_p->SectorSelSet(0, table, enable);
  m_flashapi_p->SectorSelSet(1, table, enable);
  m_flashapi_p->SectorSelUpdate();
}

void BBMgr_GMPF_NFC_IMX35_BBT::MarkListBuild() {
  QmpMarkListBuild(MARK_LIST_ENTRIES, true, "device data width specified nither 16 nor 8!?");
}

BBM_REGISTER_SCHEME(BBMgr_GMPF_NFC_IMX35_BBT::Construct, 220, "Generic MPF NFC BBT ECC",
                    "bbm/ctlecc/BBMgr_GMPF_NFC_IMX35_BBT.cpp")
