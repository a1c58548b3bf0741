#include "BBMgr_NFC_GMPF_LinBBT.h"

#include "BBError.h"
#include "ImxRs.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;

const char* const MEMORY_FAIL = "No Enough memory allocated\n";
const char* const TABLE_TOO_LARGE = "Bad block manager does not support creating tables larger than 1 page.";

// After every End check (an End at or past the device's end), per slot in use its Start, its
// Start + Length and the order the mapping relies on. Slots in use may have unused ones between
// them (partitions 1 and 3).
const PS::Check TABLE_CHECKS[] = {
    {PS::CHECK_START_INVALID},    {PS::CHECK_START_LENGTH_INVALID}, {PS::CHECK_END_BELOW_START},
    {PS::CHECK_LENGTH_ABOVE_SIZE}, {PS::CHECK_OVERLAP_END},
};
const PS::Form LINBBT_FORM = {"QMP Partition ", 1, 16, PS::QMP_FIELDS, BBPartition::END_CHECKS, TABLE_CHECKS};

// The controller's factory mark sits in spare byte 0 and, after the first segment's data, in
// spare byte 53 (x16: words 0 and 5).
const BadBlockMgr::SpecialBBMarkCode MARKS_X8[] = {
    {0, BadBlockMgr::BBMARK_LOW}, {53, BadBlockMgr::BBMARK_LOW}, {54, BadBlockMgr::BBMARK_END}};
const BadBlockMgr::SpecialBBMarkCode MARKS_X16[] = {
    {0, BadBlockMgr::BBMARK_WORD}, {5, BadBlockMgr::BBMARK_WORD}, {6, BadBlockMgr::BBMARK_END}};

// On a 16-bit bus the descriptor goes out with the bytes of each word exchanged.
const BBTablePage::Layout LAYOUT_X16 = {
    BBTablePage::NFC_SEGMENT_BYTES,   BBTablePage::NFC_SEGMENT_DATA, BBTablePage::NFC_FIELDS,
    BBTablePage::NFC_CODES,           BBTablePage::RESET_PAGE,       BBTablePage::SWAP_DESCRIPTOR,
    {BBTablePage::SEGMENTS_HOLDING, 0}, false,                        false,
};

}  // namespace

BBMgr_NFC_GMPF_LinBBT::BBMgr_NFC_GMPF_LinBBT(BBM_CTOR_PARAMS)
    : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT), m_table_start(dev_blocks) {
  const SpecialBBMarkLayout marks = {MARK_LIST_ENTRIES, MARKS_X8, 3, MARKS_X16, 3, ErrMsgDataWidth, true};
  SpecialBBMarkListBuild(m_bb_mark_list_p, marks);
}

BBMgr_NFC_GMPF_LinBBT::~BBMgr_NFC_GMPF_LinBBT() { dbgprintf("BBMgr_NFC_GMPF_LinBBT: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_NFC_GMPF_LinBBT)

void BBMgr_NFC_GMPF_LinBBT::Initialize() {
  BadBlockMgr::Initialize();
  m_table_start = m_dev_blocks;
  if (!PartitionsRead(LINBBT_FORM)) return;
  // Every block of the device must have its pair in the one page.
  if (m_dev_blocks > BBTablePage::BlocksPerPage(BBTablePage::NFC_LAYOUT, m_page_sz_bytes)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, TABLE_TOO_LARGE);
    return;
  }
  // The image parts are selected; the selection takes effect without an update.
  SelectionRangeSet(0, m_dev_blocks, false, false);
  for (u32 n = 0; n < m_parts.Count(); ++n) {
    if (!m_parts.IsPartitionUsed(n)) continue;
    SelectionRangeSet(m_parts[n].start, u64(m_parts[n].start) + m_parts[n].length, true, false);
    m_table_start = m_parts[n].start;
  }
  // The last partition in use carries the tables, unless it is the first one (or none is used).
  if (m_table_start == m_parts[0].start) m_table_start = m_dev_blocks;
  MapsTake(MEMORY_FAIL);
  m_tables.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, MEMORY_FAIL));
}

void BBMgr_NFC_GMPF_LinBBT::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block >= m_table_start && page == 0 && m_tables.BuffersReady()) {
    dbgprintf("\n Location of BBT is Block# %d; page %d\n", int(block), int(page));
    mode = DATA_MODE_SCHEME;
    m_tables.BuffersGet(data);
  }
  PageDataUnmappedDrop(block, mode, data);
}

int BBMgr_NFC_GMPF_LinBBT::BadBlocksReadNotify() {
  const int result = BBMgr_Qualcomm::BadBlocksReadNotify();
  if (result) return result;
  TablesBuild();
  return MapBlocks() ? 0 : 1;
}

bool BBMgr_NFC_GMPF_LinBBT::MapBlocks() {
  dbgprintf("BBMgr_NFC_GMPF_LinBBT::MapBlocks()\n");
  return BBPartitionScheme::MapBlocks();
}

// Every socket's page from its list, also for a socket the base check failed (its list then holds
// the first m_blk_bad_max blocks).
void BBMgr_NFC_GMPF_LinBBT::TablesBuild() {
  if (!m_tables.BuffersReady()) return;
  const BBTablePage::Layout& layout = m_dev_word_size == 2 ? LAYOUT_X16 : BBTablePage::NFC_LAYOUT;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    BBTablePage table(layout, m_tables.BufferGet(s), m_page_sz_bytes, m_data_width);
    table.Build(m_BadBlkTable_p[s], m_BadBlkCnt[s], BBTablePage::TABLE_MAIN, m_dev_blocks);
    dbgprintf("\n ECC for Socket# %d: ", int(SocketNumChange(s + 1)));
    for (u32 seg = 0; seg < table.SegmentsGet(); ++seg) {
      const u8* parity = m_tables.BufferGet(s) + seg * BBTablePage::NFC_SEGMENT_BYTES + NFC_RS_DATA_BYTES;
      for (u32 k = 0; k < NFC_RS_PARITY_BYTES; ++k) dbgprintf("%02X ", parity[k]);
    }
    dbgprintf("\n");
  }
}

BBM_REGISTER_SCHEME(BBMgr_NFC_GMPF_LinBBT::Construct, 160, "Multi-Partition w NFC an BBT",
                    "bbm/partition/BBMgr_NFC_GMPF_LinBBT.cpp")
