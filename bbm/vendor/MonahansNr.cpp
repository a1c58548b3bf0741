// The Monahans relocation table core: settings, the reserved and replacement areas, the
// replacements and the table page of each socket, translation and the pages of block 0.
#include "MonahansNr.h"

#include <cstdio>
#include <cstring>

#include "BootRomBch.h"
#include "MonahansHamming6.h"
#include "ose.h"

namespace {

const char* const RESERVED_BLOCKS = "MON: Number of Reserved blocks";
const char* const FORCE_FILL = "MON: Force filling FF to reserved bad block tables";
const char* const NEXT_BLOCK = "MON: Next Block of Reserved Area";
const char* const NO_TABLE_ROOM = "No Enough space for the BB table\n";
const char* const NO_WIDTH = "Not Supportted A\n";

// The on-chip ECC of the part keeps its code in spare bytes 8..15 of each 16-byte spare quarter.
constexpr u32 ONCHIP_SPARE_STRIDE = 16;
constexpr u32 ONCHIP_SPARE_FIRST = 8;
constexpr u32 ONCHIP_SPARE_BYTES = 8;
// The boot ROM's BCH code sits at spare bytes 32..61, behind the bytes it covers.
constexpr u32 BCH_SPARE = 32;

void Put16(u8* p, u32 value) {
  p[0] = u8(value);
  p[1] = u8(value >> 8);
}

}  // namespace

MonahansNr::MonahansNr(BBM_CTOR_PARAMS, const char* who)
    : BadBlockMgr(BBM_CTOR_ARGS),
      m_ReservedBlocks(16),
      m_ReservedAreaNext(dev_blocks),
      m_ReservedAreaStart(dev_blocks),
      m_UpdateEcc(0),
      m_ForceFillFF(0),
      m_CountDown(1),
      m_WidthFatal(0),
      m_who(who),
      m_TableBuilt{} {}

MonahansNr::~MonahansNr() {
  m_NRPages.Free();
  dbgprintf("%s: dtor\n", m_who);
}

bool MonahansNr::SpareBytesCheck() {
  if (m_spare_sz_bytes == SPARE_BYTES) return true;
  ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Only Large page devices supportted by this BBM now");
  return false;
}

bool MonahansNr::ReservedBlocksRead(const char* key, u32 table_room) {
  u32 n = 0;
  if (!BBM_REQUIRED_FEATURE(key, &n)) return false;
  if (n > m_dev_blocks) {
    char msg[SETTING_NAME_CHARS + 32];
    std::snprintf(msg, sizeof msg, "the value of '%s' is over range!", key);
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, msg);
    return false;
  }
  if (TABLE_HEADER_BYTES + u64(TABLE_ENTRY_BYTES) * n > table_room) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, NO_TABLE_ROOM);
    return false;
  }
  m_ReservedBlocks = n;
  dbgprintf("Number of Reserved blocks=#%d\n", int(n));
  return true;
}

void MonahansNr::Initialize() {
  dbgprintf("%s::Initialize () m_dev_word_size = #%dByte\n", m_who, int(m_dev_word_size));
  BadBlockMgr::Initialize();
  if (!SpareBytesCheck()) return;
  // The table must end inside the main area.
  if (!ReservedBlocksRead(RESERVED_BLOCKS, m_mainarea_sz_bytes - 1)) return;
  m_UpdateEcc = 0;
  u32 value = 0;
  if (m_flashapi_p->SFValueGet(m_spec_func_spare_area_type, &value) && value) {
    m_UpdateEcc = 1;
    dbgprintf("Need to Update ECC field\n");
  }
  if (m_flashapi_p->SFValueGet(FORCE_FILL, &value) && value == 1) m_ForceFillFF = 1;
  m_ReservedAreaNext = SFValueGetOptional(NEXT_BLOCK, m_ReservedAreaNext);
  AreaDeselect();
  BuffersTake();
}

void MonahansNr::AreaDeselect() {
  const u32 n = m_ReservedBlocks;
  const u32 top = m_dev_blocks - n;
  for (u32 b = top; b < m_dev_blocks; ++b) m_flashapi_p->SectorSelSet(1, b, false);

  // The replacements are taken from the N blocks below R (or from S up): where that area lies
  // below the top N blocks, its blocks are not programmed with the image either, or a block would
  // be programmed twice.
  u64 lower = m_ReservedAreaStart;
  u64 upper = u64(m_ReservedAreaStart) + n;
  if (m_CountDown) {
    upper = m_ReservedAreaNext;
    lower = upper > n ? upper - n : 0;
  }
  if (upper > top) upper = top;
  if (lower < upper) {
    for (u64 b = lower; b < upper; ++b) m_flashapi_p->SectorSelSet(1, u32(b), false);
    EvtLogPrintf("Replacement area: blocks %u to %u are not programmed", u32(lower), u32(upper - 1));
  }
  m_flashapi_p->SectorSelUpdate();
}

void MonahansNr::BuffersTake() {
  m_NRPages.Take(m_flashapi_p, u64(MAX_SOCKET_NUM) * m_page_sz_bytes,
                 BB_ERROR(EXC_CONFIG, "No Enough memory allocated\n"));
}

u32 MonahansNr::NumBlocksProgGet() {
  const u32 fit = m_dev_blocks - m_ReservedBlocks;
  return m_img_blocks < fit ? m_img_blocks : fit;
}

void MonahansNr::BlockNumTranslate(u32 block, u32* phys, u32 start) {
  // A socket without replacements of the last power-up (failed there) keeps every block; only the
  // sockets in the job must have theirs on the device.
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_TableBuilt[s] ? ReplacementGet(s, block) : block;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if ((active & (1u << s)) && phys[s] >= m_dev_blocks) {
      ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
      return;
    }
}

int MonahansNr::BadBlocksReadNotify() {
  for (u8& built : m_TableBuilt) built = 0;
  const int checked = BadBlockMgr::BadBlocksReadNotify();
  if (checked) return checked;

  ReplaceRule rule;
  rule.direction = m_CountDown ? SKIP_DOWN : SKIP_UP;
  rule.start = m_CountDown ? m_ReservedAreaNext - 1 : m_ReservedAreaStart;
  // The list is ascending, so an entry's place is its rank among the socket's bad blocks, and
  // every entry, one inside the reserved area too, uses up a replacement.
  rule.by_position = true;
  int result = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_BadBlkCnt[s] > m_ReservedBlocks) {
      EvtLogPrintf("Found too many bad blocks: %u, on DUT%u, max allowed is %u \n", m_BadBlkCnt[s],
                   SocketNumChange(s + 1), m_ReservedBlocks);
      if (!SocketFail(s)) result = 1;
      continue;
    }
    // A walk that leaves the device (R beyond it, or counted below block 0) gives NO_BLOCK, which
    // translation refuses.
    ReplacementsAssign(s, rule);
    TableBuild(s);
    m_TableBuilt[s] = 1;
  }
  return result;
}

void MonahansNr::TableBuild(u32 s) {
  u8* page = TablePageGet(s);
  std::memset(page, 0xFF, m_page_sz_bytes);
  if (m_dev_word_size != 1 && m_dev_word_size != 2) {
    if (m_WidthFatal)
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, NO_WIDTH);
    else
      dbgprintf("%s", NO_WIDTH);
    return;
  }
  const u32 count = m_BadBlkCnt[s];
  const BadBlkTable* list = m_BadBlkTable_p[s];
  const u32 unreplaced_from = m_ReservedAreaNext - m_ReservedBlocks;
  page[0] = 'N';
  page[1] = 'R';
  Put16(page + 2, count);
  for (u32 k = 0; k < count; ++k) {
    u8* entry = page + TABLE_HEADER_BYTES + TABLE_ENTRY_BYTES * k;
    Put16(entry, list[k].block);
    Put16(entry + 2, list[k].block >= unreplaced_from ? 0xFFFF : list[k].reserved);
  }
  if (m_dev_word_size == 2) BytePairsSwap(page, TABLE_HEADER_BYTES + TABLE_ENTRY_BYTES * count);
}

void MonahansNr::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const u32 table_page = m_pages_per_blk - 1;
  if (block != 0 || page + FORCE_FILL_PAGES < table_page) return;
  if (page < table_page) {
    if (m_ForceFillFF) PageDataNone(data);
    return;
  }
  // The table, then the image's bytes behind it, then the spare code over the assembled page.
  // A socket without a table of the last power-up (failed there) gets nothing.
  const u8* image = data[0];
  const u32 table_bytes = TableBytesGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_TableBuilt[s]) {
      data[s] = nullptr;
      continue;
    }
    u8* nr = TablePageGet(s);
    std::memcpy(nr + table_bytes, image + table_bytes, m_page_sz_bytes - table_bytes);
    if (m_UpdateEcc) SpareCodesSet(nr);
    data[s] = nr;
  }
  mode = DATA_MODE_SCHEME;
}

// --- The spare codes.

void MonahansNr::SpareHamming6Set(u8* page) {
  const u8 word_size = u8(m_dev_word_size);
  SectorCodesSet(page, m_dev_word_size == 2, [word_size](const u8* sector, u8* code) {
    ECC_Monahans_6BYTE(sector, code, word_size);
  });
}

void MonahansNr::SpareOnChipSet(u8* page) {
  u8* spare = page + m_mainarea_sz_bytes;
  for (u32 j = 0; j < m_mainarea_sz_bytes / SECTOR_BYTES; ++j) {
    const u32 at = ONCHIP_SPARE_FIRST + ONCHIP_SPARE_STRIDE * j;
    if (at + ONCHIP_SPARE_BYTES > m_spare_sz_bytes) break;
    std::memset(spare + at, 0xFF, ONCHIP_SPARE_BYTES);
  }
}

void MonahansNr::SpareBootRomBchSet(u8* page, const u8* input) {
  u8 code[BCH::ECC_BYTES];
  CalBootRomEcc(input, code);
  u8* out = page + m_mainarea_sz_bytes + BCH_SPARE;
  for (u32 k = 0; k < BCH::ECC_BYTES; ++k) out[k] = code[BCH::ECC_BYTES - 1 - k];
  if (m_dev_word_size == 2) BytePairsSwap(out, BCH::ECC_BYTES);
}
