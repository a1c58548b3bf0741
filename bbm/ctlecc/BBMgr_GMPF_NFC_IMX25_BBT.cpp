#include "BBMgr_GMPF_NFC_IMX25_BBT.h"

#include "ImxRs.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;

const PS::Check IMX25_CHECKS[] = {
    {PS::CHECK_END_PAST_DEVICE, PS::SCOPE_END_GIVEN},
    {PS::CHECK_END_BELOW_START, PS::SCOPE_END_GIVEN},
    {PS::CHECK_LENGTH_ABOVE_SIZE, PS::SCOPE_END_GIVEN, "Partition length exceeds part size."},
    {PS::CHECK_OVERLAP_END, PS::SCOPE_END_GIVEN},
};
const PS::Form IMX25_FORM = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, IMX25_CHECKS};

// The controller's parity of a sector, shown on the debug console as it is computed.
void ComputeNFC_ECC_IMX25(const u8* segment, u8* parity) {
  ComputeNFC_ECC(segment, parity);
  dbgprintf("ECC : ");
  for (int i = 0; i < NFC_RS_PARITY_BYTES; ++i) dbgprintf("%2X ", parity[i]);
  dbgprintf("\n");
}

// The parity of the sectors that hold device blocks only; on a 16-bit bus the page's words are
// exchanged before it, and it is stored as computed.
const BBTablePage::Code IMX25_CODES[] = {
    {ComputeNFC_ECC_IMX25, 0, NFC_RS_DATA_BYTES, NFC_RS_DATA_BYTES, NFC_RS_PARITY_BYTES, {BBTablePage::SEGMENTS_HOLDING, 0}},
};
const BBTablePage::Layout IMX25_LAYOUT = {
    BBTablePage::NFC_SEGMENT_BYTES,   BBTablePage::NFC_SEGMENT_DATA, BBTablePage::NFC_FIELDS,
    IMX25_CODES,                      BBTablePage::RESET_PAGE,       BBTablePage::SWAP_BEFORE_CODES,
    {BBTablePage::SEGMENTS_HOLDING, 0}, false,                        false,
};

const BBNfcTableScheme::Member IMX25 = {
    "BBMgr_GMPF_NFC_IMX25_BBT",
    true,
    false,
    false,
    false,
    nullptr,
    nullptr,
    nullptr,
    &IMX25_FORM,
    "Not enough blocks in part %d on DUT%d \n",
    "assert failed: endPart < m_dev_blocks",
    false,
    false,
    0,
    "PreProgram (BB-table) Block # %d \n",
    {0, nullptr},
    {0, "GMPF_NFC_BBT_ECC- Hello=>Dut:%d Page:%x indx:%d p_size:%x A_dut:%x dut:%x,%X %x\n"},
    {0, "BB-Signature found in device: %d  block: %d  index: %d\n"},
    &IMX25_LAYOUT,
    true,
    false,
    true,
    true,
    {0, "PageDataGet Blk:%d P:%d S:%d\n"},
    {0, "skt: %x Tbl:%x: Adding B.Blk# %4d loc:%4x dat:%2x %2x\n"},
    nullptr,
    0,
    {0, "Added BB-TABLE in image.bin %d %d %x %x\n"},
};

constexpr u32 TABLE_AREA_BLOCKS = 4;
constexpr u32 SMALL_PAGE_MARK_WORD = 5;
constexpr u32 SMALL_PAGE_BYTES = 512;
const char* const MARKER_OFFSET = "Bad Block Marker Offset";
const char* const TOO_MANY = "Too many bad (%d) blocks in part %d on DUT%d";

}  // namespace

BBMgr_GMPF_NFC_IMX25_BBT::BBMgr_GMPF_NFC_IMX25_BBT(BBM_CTOR_PARAMS) : BBNfcTableScheme(BBM_CTOR_ARGS, IMX25) {}

BBMgr_GMPF_NFC_IMX25_BBT::~BBMgr_GMPF_NFC_IMX25_BBT() { dbgprintf("BBMgr_GMPF_NFC_IMX25_BBT: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_GMPF_NFC_IMX25_BBT)

void BBMgr_GMPF_NFC_IMX25_BBT::TableSelect(const Partition& last) {
  // The last four blocks from End down, whatever the partition's Length.
  const u64 end = u64(last.end) + 1;
  SelectionRangeSet(end > TABLE_AREA_BLOCKS ? end - TABLE_AREA_BLOCKS : 0, end, true, true);
}

bool BBMgr_GMPF_NFC_IMX25_BBT::TablePlace(u32 s, u32 i, const Partition& p, bool failed) {
  // The device's last four logical blocks, from the top, each on the next good block down.
  SkipRule down;
  down.start = m_dev_blocks - 1;
  down.direction = SKIP_DOWN;
  u32 placed = 0;
  bool short_of_blocks = false;
  for (u32 l = m_dev_blocks - 1; placed < TABLE_AREA_BLOCKS && l >= p.start; --l) {
    const u32 c = SkipBlockGet(s, l, down);
    m_map.EntrySet(s, l, c);
    ++placed;
    if (l != c) dbgprintf("Mapped socket: %d  BB/PP-table %d blocks to: %d \n", int(4 - s), int(l), int(c));
    // A walk past more than four bad blocks (or below block 0) fails the socket, once.
    if (c == NO_BLOCK || l - c > TABLE_AREA_BLOCKS) short_of_blocks = true;
    if (l == 0) break;
  }
  if (placed < TABLE_AREA_BLOCKS) short_of_blocks = true;
  return !short_of_blocks || TableAreaFail(s, i, TOO_MANY);
}

void BBMgr_GMPF_NFC_IMX25_BBT::OwnBlockFound(u32 s, u32 block, int index, u32 offset) {
  m_flashapi_p->SectorSelSet(0, block, true);
  m_flashapi_p->SectorSelSet(1, block, true);
  m_flashapi_p->SectorSelUpdate();
  dbgprintf("BBmark found: s:%d b:%d i:%d, Enabling Erase & Program for BBTABLE block.\n", int(4 - s), int(block), index);
}

void BBMgr_GMPF_NFC_IMX25_BBT::MarkListBuild() {
  const bool x8 = m_dev_word_size == 1;
  const u32 factory = x8 && m_page_size == SMALL_PAGE_BYTES ? SMALL_PAGE_MARK_WORD : 0;
  const u32 offset = SFValueGetOptional(MARKER_OFFSET, factory);
  if (m_dev_word_size != 1 && m_dev_word_size != 2) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, ErrMsgDataWidth);
    return;
  }
  // The setting is in bytes: on a 16-bit bus its word.
  const u16 code = x8 ? BBMARK_LOW : BBMARK_WORD;
  const SpecialBBMarkCode codes[2] = {{factory, code}, {x8 ? offset : offset / 2, code}};
  MarkListFromWords(MARK_LIST_ENTRIES, codes, 2, MARKER_OFFSET);
}

BBM_REGISTER_SCHEME(BBMgr_GMPF_NFC_IMX25_BBT::Construct, 252, "Generic MPF NFC IMX25 BBT",
                    "bbm/ctlecc/BBMgr_GMPF_NFC_IMX25_BBT.cpp")
