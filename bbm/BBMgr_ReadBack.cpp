#include "BBMgr_ReadBack.h"

#include "ose.h"

namespace {

const char* const READ_BAD = "BBM RB: Read Bad Blocks";
const char* const MOVE = "BBM RB: Move Read Blocks";
const char* const FROM = "BBM RB: Read Chip Blocks From";
const char* const TOTAL = "BBM RB: Total Read Blocks";
const char* const MARK_STYLE = "BBM RB: BB Mark Style";
const char* const MARK_LOCATION = "BBM RB: BB Mark Location";

// The mark list has room beyond the spare words; the words after the mark end it.
constexpr u32 MARK_LIST_EXTRA = 10;

const char* const BANNER_LINE = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";

}  // namespace

BBMgr_ReadBack::~BBMgr_ReadBack() {
  dbgprintf("BBMgr_ReadBack: dtor\n");
  SpecialBBMarkListFree(m_bb_mark_list_p);
}

BBM_SCHEME_CONSTRUCT(BBMgr_ReadBack)

void BBMgr_ReadBack::Initialize() {
  FlashProgAPI* api = m_flashapi_p;
  api->Post2EvtLog("BBMgr_ReadBack::Initialize()\n");
  EvtLogPrintf("\n%s\n", BANNER_LINE);
  api->Post2EvtLog("This BBM can only be used for 'Load Master' or 'Read Job'\n");
  api->Post2EvtLog("If you machine get dead while read or verify, Please ask Veltrano Algo Engineer\n");
  api->Post2EvtLog(
      "wether the algo had handled the NULL return of data_p of PageDataGet() and PageDataGetRead() properly\n");
  api->Post2EvtLog("\nAnd, it's prefered to close the 'partial download' feature\n");
  EvtLogPrintf("%s\n\n", BANNER_LINE);

  BadBlockMgr::Initialize();
  SettingsRead();
  MarkListBuild();

  api->Post2EvtLog("\nAccording the default settings and/or the special feature settings, \n");
  api->Post2EvtLog("This BBM will work as below information: \n");
  if (m_read_bad) {
    api->Post2EvtLog("As enabled to read the bad block, Please pay attention to the below settings:\n");
    api->Post2EvtLog("___1st, If it's a OneNand device, please disable the 'Spare Area' and 'Hardware ECC';\n");
    api->Post2EvtLog("___2nd, Verify may have errors because of the error-bits;\n\n");
  }
  const u32 last = m_read_from + m_read_total - 1;
  EvtLogPrintf("Only blocks #%uth ~ #%uth of the chip will be read and other location of the image file is "
               "meaningless\n",
               m_read_from, last);
  if (m_move_blocks)
    EvtLogPrintf("#%uth ~ #%uth blocks of the chip will located from 0th ~ #%uth blocks of the image file.\n",
                 m_read_from, last, m_read_total - 1);
  else
    EvtLogPrintf("#%uth ~ #%uth blocks of the chip will located at the same location of the image file.\n",
                 m_read_from, last);
  api->Post2EvtLog(
      "\nPlease Note that this BBM may automatically adjust some parameters if you settings had been over range!\n");
}

void BBMgr_ReadBack::SettingsRead() {
  m_read_bad = 0;
  m_move_blocks = 0;
  m_read_from = 0;
  m_read_total = m_img_blocks < m_dev_blocks ? m_img_blocks : m_dev_blocks;
  const u32 default_total = m_read_total;
  u32 value = 0;
  if (m_flashapi_p->SFValueGet(READ_BAD, &value)) m_read_bad = value != 0;
  if (m_flashapi_p->SFValueGet(MOVE, &value)) m_move_blocks = value != 0;
  if (m_flashapi_p->SFValueGet(FROM, &value)) m_read_from = value < (m_move_blocks ? m_dev_blocks : default_total) ? value : 0;
  // Sums in 64 bits, so that a large total does not wrap into range. A start block given without
  // a total reads from there to the end (as a total of 0 does): the default total counted from
  // the start would run past the device's end when moving, and past the image's otherwise.
  const bool total_given = m_flashapi_p->SFValueGet(TOTAL, &value);
  if (!total_given && m_read_from == 0) return;
  if (!total_given) value = 0;
  if (m_move_blocks) {
    const bool fits = value != 0 && value <= m_img_blocks && u64(value) + m_read_from <= m_dev_blocks;
    m_read_total = fits ? value : m_dev_blocks - m_read_from;
    if (m_read_total > m_img_blocks) m_read_total = m_img_blocks;
  } else {
    const bool fits = value != 0 && u64(value) + m_read_from <= default_total;
    m_read_total = fits ? value : default_total - m_read_from;
  }
}

void BBMgr_ReadBack::MarkListBuild() {
  m_plain_mark = 1;
  u32 style = 0;
  m_flashapi_p->SFValueGet(MARK_STYLE, &style);
  if (style == 0) return;
  u32 location = 0;
  if (!m_flashapi_p->SFValueGet(MARK_LOCATION, &location)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "'BBM RB: BB Mark Location' missed");
    return;
  }
  if (location >= m_spare_sz) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "'BBM RB: BB Mark Location' has bad value");
    return;
  }
  const u32 entries = m_spare_sz + MARK_LIST_EXTRA;
  if (!m_bb_mark_list_p) m_bb_mark_list_p = SpecialBBMarkListAlloc(entries);
  if (!m_bb_mark_list_p) return;
  for (u32 i = 0; i < entries; ++i) m_bb_mark_list_p[i] = i < location ? BBMARK_PASS : BBMARK_END;
  m_bb_mark_list_p[location] = u16(style);
  m_plain_mark = 0;
  EvtLogPrintf("BB mark located at #%uth of spare area, style is 0x%X\n", location, style);
}

u32 BBMgr_ReadBack::NumBlocksProgGet() {
  if (m_move_blocks) return m_read_total;
  return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks;
}

bool BBMgr_ReadBack::SocketListsBlock(u32 s, u32 block) const { return BadBlocksInRange(s, block, block) != 0; }

u32 BBMgr_ReadBack::BadSocketFind(u32 block) const {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (SocketListsBlock(s, block)) return s;
  return MAX_SOCKET_NUM;
}

void BBMgr_ReadBack::BlockNumTranslate(u32 block, u32* phys) {
  // The lists hold chip blocks: the test is on the chip block read, also when moving.
  const u32 chip = ChipBlockGet(block);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = chip;
  if (m_read_bad) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!SocketListsBlock(s, chip)) continue;
    phys[s] = 0;
    dbgprintf("BlockNumTranslate Bad block at dut #%d, block #%d\n", int(s), int(chip));
  }
}

void BBMgr_ReadBack::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  mode = DATA_MODE_IMAGE;
  u8* p = nullptr;
  PageDataGetRead(block, page, p, info);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = p;
}

void BBMgr_ReadBack::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) {
  // The page's place in the job window; error 40 when the window does not hold it.
  BadBlockMgr::PageDataGetRead(block, page, data, info);
  if (m_move_blocks ? block >= m_read_total : block < m_read_from || u64(block) >= u64(m_read_from) + m_read_total) {
    data = nullptr;
    if (page == 0) dbgprintf("PageDataGetRead Block #%d over range %c\n", int(block), m_move_blocks ? 'B' : 'A');
    return;
  }
  if (m_read_bad) return;
  const u32 chip = ChipBlockGet(block);
  const u32 s = BadSocketFind(chip);
  if (s == MAX_SOCKET_NUM) return;
  data = nullptr;
  if (page == 0) dbgprintf("PageDataGetRead Bad block at dut #%d, block #%d\n", int(s), int(chip));
}

BBM_REGISTER_SCHEME(BBMgr_ReadBack::Construct, 140, "BBM_ReadBack", "bbm/BBMgr_ReadBack.cpp")
