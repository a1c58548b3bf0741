#include "BBMgr_VQ_HIFFS.h"

#include <cstring>

#include "WordSum.h"
#include "ose.h"

namespace {

const u8 SIGNATURE[] = {0x0E, 0xC7, 0xB3, 0x5D};
constexpr u32 CHECKSUM_WORDS = BBMgr_VQ_HIFFS::CHECKSUM_OFFSET / 4;

void U32LeSet(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
  p[2] = u8(v >> 16);
  p[3] = u8(v >> 24);
}

}  // namespace

BBMgr_VQ_HIFFS::BBMgr_VQ_HIFFS(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) m_Map_PhyBlk_1[s] = m_Map_PhyBlk_2[s] = NO_BLOCK;
  dbgprintf("BBMgr_VQ_HIFFS: ctor\n");
}

BBMgr_VQ_HIFFS::~BBMgr_VQ_HIFFS() { dbgprintf("BBMgr_VQ_HIFFS: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_VQ_HIFFS)

void BBMgr_VQ_HIFFS::Initialize() {
  BadBlockMgr::Initialize();
  dbgprintf("BBMgr_VQ_HIFFS::Initialize()\n");
  m_map_pages.Take(m_flashapi_p, 2 * MAX_SOCKET_NUM * m_page_sz_bytes,
                   BB_ERROR(EXC_CONFIG, "No enough memory for the BBM map pages"));
  m_map_pages.Fill(0xFF);
  if (m_blk_bad_max > BAD_MAX) {
    EvtLogPrintf("ERROR: ONLY 120 bad blocks at maximum supported!, but currently m_blk_bad_max = #%d\n",
                 int(m_blk_bad_max));
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Too many bad block allowed");
    return;
  }
  const u32 blocks = NumBlocksProgGet();
  m_Map_Blk_1 = blocks - m_blk_bad_max - 1;
  m_Map_Blk_2 = blocks - m_blk_bad_max - 2;
  EvtLogPrintf("The two sectors(#%d, #%d) of sector table are reserved as 'BBM map blocks' and there should be empty "
               "in your data file\n",
               int(m_Map_Blk_1), int(m_Map_Blk_2));
  m_rsv_start = m_dev_blocks - m_blk_bad_max - 2;
  // The reserve holds replacements, not image blocks of its own: only the map blocks are programmed.
  for (u32 b = m_rsv_start; b < blocks; ++b)
    if (b != m_Map_Blk_1 && b != m_Map_Blk_2) m_flashapi_p->SectorSelSet(1, b, false);
  m_flashapi_p->SectorSelSet(1, m_Map_Blk_1, true);
  m_flashapi_p->SectorSelSet(1, m_Map_Blk_2, true);
  m_flashapi_p->SectorSelUpdate();
}

int BBMgr_VQ_HIFFS::BadBlocksReadNotify() {
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  SkipRule up;
  up.start = m_rsv_start;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 second = SkipBlockGet(s, m_rsv_start + 1, up);
    const u32 first = SkipBlockGet(s, m_rsv_start, up);
    m_Map_PhyBlk_1[s] = second < m_dev_blocks ? second : NO_BLOCK;
    m_Map_PhyBlk_2[s] = first < m_dev_blocks ? first : NO_BLOCK;
  }
  dbgprintf("m_Map_PhyBlk_1[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", m_Map_PhyBlk_1[0], m_Map_PhyBlk_1[1],
            m_Map_PhyBlk_1[2], m_Map_PhyBlk_1[3]);
  dbgprintf("m_Map_PhyBlk_2[dut 0 ~ 3] = 0x%X, 0x%X, 0x%X, 0x%X\n", m_Map_PhyBlk_2[0], m_Map_PhyBlk_2[1],
            m_Map_PhyBlk_2[2], m_Map_PhyBlk_2[3]);

  int result = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u8* v1 = MapPageGet(1, s);
    if (!SectorBuild(s, v1) && !SocketFail(s)) result = 1;
    // The version-0 copy differs in its version byte only, so its checksum is one less.
    u8* v0 = MapPageGet(0, s);
    std::memcpy(v0, v1, SECTOR_BYTES);
    v0[VERSION_OFFSET] = 0;
    U32LeSet(v0 + CHECKSUM_OFFSET, ecc_sum::WordSum32(v1, CHECKSUM_WORDS) - 1);
  }
  return result;
}

bool BBMgr_VQ_HIFFS::SectorBuild(u32 s, u8* sector) {
  std::memcpy(sector, SIGNATURE, sizeof SIGNATURE);
  sector[VERSION_OFFSET] = 1;
  std::memset(sector + VERSION_OFFSET + 1, 0, ENTRY_OFFSET - VERSION_OFFSET - 1);
  u8* entries = sector + ENTRY_OFFSET;
  for (u32 k = 0; k < ENTRIES; ++k) U32LeSet(entries + 4 * k, k < m_blk_bad_max + 2 ? ENTRY_GOOD : ENTRY_NONE);
  // Entry k's low byte (or bytes 0..2) when the reserve block has an entry in the sector.
  const auto entry_of = [&](u32 block) -> u8* {
    const u32 k = block - m_rsv_start;
    return block >= m_rsv_start && k < ENTRIES ? entries + 4 * k : nullptr;
  };
  for (u32 map : {m_Map_PhyBlk_1[s], m_Map_PhyBlk_2[s]})
    if (u8* e = map != NO_BLOCK ? entry_of(map) : nullptr) e[0] = u8(ENTRY_MAP);

  // Bad image blocks take the reserve's good blocks from the top down, in list order, above the
  // map blocks and within the sector's entries; bad blocks of the reserve stand for themselves.
  ReplaceRule down;
  down.start = m_dev_blocks - 1;
  down.direction = SKIP_DOWN;
  down.floor = m_Map_PhyBlk_1[s] == NO_BLOCK ? m_dev_blocks : m_Map_PhyBlk_1[s] + 1;
  const u32 last_entry = m_rsv_start + ENTRIES - 1;
  down.ceiling = last_entry < m_dev_blocks - 1 ? last_entry : m_dev_blocks - 1;
  down.upper = m_rsv_start - 1;
  const bool complete = ReplacementsAssign(s, down);
  ReplaceRule own;
  own.lower = m_rsv_start;
  own.in_place = true;
  ReplacementsAssign(s, own);

  u32 unreplaced = NO_BLOCK;
  for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
    const BadBlkTable& entry = m_BadBlkTable_p[s][i];
    if (entry.block >= m_rsv_start) {
      if (u8* e = entry_of(entry.block)) e[0] = u8(ENTRY_BAD);
    } else if (u8* e = entry.reserved != NO_BLOCK ? entry_of(entry.reserved) : nullptr) {
      e[0] = u8(entry.block);
      e[1] = u8(entry.block >> 8);
      e[2] = u8(entry.block >> 16);
    } else if (unreplaced == NO_BLOCK) {
      unreplaced = entry.block;
    }
  }
  std::memset(sector + ZERO_OFFSET, 0, CHECKSUM_OFFSET - ZERO_OFFSET);
  U32LeSet(sector + CHECKSUM_OFFSET, ecc_sum::WordSum32(sector, CHECKSUM_WORDS));
  if (complete) return true;
  EvtLogPrintf("No reserved block left for bad block #%u on Skt%u", unreplaced, SocketNumChange(s + 1));
  return false;
}

void BBMgr_VQ_HIFFS::BlockNumTranslate(u32 block, u32* phys) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (block == m_Map_Blk_1)
      phys[s] = m_Map_PhyBlk_1[s];
    else if (block == m_Map_Blk_2)
      phys[s] = m_Map_PhyBlk_2[s];
    else
      phys[s] = ReplacementGet(s, block);
  }
}

void BBMgr_VQ_HIFFS::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  if (page != 0 || (block != m_Map_Blk_1 && block != m_Map_Blk_2)) return;
  const u32 copy = block == m_Map_Blk_1 ? 0 : 1;
  mode = DATA_MODE_SCHEME;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 phys = copy ? m_Map_PhyBlk_2[s] : m_Map_PhyBlk_1[s];
    data[s] = phys == NO_BLOCK ? nullptr : MapPageGet(copy, s);
  }
}

BBM_REGISTER_SCHEME(BBMgr_VQ_HIFFS::Construct, 214, "MTK_MTD_MP", "bbm/vendor/BBMgr_VQ_HIFFS.cpp")
