#include "BBMgr_QMP_spBBM.h"

#include <cstring>
#include <new>

#include "ose.h"

namespace {

constexpr u16 DEFAULT_PAGE_NUM = 2;
// The page check's compare masks (set bits are left out): the whole word, or only its low byte.
constexpr u16 MASK_NONE = 0xFFFF;
constexpr u16 MASK_LOW_BYTE = 0xFF00;
constexpr u16 MASK_WORD = 0x0000;
constexpr u8 SOCKET_BITS = 0x0F;
const char* const WIDTH_ERROR = "DEVICE WIDTH not supported!\n";

}  // namespace

BBMgr_QMP_spBBM::BBMgr_QMP_spBBM(BBM_CTOR_PARAMS)
    : BBMgr_QualcommMPF(BBM_CTOR_ARGS),
      m_BBTable(nullptr),
      m_bbm_page_start(0),
      m_bbm_page_num(DEFAULT_PAGE_NUM),
      m_bbm_main_offset(0),
      m_bbm_bytes(u16(m_dev_word_size)) {
  dbgprintf("BBMgr_QMP_spBBM construct\n");
}

BBMgr_QMP_spBBM::~BBMgr_QMP_spBBM() {
  dbgprintf("BBMgr_QMP_spBBM Destruct()\n");
  delete[] m_BBTable;
  m_BBTable = nullptr;
}

BBM_SCHEME_CONSTRUCT(BBMgr_QMP_spBBM)

void BBMgr_QMP_spBBM::Initialize() {
  dbgprintf("BBMgr_QMP_spBBM Initialize()\n");
  BBMgr_QualcommMPF::Initialize();
  if (!m_BBTable) m_BBTable = new (std::nothrow) u8[m_dev_blocks];
  if (!m_BBTable) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Not Enough Available Memory., NULL == m_BBTable\n");
    return;
  }
  // Each setting is kept only when found and inside its bound; otherwise the default stays.
  const auto read = [&](const char* name, u16 preset, u64 bound_excl) {
    u32 value = preset;
    return m_flashapi_p->SFValueGet(name, &value) && value < bound_excl ? u16(value) : preset;
  };
  m_bbm_page_start = read("BBM location Page within Block", 0, m_pages_per_blk);
  m_bbm_page_num = read("BBM location Pages", DEFAULT_PAGE_NUM, u64(m_pages_per_blk - m_bbm_page_start) + 1);
  m_bbm_main_offset = read("BBM location in Main Area", 0, m_mainarea_sz);
  m_bbm_bytes = read("BBM bytes in Main Area", u16(m_dev_word_size),
                     u64(m_mainarea_sz - m_bbm_main_offset) * m_dev_word_size + 1);
  EvtLogPrintf("If use the BBM specified BBM detection, then:\n");
  EvtLogPrintf("BB location in Main Area: #%d(byte or word, depends on device, 0 based), takes #%d bytes\n",
               int(m_bbm_main_offset), int(m_bbm_bytes));
  EvtLogPrintf("In page #%d to #%d, (0 based) of each block\n", int(m_bbm_page_start),
               int(m_bbm_page_start + m_bbm_page_num - 1));
  EvtLogPrintf("----------------------------------------------\n");
}

int BBMgr_QMP_spBBM::BB_InitialHandleBBMark() {
  if (m_BBTable) std::memset(m_BBTable, 0, m_dev_blocks);
  return 1;
}

int BBMgr_QMP_spBBM::BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) {
  page = m_bbm_page_start + index;
  // Every main-area word is compared with FFh under the mask; only the mark's words are compared
  // at all.
  for (u32 i = 0; i < m_mainarea_sz; ++i) data[i] = mask[i] = MASK_NONE;
  if (m_dev_word_size == 1) {
    for (u32 i = 0; i < m_bbm_bytes; ++i) mask[m_bbm_main_offset + i] = MASK_LOW_BYTE;
  } else if (m_dev_word_size == 2) {
    for (u32 i = 0; i < m_bbm_bytes; i += 2)
      mask[m_bbm_main_offset + i / 2] = i + 1 < m_bbm_bytes ? MASK_WORD : MASK_LOW_BYTE;
  } else {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, WIDTH_ERROR);
  }
  return 1;
}

u16 BBMgr_QMP_spBBM::MarkWordsOr(const u16* result) {
  u16 value = 0;
  if (m_dev_word_size == 1) {
    for (u32 i = 0; i < m_bbm_bytes; ++i) value |= result[m_bbm_main_offset + i];
  } else if (m_dev_word_size == 2) {
    for (u32 i = 0; i < m_bbm_bytes; i += 2) value |= result[m_bbm_main_offset + i / 2];
  } else {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, WIDTH_ERROR);
  }
  return value;
}

int BBMgr_QMP_spBBM::BB_MarkAnalyzePageResult(int index, int block, u16* result) {
  // The page check gives one mismatch bit per socket in the low four bits of each word.
  const u8 bad = u8(MarkWordsOr(result) & SOCKET_BITS);
  if (m_BBTable && block >= 0 && u32(block) < m_dev_blocks) m_BBTable[block] |= bad;
  return bad;
}

int BBMgr_QMP_spBBM::BB_GetBadBlockInfo(u8* map) {
  if (!map || !m_BBTable) return 0;
  std::memcpy(map, m_BBTable, m_dev_blocks);
  return 1;
}

BBM_REGISTER_SCHEME(BBMgr_QMP_spBBM::Construct, 219, "QMP with Special BB Mark", "bbm/partition/BBMgr_QMP_spBBM.cpp")
