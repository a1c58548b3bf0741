/*
 * Fills in the table scheme of BBNfcTableScheme with constant descriptions of its settings, page
 * layout and messages, and with a few overrides. MECC bundles these descriptions, and the
 * constructor hands it to the base class. The overrides choose the blocks to select, place the
 * main table and its mirror, react to a table that marks its own block, and build the mark list.
 */
#include "BBMgr_MPF_MECC.h"

#include "AddressParity.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;

const PS::Check MECC_CHECKS[] = {
    {PS::CHECK_END_PAST_DEVICE, PS::SCOPE_END_GIVEN},
    {PS::CHECK_END_BELOW_START, PS::SCOPE_END_GIVEN},
    {PS::CHECK_LENGTH_ABOVE_SIZE, PS::SCOPE_END_GIVEN},
    {PS::CHECK_OVERLAP_END, PS::SCOPE_END_GIVEN},
};
const PS::Form MECC_FORM = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, MECC_CHECKS};

constexpr u32 AREA_BYTES = 512;
constexpr u32 CODE_BYTES = 4;
// Counted from the start of a segment: 512 data bytes and 7 spare bytes come first. One 528-byte
// segment further on, the same offset is byte 1047.
constexpr u32 CODE_AT = 519;

// Adapts ComputeECC_V1 to the two-argument form that the code table holds; the data pointer
// already names the area, so the offset is 0.
void SectorCode(const u8* data, u8* code) { BBMgr_MPF_MECC::ComputeECC_V1(data, code, 0); }

// The Hamming code of sectors 0 and 1 at spare bytes 7..10; on a 16-bit bus the page's words are
// exchanged before it, and it is stored as computed.
const BBTablePage::Code MECC_CODES[] = {
    {SectorCode, 0, AREA_BYTES, CODE_AT, CODE_BYTES, {BBTablePage::SEGMENTS_MASK, 0x3}},
};
const BBTablePage::Layout MECC_LAYOUT = {
    BBTablePage::NFC_SEGMENT_BYTES,   BBTablePage::NFC_SEGMENT_DATA, BBTablePage::NFC_FIELDS,
    MECC_CODES,                       BBTablePage::RESET_PAGE,       BBTablePage::SWAP_BEFORE_CODES,
    {BBTablePage::SEGMENTS_HOLDING, 0}, false,                        false,
};

const BBNfcTableScheme::CodeNote MECC_CODE_NOTES[] = {
    {0, 2, "ecc-tbl0Check %X %X %X %X %X %X %X %X %X", false},
    {1, 1, "ecc-tbl1Check %X %X %X %X %X %X %X %X %X", false},
};

const BBNfcTableScheme::Member MECC = {
    "BBMgr_MPF_MECC",
    false,
    true,
    true,
    true,
    "BBMgr_MPF_MECC was built on %s %s    Bbt-P?:%d dbg:%d",
    "Jul 12 2018",
    "22:14:25",
    &MECC_FORM,
    BBPartition::SHORTAGE_DUT,
    "assert failed: endPart<m_dev_blocks",
    true,
    true,
    1,
    "PreProgram (BB-table) Block # %d ",
    {1, "BBMgr_MPF_MECC- Searching BB-tbl pageindex:#%d Blk#:%x Psize:%X"},
    {2, "BBMgr_MPF_MECC- Hello=>Dut:%d Page:%x indx:%d p_size:%x A_dut:%x dut:%x,%X %x"},
    {1, "BB-Signature found in device: %d  block: %d  index: %d"},
    &MECC_LAYOUT,
    false,
    false,
    false,
    false,
    {0, "PageDataGet Blk:%d P:%d S:%d BBT-enabled? %X"},
    {2, "Dut: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x"},
    MECC_CODE_NOTES,
    2,
    {1, "Added BB-TABLE in image.bin %d %d %x %x"},
};

const char* const TOO_MANY = "Too many bad (%d) blocks in partition %d on DUT%d";

}  // namespace

BBMgr_MPF_MECC::BBMgr_MPF_MECC(BBM_CTOR_PARAMS) : BBNfcTableScheme(BBM_CTOR_ARGS, MECC) {}

BBMgr_MPF_MECC::~BBMgr_MPF_MECC() { dbgprintf("BBMgr_MPF_MECC: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_MPF_MECC)

void BBMgr_MPF_MECC::ComputeECC_V1(const u8* page, u8* ecc, u32 offset) {
  const u32 code = ecc_parity::PackedCode(ecc_parity::COMPUTE_ECC_V1, page + offset, AREA_BYTES);
  // Low byte first: a code of 0x00123456 is stored as 56 34 12 00.
  for (u32 j = 0; j < CODE_BYTES; ++j) ecc[j] = u8(code >> (8 * j));
}

void BBMgr_MPF_MECC::TableSelect(const Partition& last) {
  // Selects the last Length blocks of the partition. The upper bound is exclusive, so End 1023 and
  // Length 4 give 1020..1023.
  SelectionRangeSet(u64(last.end) + 1 - last.length, u64(last.end) + 1, true, true);
}

bool BBMgr_MPF_MECC::TablePlace(u32 s, u32 i, const Partition& p, bool failed) {
  // Table and mirror need a block each, so a partition of one block fails at once.
  if (p.end <= p.start) return TableAreaFail(s, i, TOO_MANY);
  // The main table on the highest good block from End down, the mirror on the next good block
  // below it; both inside the partition.
  SkipRule down;
  down.start = p.end;
  down.direction = SKIP_DOWN;
  const u32 main = SkipBlockGet(s, p.end, down);
  u32 mirror = NO_BLOCK;
  // Block 0 leaves nothing below it, and main - 1 would wrap.
  if (main != NO_BLOCK && main > 0) {
    down.start = main - 1;
    mirror = SkipBlockGet(s, main - 1, down);
  }
  // The mirror lies below the main table, so testing it against Start covers both. With End 1023
  // and blocks 1023 and 1021 bad, main is 1022 and the mirror 1020; a Start of 1021 then fails.
  if (main == NO_BLOCK || mirror == NO_BLOCK || mirror < p.start) return TableAreaFail(s, i, TOO_MANY);
  m_map.EntrySet(s, m_dev_blocks - 1, main);
  if (main != m_dev_blocks - 1) EvtLogPrintf("Mapped socket: %d  BB/PP-table blocks to: %d ", int(4 - s), int(main));
  m_map.EntrySet(s, m_dev_blocks - 2, mirror);
  return true;
}

void BBMgr_MPF_MECC::OwnBlockFound(u32 s, u32 block, int index, u32 offset) {
  if (m_DebugLevel == 0) return;
  EvtLogPrintf("BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.", int(4 - s), int(block), index);
  // The selections change for logical block m_dev_blocks - 1, the one TablePlace maps to the main
  // table; the block passed in is only logged.
  m_flashapi_p->SectorSelSet(0, m_dev_blocks - 1, true);
  m_flashapi_p->SectorSelSet(1, m_dev_blocks - 1, true);
  m_flashapi_p->SectorSelUpdate();
}

void BBMgr_MPF_MECC::MarkListBuild() {
  QmpMarkListBuild(MARK_LIST_ENTRIES, true, "device data width specified nither 16 nor 8!?");
}

BBM_REGISTER_SCHEME(BBMgr_MPF_MECC::Construct, 234, "MPF MECC", "bbm/ctlecc/BBMgr_MPF_MECC.cpp")
