// The behaviours every bad-block scheme inherits: common initialisation, the per-socket bad-block
// lists and the fitness checks after a power-up scan, the event-log report of bad blocks, image
// page data and scheme pages, the user-data size check, settings, skip translation and block-map
// ranges, replacement blocks, byte-order services and special bad-block mark lists.
#include "BadBlockMgr.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BBBlockMap.h"
#include "BBSchemePages.h"
#include "ose.h"

namespace {

// Event-log lines of PostBadBlockInfo hold at most this many characters.
constexpr size_t BB_INFO_LINE_CHARS = 85;

const char* const SPARE_AREA_TEXT[] = {"unused", "enabled", "ecc", "ecc linux", "update ecc field", "ecc imx31"};

}  // namespace

const char* const BadBlockMgr::m_spec_func_RBA_start = "RBA area: Start block";
const char* const BadBlockMgr::m_spec_func_RBA_size = "RBA area: Number of blocks";
const char* const BadBlockMgr::m_spec_func_UBA_start = "UBA area: Start block";
const char* const BadBlockMgr::m_spec_func_BB_type = "Bad block handling type";
const char* const BadBlockMgr::m_spec_func_spare_area_type = "Spare area";
const char* const BadBlockMgr::m_spec_func_needed_good_blk_start = "Required good block area: Start block";
const char* const BadBlockMgr::m_spec_func_needed_good_blk_size = "Required good block area: Number of blocks";
const char* const BadBlockMgr::ErrMsgDataWidth = "device data width specified niether 16 nor 8!?";

BadBlockMgr::BadBlockMgr(BBM_CTOR_PARAMS)
    : m_dev_blocks(dev_blocks),
      m_img_blocks(img_blocks),
      m_die_avail_start(die_avail_start),
      m_die_img_start(die_img_start),
      m_dev_avail_size(dev_avail_size),
      m_die_avail_end(die_avail_end),
      m_die_img_end(die_img_end),
      m_pages_per_blk(pages_per_blk),
      m_page_size(main_words),
      m_mainarea_sz(main_words),
      m_spare_sz(spare_words),
      m_page_words(main_words + spare_words),
      m_mainarea_sz_bytes(main_words * data_width / 8),
      m_spare_sz_bytes(spare_words * data_width / 8),
      m_page_bytes(data_width / 8 * (main_words + spare_words)),
      m_page_sz_bytes(data_width / 8 * (main_words + spare_words)),
      m_dev_word_size(data_width / 8),
      m_data_width(data_width),
      m_prog_spare(0),
      m_blk_bad_max(blk_bad_max),
      m_needed_good_blk_start(0),
      m_needed_good_blk_size(0),
      m_initialized(0),
      m_flashapi_p(flashapi_p),
      m_BadBlkTable_p{},
      m_BadBlkList_p(nullptr),
      m_BadBlkCnt{},
      m_BadBlkFound{},
      m_bbmark_offset(bbmark_offset),
      m_post_info_cnt(0) {}

BadBlockMgr::~BadBlockMgr() {
  dbgprintf("BadBlockMgr: dtor\n");
  ListsFree();
}

void BadBlockMgr::ListsFree() {
  for (BadBlkTable*& list : m_BadBlkTable_p) {
    if (list) m_flashapi_p->MemFree(list);
    list = nullptr;
  }
  if (m_BadBlkList_p) m_flashapi_p->MemFree(m_BadBlkList_p);
  m_BadBlkList_p = nullptr;
}

bool BadBlockMgr::ListsReady(u16 line) {
  if (m_initialized && m_BadBlkList_p) return true;
  ExcErrorMsg(EXC_ASSERT, line, LM_SRC_FILE, "not intialized");
  return false;
}

void BadBlockMgr::Initialize() {
  const u32 start = SFValueGetOptional(m_spec_func_needed_good_blk_start, 0);
  const u32 size = SFValueGetOptional(m_spec_func_needed_good_blk_size, 0);
  // In 64 bits: an area that wraps around the top of 32 bits lies beyond the device as well.
  if (u64(start) + size > m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "NeededGoodBlock area exceeds device size.");
    return;
  }
  m_needed_good_blk_start = start;
  m_needed_good_blk_size = size;
  m_prog_spare = 1;

  u32 spare_area = 0;
  if (m_flashapi_p->SFValueGet(m_spec_func_spare_area_type, &spare_area)) {
    const bool known = spare_area < sizeof SPARE_AREA_TEXT / sizeof SPARE_AREA_TEXT[0];
    EvtLogPrintf("Spare Area settings = %s", known ? SPARE_AREA_TEXT[spare_area] : "unkonw option");
    dbgprintf("Please note spare area will normally programmed even set as DISABLED unless BBM has other handling\n");
  }
  dbgprintf("BadBlockMgr: _BB_DEBUG defined, parameterchecks are enabled\n");

  // A scheme may have changed m_blk_bad_max before running this; a second Initialize sizes the
  // lists afresh.
  ListsFree();
  const u64 entries = u64(m_blk_bad_max) + 1;
  const u64 table_bytes = entries * sizeof(BadBlkTable);
  if (table_bytes > 0xFFFFFFFFu) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Maximum number of bad blocks too large for the bad block lists");
    return;
  }
  for (BadBlkTable*& list : m_BadBlkTable_p) list = static_cast<BadBlkTable*>(m_flashapi_p->MemAlloc(u32(table_bytes)));
  m_BadBlkList_p = static_cast<u32*>(m_flashapi_p->MemAlloc(u32(entries * sizeof(u32))));
  bool allocated = m_BadBlkList_p != nullptr;
  for (BadBlkTable* list : m_BadBlkTable_p) allocated = allocated && list;
  if (!allocated) {
    ListsFree();
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "No enough memory for the bad block lists");
    return;
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memset(m_BadBlkTable_p[s], 0, size_t(table_bytes));
    m_BadBlkCnt[s] = 0;
    m_BadBlkFound[s] = 0;
  }
  std::memset(m_BadBlkList_p, 0, size_t(entries * sizeof(u32)));

  m_post_info_cnt = 0;
  m_initialized = 1;
  if (!LM_Phapi::m_initialized) LM_Phapi::Initialize();
  LM_Phapi::m_BBMgr_p = this;
}

int BadBlockMgr::ReportBadBlock(u16 sockets, u32 block) {
  if (!ListsReady(__LINE__)) return 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(sockets & (1u << s))) continue;
    BadBlockListAppend(s, block);
    ++m_BadBlkFound[s];
  }
  return 0;
}

void BadBlockMgr::BadBlockListAppend(u32 s, u32 block) {
  // The entry beyond the maximum is filled too, so that the check can tell "too many".
  if (m_BadBlkCnt[s] > m_blk_bad_max) return;
  m_BadBlkTable_p[s][m_BadBlkCnt[s]] = {block, 0};
  ++m_BadBlkCnt[s];
}

void BadBlockMgr::NewDevicesNotify() {
  if (!ListsReady(__LINE__)) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    std::memset(m_BadBlkTable_p[s], 0, (size_t(m_blk_bad_max) + 1) * sizeof(BadBlkTable));
    m_BadBlkCnt[s] = 0;
    m_BadBlkFound[s] = 0;
  }
}

bool BadBlockMgr::SocketFail(u32 s, u16 value) {
  return m_flashapi_p->MisCompare(AlgorithmTypes::READ, u8(1u << s), 0, value);
}

int BadBlockMgr::BadBlocksReadNotify() { return BadBlocksCheck(true); }

int BadBlockMgr::BadBlocksCheck(bool block0_fails) {
  int result = 0;
  const u64 area_end = u64(m_needed_good_blk_start) + m_needed_good_blk_size;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n = SocketNumChange(s + 1);
    char msg[96] = "";
    if (m_BadBlkCnt[s] > m_blk_bad_max) {
      std::snprintf(msg, sizeof msg, "To many bad blocks on Skt%u, need:%u blocks", n, m_BadBlkCnt[s] + 1);
      m_BadBlkCnt[s] = m_blk_bad_max;
    } else {
      for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
        const u32 block = m_BadBlkTable_p[s][i].block;
        if (block == 0) {
          if (!block0_fails) continue;
          std::snprintf(msg, sizeof msg, "Block 0 is bad on Skt%u", n);
          break;
        }
        if (block >= m_needed_good_blk_start && block < area_end) {
          std::snprintf(msg, sizeof msg, "Bad block in Required good block area on Skt%u", n);
          break;
        }
      }
    }
    if (!msg[0]) continue;
    m_flashapi_p->Post2EvtLog(msg);
    if (!SocketFail(s)) result = 1;
  }
  return result;
}

int BadBlockMgr::ReportBadBlockOutsideArea(u16 sockets, u32 block, u32 start, u32 count, const char* who) {
  if (!ListsReady(__LINE__)) return 0;
  // In 64 bits, so that an area reaching the top of 32 bits does not wrap to an empty one.
  const bool inside = block >= start && u64(block) < u64(start) + count;
  int result = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(sockets & (1u << s))) continue;
    if (!inside) {
      BadBlockListAppend(s, block);
      continue;
    }
    dbgprintf("%s::ReportBadBlock() ERROR:  badblk#%d found within the block#%d~#%d is not allowed\n", who, int(block),
              int(start), int(start + count - 1));
    if (!m_flashapi_p->MisCompare(AlgorithmTypes::READ, u8(1u << s), block * PAGE_ADDRESS_SPAN + 2048, 0)) result = 1;
  }
  return result;
}

void BadBlockMgr::PostBadBlockInfo() {
  ++m_post_info_cnt;
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    char part[64];
    std::snprintf(part, sizeof part, "Skt%u bad blocks= ", SocketNumChange(s + 1));
    std::string line = part;
    if (!(active & (1u << s))) {
      line += "<disabled> ";
    } else {
      std::snprintf(part, sizeof part, "<%2u>", m_BadBlkFound[s]);
      line += part;
      if (m_BadBlkFound[s] > m_BadBlkCnt[s]) {
        std::snprintf(part, sizeof part, " found(only %2u listed)", m_BadBlkCnt[s]);
        line += part;
      }
    }
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      std::snprintf(part, sizeof part, " %u,", m_BadBlkTable_p[s][i].block);
      if (line.size() + std::strlen(part) > BB_INFO_LINE_CHARS) {
        m_flashapi_p->Post2EvtLog(line.c_str());
        line.clear();
      }
      line += part;
    }
    m_flashapi_p->Post2EvtLog(line.c_str());
  }
}

void BadBlockMgr::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  mode = DATA_MODE_IMAGE;
  const u64 offset = (u64(block) * m_pages_per_blk + page) * m_page_sz_bytes;
  const u64 limit = u64(m_img_blocks) * m_pages_per_blk * m_page_sz_bytes;
  const u32 prog_blocks = NumBlocksProgGet();
  const u32 read_blocks = NumBlocksReadGet();
  if (offset >= limit || (block > prog_blocks && block > read_blocks) || page >= m_pages_per_blk) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  // The page must lie wholly inside the window, at both ends; compared as offsets, so that no
  // pointer outside the window is ever formed.
  const u64 window_start = ImageWindowOffset(info);
  const std::uintptr_t beg = reinterpret_cast<std::uintptr_t>(info.beg_data_p);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(info.end_data_p);
  const u64 window_bytes = end >= beg ? u64(end - beg) + 1 : 0;
  if (offset < window_start || offset - window_start + m_page_sz_bytes > window_bytes) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  u8* p = info.beg_data_p + size_t(offset - window_start);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = p;
}

void BadBlockMgr::PageDataNone(u8** data) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = nullptr;
}

void BadBlockMgr::PageDataNoBlockDrop(const u32* phys, DATA_MODE_E& mode, u8** data) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (phys[s] != NO_BLOCK || !data[s]) continue;
    data[s] = nullptr;  // an image page's four pointers are equal: the others keep it
    mode = DATA_MODE_SCHEME;
  }
}

void BadBlockMgr::PageDataGetBlock0Gaps(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info,
                                        const u32* gaps, u32 gap_count) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_IMAGE;
  if (block != 0) return;
  for (u32 i = 0; i < gap_count; ++i)
    if (gaps[i] == page) PageDataNone(data);
}

bool BadBlockMgr::PageDataGetErased(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info,
                                    const u8* ff_page) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_IMAGE;
  // Only a program job leaves the page erased. The whole page in bytes is compared, on a 16-bit
  // bus as well.
  if (m_flashapi_p->DevOpGet() != AlgorithmTypes::PROGRAM || !ff_page || !data[0]) return false;
  if (std::memcmp(data[0], ff_page, m_page_sz_bytes) != 0) return false;
  PageDataNone(data);
  dbgprintf("Page Skip on Blk = %d, Page = %d\n", int(block), int(page));
  return true;
}

bool BadBlockMgr::PageDataGetPages(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info,
                                   const BBSchemePages& pages) {
  if (pages.PlaceAnswer(block, page, data)) {
    mode = DATA_MODE_SCHEME;
    return true;
  }
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  return false;
}

void BadBlockMgr::PageDataGetCopy(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info,
                                  BBSchemePages& pages) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (!pages.BuffersReady() || pages.PageBytesGet() < m_page_sz_bytes) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: scheme page buffers taken");
    return;
  }
  const u8* image = data[0];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    data[s] = pages.BufferGet(s);
    std::memcpy(data[s], image, m_page_sz_bytes);
  }
  mode = DATA_MODE_SCHEME;
}

void BadBlockMgr::PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) {
  DATA_MODE_E mode;
  u8* pages[MAX_SOCKET_NUM] = {};
  BadBlockMgr::PageDataGet(block, page, mode, pages, info);
  data = pages[0];
}

u32 BadBlockMgr::UserDataSizeCheck(u32 size) {
  const char* text = m_flashapi_p->JobInfoGet(18);
  u64 parsed = 0;
  for (const char* c = text ? text : ""; *c >= '0' && *c <= '9'; ++c) {
    parsed = parsed * 10 + u32(*c - '0');
    if (parsed > 0xFFFFFFFFu) parsed = 0xFFFFFFFFu;  // too large for any device: fails below
  }
  const u32 user = u32(parsed);

  struct Failure {
    const char* text;
    u32 provided;
    u32 max;
  } failure = {nullptr, 0, 0};
  if (m_dev_avail_size == 0) {
    if (user > size) failure = {"User data image size exceeds maximum available size", user, size};
  } else {
    const u32 die_image = m_die_img_end - m_die_img_start;
    const u32 die_space = m_die_avail_end - m_die_avail_start;
    if (user > m_dev_avail_size)
      failure = {"Whole user data image size exceeds whole maximum available size on the devic", user, m_dev_avail_size};
    else if (die_image > die_space)
      failure = {"User data image size for the Die exceeds maximum available size on the Die", die_image, die_space};
    else if (die_space > size)
      failure = {"User data image size exceeds maximum available size on the Die for the requirement of the "
                 "BadBlockScheme",
                 die_space, size};
  }
  if (failure.text) {
    char msg[200];
    std::snprintf(msg, sizeof msg, "%s (%u bytes provided, %u bytes max)", failure.text, failure.provided, failure.max);
    ExcErrorMsg(EXC_SIZE, __LINE__, LM_SRC_FILE, msg);
  }
  return user;
}

bool BadBlockMgr::SFValueGetPrivate(const char* name, u32* value, u16 line, const char* file) {
  return SFValueRequire(name, value, line, file, "Missing parameter: ", "");
}

bool BadBlockMgr::SFValueGetFeature(const char* name, u32* value, u16 line, const char* file) {
  return SFValueRequire(name, value, line, file, "Missed Special Feature '", "'");
}

bool BadBlockMgr::SFValueRequire(const char* name, u32* value, u16 line, const char* file, const char* before,
                                 const char* after) {
  if (m_flashapi_p->SFValueGet(name, value)) return true;
  char msg[SETTING_NAME_CHARS + 32];
  std::snprintf(msg, sizeof msg, "%s%s%s", before, name, after);
  ExcErrorMsg(EXC_CONFIG, line, file, msg);
  return false;
}

u32 BadBlockMgr::SFValueGetOptional(const char* name, u32 preset) {
  u32 value = preset;
  m_flashapi_p->SFValueGet(name, &value);
  return value;
}

bool BadBlockMgr::LargePageCheck() {
  if (m_spare_sz == LARGE_PAGE_SPARE_WORDS) return true;
  ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Only Large page devices supportted by this BBM now");
  return false;
}

void BadBlockMgr::BBMarkerOffsetSettingApply(u32 offset_2k) {
  u32 value = 0;
  if (!m_flashapi_p->SFValueGet("Bad Block Marker Offset", &value) || value != 1) return;
  if (m_page_size == 2048)
    m_bbmark_offset = offset_2k;
  else
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Invalid setting for \"BB Marker Offset\"");
}

void BadBlockMgr::EvtLogPrintf(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  m_flashapi_p->Post2EvtLog(text);
}

u32 BadBlockMgr::GetBadBlockTable(u32 socket, u32** list) {
  if (!list) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: pBBTable != NULL");
    return 0;
  }
  if (socket >= MAX_SOCKET_NUM) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: nDUT < MAX_SOCKET_NUM");
    return 0;
  }
  if (!ListsReady(__LINE__)) return 0;
  std::memset(m_BadBlkList_p, 0, (size_t(m_blk_bad_max) + 1) * sizeof(u32));
  for (u32 i = 0; i < m_BadBlkCnt[socket]; ++i) m_BadBlkList_p[i] = m_BadBlkTable_p[socket][i].block;
  *list = m_BadBlkList_p;
  return m_BadBlkCnt[socket];
}

// --- Skip translation.

u32 BadBlockMgr::BadBlocksInRange(u32 s, u32 lower, u32 upper) const {
  u32 k = 0;
  const BadBlkTable* list = m_BadBlkTable_p[s];
  if (!list) return 0;
  for (u32 i = 0; i < m_BadBlkCnt[s]; ++i)
    if (list[i].block >= lower && list[i].block <= upper) ++k;
  return k;
}

u32 BadBlockMgr::BadBlocksInRange(u32 s, u32 lower, u32 upper, const SkipRule& rule) const {
  if (!rule.list) return BadBlocksInRange(s, lower, upper);
  u32 k = 0;
  for (u32 i = 0; i < rule.list_count; ++i)
    if (rule.list[i] >= lower && rule.list[i] <= upper) ++k;
  return k;
}

u32 BadBlockMgr::SkipBlockGet(u32 s, u32 block, const SkipRule& rule) const {
  // Each pass counts only the bad blocks of the stretch the previous pass added, so the result
  // leaves exactly |block - start| good blocks between it and the start; the list need not be
  // sorted.
  u32 phys = block;
  if (rule.direction == SKIP_UP) {
    u32 lower = rule.start;
    for (;;) {
      const u32 k = BadBlocksInRange(s, lower, phys, rule);
      if (k == 0) return phys;
      if (phys > 0xFFFFFFFFu - k) return 0xFFFFFFFFu;  // past the top of 32 bits: no such block
      lower = phys + 1;
      phys += k;
    }
  }
  u32 upper = rule.start;
  for (;;) {
    const u32 k = BadBlocksInRange(s, phys, upper, rule);
    if (k == 0) return phys;
    if (k > phys) return 0xFFFFFFFFu;  // below block 0: no such block
    upper = phys - 1;
    phys -= k;
  }
}

u32 BadBlockMgr::BlockMapSkipSet(BBBlockMap& map, u32 s, u32 first, u32 count, u32 phys_first,
                                 const SkipRule& rule) const {
  const bool up = rule.direction == SKIP_UP;
  if (count == 0) return 0;
  const bool inside = up ? u64(first) + count <= map.EntriesGet() : first < map.EntriesGet() && count - 1 <= first;
  if (!inside) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: mapped range inside the block map");
    return 0;
  }
  u32 short_entries = 0;
  for (u32 i = 0; i < count; ++i) {
    const u32 logical = up ? first + i : first - i;
    // A walk that would start beyond 32 bits or below block 0 has no block.
    const bool outside = up ? u64(phys_first) + i > 0xFFFFFFFFu : i > phys_first;
    map.EntrySet(s, logical, outside ? NO_BLOCK : SkipBlockGet(s, up ? phys_first + i : phys_first - i, rule));
    if (map.EntryGet(s, logical) == BBBlockMap::UNMAPPED) ++short_entries;
  }
  return short_entries;
}

u32 BadBlockMgr::PairSkipGet(u32 s, u32 block) const {
  // Every step passes a listed block, so the walk ends after at most the list's length of steps.
  for (u64 b = block; b + 1 <= 0xFFFFFFFFu; b += 2)
    if (BadBlocksInRange(s, u32(b), u32(b + 1)) == 0) return u32(b);
  return NO_BLOCK;
}

void BadBlockMgr::SkipTranslate(u32 block, u32* phys, const SkipRule& rule) {
  // A read checks every socket, and a result past the device end is no block there.
  const u16 checked = rule.check == SKIP_CHECK_NONE                   ? 0
                      : rule.check == SKIP_CHECK_ACTIVE && !m_read_job ? ActiveDUTMaskGet()
                                                                      : 0xF;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    phys[s] = SkipBlockGet(s, block, rule);
    if (((checked >> s) & 1) && phys[s] >= m_dev_blocks) {
      if (m_read_job) {
        phys[s] = NO_BLOCK;
        continue;
      }
      SkipPastEndRaise(s, block, __LINE__, LM_SRC_FILE);
      return;
    }
    if (phys[s] > rule.clamp) phys[s] = rule.clamp;
  }
}

void BadBlockMgr::SkipPastEndRaise(u32 s, u32 block, u16 line, const char* file) {
  char msg[96];
  std::snprintf(msg, sizeof msg, "Block %u skips past the device's last block (%u) on Skt%u", block, m_dev_blocks - 1,
                SocketNumChange(s + 1));
  ExcErrorMsg(EXC_RANGE, line, file, msg);
}

void BadBlockMgr::BlockMapTranslate(const BBBlockMap& map, u32 block, u32* phys) const {
  if (m_read_job)
    map.PhysGet(block, phys);
  else
    map.PhysGetChecked(block, phys);
}

u32 BadBlockMgr::SkipBlocksProgGet() const {
  const u32 fit = m_dev_blocks - m_blk_bad_max;
  return m_img_blocks < fit ? m_img_blocks : fit;
}

void BadBlockMgr::SkipTranslateFrom(u64 block, u32* phys, u32 start) {
  // Every result lies at or above its block, so a block at the device end fails on socket 0 first.
  if (block >= m_dev_blocks) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  SkipRule rule;
  rule.start = start;
  SkipTranslate(u32(block), phys, rule);
}

void BadBlockMgr::BlockNumTranslate_Skip(u32 block, u32* phys, u32 start) {
  SkipRule rule;
  rule.start = start;
  rule.check = SKIP_CHECK_ACTIVE;
  SkipTranslate(block, phys, rule);
}

// --- Replacement blocks.

u32 BadBlockMgr::ReplacementWalk(u32 s, u32 k, const ReplaceRule& rule) const {
  SkipRule walk;
  walk.start = rule.start;
  walk.direction = rule.direction;
  u32 block = NO_BLOCK;
  if (rule.direction == SKIP_UP) {
    if (u64(rule.start) + k <= 0xFFFFFFFFu) block = SkipBlockGet(s, rule.start + k, walk);
  } else if (k <= rule.start) {
    block = SkipBlockGet(s, rule.start - k, walk);
  }
  const bool inside = block >= rule.floor && block <= rule.ceiling && block < m_dev_blocks;
  return inside ? block : NO_BLOCK;
}

bool BadBlockMgr::ReplacementsAssign(u32 s, const ReplaceRule& rule, u32* given) {
  u32 count = 0;
  bool complete = true;
  BadBlkTable* list = m_BadBlkTable_p[s];
  for (u32 i = 0; list && i < m_BadBlkCnt[s]; ++i) {
    BadBlkTable& entry = list[i];
    if (entry.block < rule.lower || entry.block > rule.upper) continue;
    if (rule.in_place) {
      entry.reserved = entry.block;
      continue;
    }
    // In 64 bits: a position near the top of 32 bits walks nowhere rather than wrapping.
    const u64 k = u64(rule.taken) + (rule.by_position ? i : count);
    entry.reserved = k <= 0xFFFFFFFFu ? ReplacementWalk(s, u32(k), rule) : NO_BLOCK;
    if (entry.reserved == NO_BLOCK)
      complete = false;
    else
      ++count;
  }
  if (given) *given = count;
  return complete;
}

const BadBlockMgr::BadBlkTable* BadBlockMgr::ListEntryFind(u32 s, u32 block) const {
  const BadBlkTable* list = m_BadBlkTable_p[s];
  for (u32 i = 0; list && i < m_BadBlkCnt[s]; ++i)
    if (list[i].block == block) return &list[i];
  return nullptr;
}

u32 BadBlockMgr::ReplacementGet(u32 s, u32 block) const {
  const BadBlkTable* entry = ListEntryFind(s, block);
  return entry ? entry->reserved : block;
}

u32 BadBlockMgr::ReplacementChainGet(u32 s, u32 block, u32 steps) const {
  for (u32 step = 0; step < steps; ++step) {
    const BadBlkTable* entry = ListEntryFind(s, block);
    if (!entry) return block;
    block = entry->reserved;
    if (block == NO_BLOCK) return NO_BLOCK;
  }
  // Out of steps on a block that is still listed: the chain loops (a block replaced by itself
  // included) or is longer than the limit.
  return ListEntryFind(s, block) ? NO_BLOCK : block;
}

// --- Byte-order services.

void BadBlockMgr::BBMgr_SwapEndian(u8* src, u32 count, u8* dst, u8 width) {
  if (!src && !dst) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "wrong parameters 1\n");
    return;
  }
  if (!dst) dst = src;
  if (!src) src = dst;
  if (width == 0) width = u8(m_dev_word_size * 8);
  if (count == 0) count = m_page_sz_bytes;
  u32 unit = 0;
  switch (width) {
    case 8: unit = 1; break;
    case 16: unit = 2; break;
    case 32: unit = 4; break;
    default:
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "wrong parameters 2\n");
      return;
  }
  if (count % unit) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "wrong parameters A\n");
    return;
  }
  if (unit == 1) {
    if (dst != src) std::memmove(dst, src, count);
    return;
  }
  for (u32 i = 0; i < count; i += unit) {
    u8 group[4];
    std::memcpy(group, src + i, unit);
    for (u32 j = 0; j < unit; ++j) dst[i + j] = group[unit - 1 - j];
  }
}

void BadBlockMgr::BytePairsSwap(u8* buf, u32 len) {
  for (u32 i = 0; i + 1 < len; i += 2) {
    const u8 first = buf[i];
    buf[i] = buf[i + 1];
    buf[i + 1] = first;
  }
}

void BadBlockMgr::BBTable_Flexmemcpy(u8* dst, u8* src, u32 count, u8 width) {
  if (width == 0) width = u8(m_dev_word_size * 8);
  if (count == 0) count = m_page_size + m_spare_sz;
  if (width != 8 && width != 16) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "BBTable_Flexmemcpy Error\n");
    return;
  }
  // The source holds one 16-bit cell per bus read, in the processor's order, as the algorithm
  // stores its reads; the copy is the device's byte stream: high byte first for a 16-bit word,
  // the low-order byte of the cell for an 8-bit bus.
  for (u32 i = 0; i < count; ++i) {
    u16 cell;
    std::memcpy(&cell, src + 2 * size_t(i), sizeof cell);
    if (width == 16) {
      dst[2 * size_t(i)] = u8(cell >> 8);
      dst[2 * size_t(i) + 1] = u8(cell);
    } else {
      dst[i] = u8(cell);
    }
  }
}

// --- Selection lists.

void BadBlockMgr::SectorSelRangeSet(u32 list, u32 first, u32 end, bool selected) {
  for (u32 b = first; b < end; ++b) m_flashapi_p->SectorSelSet(list, b, selected);
}

void BadBlockMgr::BuildBannerPrint() { dbgprintf("*******StdNand was built at %s*******************\n", __TIME__); }

// --- Special bad-block mark lists.

u16* BadBlockMgr::SpecialBBMarkListAlloc(u32 entries) {
  u16* list = SpecialBBMarkListTake(entries);
  if (!list) ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "No enough memory for the special bad block mark list");
  return list;
}

u16* BadBlockMgr::SpecialBBMarkListTake(u32 entries) {
  u16* list = entries ? static_cast<u16*>(m_flashapi_p->MemAlloc(entries * u32(sizeof(u16)))) : nullptr;
  if (!list) return nullptr;
  for (u32 i = 0; i + 1 < entries; ++i) list[i] = BBMARK_PASS;
  list[entries - 1] = BBMARK_END;
  return list;
}

void BadBlockMgr::SpecialBBMarkListBuild(u16*& list, const SpecialBBMarkLayout& layout) {
  if (list) return;
  const SpecialBBMarkCode* codes = nullptr;
  u32 count = 0;
  if (m_dev_word_size == 1) {
    codes = layout.x8;
    count = layout.x8_codes;
  } else if (m_dev_word_size == 2) {
    codes = layout.x16;
    count = layout.x16_codes;
  }
  if (!codes) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, layout.width_error);
    return;
  }
  u16* built = layout.required ? SpecialBBMarkListAlloc(layout.entries) : SpecialBBMarkListTake(layout.entries);
  if (!built) return;
  for (u32 i = 0; i < count; ++i)
    if (codes[i].word + 1 < layout.entries) built[codes[i].word] = codes[i].code;
  list = built;
}

void BadBlockMgr::SpecialBBMarkListFree(u16*& list) {
  if (list) m_flashapi_p->MemFree(list);
  list = nullptr;
}

bool BadBlockMgr::SpecialBBMarkWordCheck(u32 entries, u32 word, const char* setting) {
  if (word < entries) return true;
  char msg[SETTING_NAME_CHARS + 80];
  std::snprintf(msg, sizeof msg, "Invalid setting for \"%s\": %u lies beyond the %u-entry bad block mark list",
                setting, word, entries);
  ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, msg);
  return false;
}

bool BadBlockMgr::SpecialBBMarkWordCheckStrict(u32 entries, u32 word, const char* setting) {
  if (u64(word) + 1 < entries) return true;
  char msg[SETTING_NAME_CHARS + 80];
  std::snprintf(msg, sizeof msg, "Invalid setting for \"%s\": %u is not below the end of the %u-entry bad block mark list",
                setting, word, entries);
  ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, msg);
  return false;
}

void BadBlockMgr::SpecialBBMarkSet(u16* list, u32 entries, u32 word, u16 code, const char* setting) {
  if (SpecialBBMarkWordCheck(entries, word, setting) && word + 1 < entries) list[word] = code;
}

u16 BadBlockMgr::SpecialBBMarkCodeForMasks(u32 masks) {
  static const u16 CODES[] = {BBMARK_WORD, BBMARK_LOW, BBMARK_HIGH};
  return masks < sizeof CODES / sizeof CODES[0] ? CODES[masks] : u16(BBMARK_PASS);
}
