#include "BBMgr_FS.h"

#include <cstring>

#include "ose.h"

BBMgrFS::BBMgrFS(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_usRBAStartNo(0), m_usRBABlkAmount(blk_bad_max), m_PageBytes(0) {}

BBMgrFS::~BBMgrFS() {
  dbgprintf("BBMgrFS: dtor\n");
  m_MapPages.Free();
  m_Page0s.Free();
}

BBM_SCHEME_CONSTRUCT(BBMgrFS)

void BBMgrFS::Initialize() {
  m_flashapi_p->Post2EvtLog("No image page get.\n");
  m_usRBABlkAmount = m_blk_bad_max;
  BadBlockMgr::Initialize();
  m_PageBytes = m_page_sz_bytes;
  // The map of a full list must fit page 0.
  if (MAP_OFFSET + u64(MAP_ENTRY_BYTES) * m_blk_bad_max > m_PageBytes) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Maximum number of bad blocks too large for the FS map page");
    return;
  }
  const u64 pages_bytes = u64(MAX_SOCKET_NUM) * m_PageBytes;
  const bool fresh = !m_MapPages.Get();
  m_MapPages.Take(m_flashapi_p, pages_bytes, BB_ERROR(EXC_CONFIG, "Allocation of FS map Failed."));
  if (fresh) m_MapPages.Fill(0xFF);
  m_Page0s.Take(m_flashapi_p, pages_bytes, BB_ERROR(EXC_CONFIG, "Allocation of FS map page 0 Failed."));

  // Block 0 holds the map: it must be good, whatever the settings say.
  m_needed_good_blk_start = 0;
  m_needed_good_blk_size = 1;
  for (u32& count : m_BadBlkCnt) count = 0;

  m_usRBAStartNo = m_dev_blocks - m_usRBABlkAmount;
  EvtLogPrintf("m_usRBAStartNo=%d, m_usRBABlkAmount=%d", int(m_usRBAStartNo), int(m_usRBABlkAmount));
  EvtLogPrintf("m_usUBAStartNo=%d", 0);
  const char* fault = nullptr;
  if (m_img_blocks > m_dev_blocks)
    fault = "Image blks exceed device blks";
  else if (m_dev_blocks == 0)
    fault = "UBA area exceeds device size.";
  else if (m_usRBABlkAmount > m_dev_blocks)  // the start above wrapped round
    fault = "RBA area exceeds device size.";
  else if (m_usRBAStartNo == 0)
    fault = "UBA start block is in RBA area.";
  if (fault) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, fault);
    return;
  }
  const u64 size = u64(m_PageBytes) * (m_dev_blocks - m_usRBABlkAmount) * m_pages_per_blk;
  const u32 max_size = size > 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(size);
  EvtLogPrintf("Max user data size = %u bytes", max_size);
  UserDataSizeCheck(max_size);
}

u32 BBMgrFS::NumBlocksProgGet() {
  const u32 fit = m_dev_blocks - m_usRBABlkAmount;
  return m_img_blocks < fit ? m_img_blocks : fit;
}

void BBMgrFS::BlockNumTranslate(u32 block, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = ReplacementGet(s, block);
}

int BBMgrFS::BadBlocksReadNotify() {
  const int checked = BadBlockMgr::BadBlocksReadNotify();
  return checked ? checked : BMPBufferGenerate();
}

int BBMgrFS::BMPBufferGenerate() {
  ReplaceRule rule;
  rule.start = m_usRBAStartNo;
  rule.direction = SKIP_UP;
  // Entry k takes the (k + 1)-th block of the reserved area that the socket does not list.
  rule.by_position = true;
  int result = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 count = m_BadBlkCnt[s];
    BadBlkTable* list = m_BadBlkTable_p[s];
    if (count > m_blk_bad_max) {
      EvtLogPrintf("Reserved block array too small, too many bad blocks, need:%u blocks on DUT%u \n", count, s + 1);
      if (!SocketFail(s)) result = 1;
      continue;
    }
    if (BadBlocksInRange(s, 0, 0)) {
      EvtLogPrintf("Block 0 for map table is bad on DUT%u.", s + 1);
      if (!SocketFail(s, 0)) result = 1;
    }
    // Bad blocks in the reserved area can leave the last entries without a block of the device.
    if (!ReplacementsAssign(s, rule)) {
      EvtLogPrintf("Reserved area has no good block left for the bad blocks on DUT%u.", s + 1);
      if (!SocketFail(s)) result = 1;
      continue;
    }
    u8* map = MapPageGet(s);
    std::memset(map + MAP_OFFSET, 0xFF, m_PageBytes - MAP_OFFSET);
    for (u32 k = 0; k < count; ++k) {
      u8* entry = map + MAP_OFFSET + MAP_ENTRY_BYTES * k;
      entry[0] = u8(list[k].block);
      entry[1] = u8(list[k].block >> 8);
      entry[2] = u8(list[k].reserved);
      entry[3] = u8(list[k].reserved >> 8);
    }
    // A 16-bit device whose image words come high byte first takes the fields so too.
    if (m_dev_word_size == 2 && !m_flashapi_p->OptionGet(8)) BytePairsSwap(map + MAP_OFFSET, MAP_ENTRY_BYTES * count);
  }
  return result;
}

void BBMgrFS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (block != 0 || page != 0) return;
  const u8* image = data[0];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* page0 = Page0Get(s);
    std::memcpy(page0, image, MAP_OFFSET);
    std::memcpy(page0 + MAP_OFFSET, MapPageGet(s) + MAP_OFFSET, m_PageBytes - MAP_OFFSET);
    data[s] = page0;
  }
  mode = DATA_MODE_SCHEME;
}

BBM_REGISTER_SCHEME(BBMgrFS::Construct, 11, "File System style", "bbm/vendor/BBMgr_FS.cpp")
