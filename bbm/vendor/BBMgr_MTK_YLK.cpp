#include "BBMgr_MTK_YLK.h"

#include <cstring>

#include "YlkHamming.h"
#include "ose.h"

namespace {

constexpr u32 ECC_CHUNKS = 8;
constexpr u32 ECC_BYTES_PER_CHUNK = 4;  // P1 and P2, each a u16 low byte first

// Spare offset of chunk i's code: two chunks share a 16-byte spare group, from byte 8 of it.
constexpr u32 EccOffset(u32 i) { return 8 + 16 * (i / 2) + ECC_BYTES_PER_CHUNK * (i % 2); }

}  // namespace

BBMgr_MTK_YLK::BBMgr_MTK_YLK(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS), m_data_width_copy(data_width) {
  for (auto& blocks : m_table_blk)
    for (u32& b : blocks) b = NO_BLOCK;
  dbgprintf("BBMgr_MTK_YLK::ctor\n");
}

BBMgr_MTK_YLK::~BBMgr_MTK_YLK() { dbgprintf("BBMgr_MTK_YLK: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_MTK_YLK)

void BBMgr_MTK_YLK::Initialize() {
  u32 bbt = 0;
  u32 mask = 0;
  if (!BBM_REQUIRED_SETTING(BBT_SIZE_SETTING, &bbt)) return;
  dbgprintf("m_usBBTSize = %d\n", int(bbt));
  if (!BBM_REQUIRED_SETTING(BIT_MASK_SIZE_SETTING, &mask)) return;
  dbgprintf("m_usBitMaskSize = %d\n", int(mask));
  // The replacement blocks and the two table blocks must leave room below them for the image.
  if (u64(bbt) + TABLE_BLOCKS >= m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "UBA start block is in RBA area.");
    return;
  }
  // The bit mask is page 3's main area.
  if (mask > m_mainarea_sz_bytes) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Bit Mask Table Size exceeds the main area of a page");
    return;
  }
  m_usBBTSize = bbt;
  m_usBitMaskSize = mask;
  m_rba_size = bbt + TABLE_BLOCKS;
  m_rba_start = m_dev_blocks - m_rba_size;
  m_uba_start = 0;
  m_blk_bad_max = bbt;
  BadBlockMgr::Initialize();

  m_bbt.Take(m_flashapi_p, MAX_SOCKET_NUM * bbt, BB_ERROR(EXC_CONFIG, "No enough memory for the bad block tables"));
  m_bbt.Fill(0xFF);
  m_bitmask.Take(m_flashapi_p, MAX_SOCKET_NUM * mask, BB_ERROR(EXC_CONFIG, "No enough memory for the bit mask tables"));
  m_bitmask.Fill(0xFF);
  m_tablePages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "No enough memory for the table pages"));
  m_tablePages.BuffersFill(0xFF);

  if (m_img_blocks > m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Image blks exceed device blks");
    return;
  }
  m_eff_blocks = m_img_blocks > m_rba_size ? m_img_blocks - m_rba_size : 0;

  SectorSelRangeSet(1, m_rba_start, m_dev_blocks - TABLE_BLOCKS, false);
  SectorSelRangeSet(1, m_dev_blocks - TABLE_BLOCKS, m_dev_blocks, true);
  m_flashapi_p->SectorSelUpdate();
}

int BBMgr_MTK_YLK::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  return result ? result : CalculateReplacementBlks();
}

int BBMgr_MTK_YLK::CalculateReplacementBlks() {
  int result = 0;
  // A socket that cannot hold the image gets no block of the reserve: nothing is written there.
  ReplaceRule none;
  none.floor = 1;
  none.ceiling = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_next_reserve[s] = m_rba_start;
    // The found count: the base list holds no more than the maximum.
    if (m_BadBlkFound[s] > m_blk_bad_max) {
      EvtLogPrintf("Reserved block array too small, need:%d blocks on DUT%d \n", int(m_BadBlkFound[s]), int(s + 1));
      ReplacementsAssign(s, none);
      m_table_blk[s][0] = m_table_blk[s][1] = NO_BLOCK;
      if (!SocketFail(s)) result = 1;
      continue;
    }

    SkipRule down;
    down.start = m_dev_blocks - 1;
    down.direction = SKIP_DOWN;
    for (u32 t = 0; t < TABLE_BLOCKS; ++t) m_table_blk[s][t] = SkipBlockGet(s, m_dev_blocks - 1 - t, down);
    const u32 lower_table = m_table_blk[s][TABLE_BLOCKS - 1];
    const bool tables = lower_table != NO_BLOCK && lower_table >= m_rba_start;

    // The bad image blocks take the reserve's good blocks in list order, from its start up to
    // below the lower table block; bad blocks of the reserve stand for themselves.
    ReplaceRule up;
    up.start = m_rba_start;
    up.floor = m_rba_start;
    up.ceiling = tables ? lower_table - 1 : 0;
    up.upper = m_rba_start - 1;
    u32 given = 0;
    bool fits = ReplacementsAssign(s, up, &given) && tables;
    ReplaceRule own;
    own.lower = m_rba_start;
    own.in_place = true;
    ReplacementsAssign(s, own);
    if (given) m_next_reserve[s] = ReplacementWalk(s, given - 1, up) + 1;

    // A table of size 0 is empty: it has no bytes to fill or copy (and no buffer).
    u8* mask = BitMaskGet(s);
    if (m_usBitMaskSize) std::memset(mask, 0xFF, m_usBitMaskSize);
    u32 image_bad = 0;
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const u32 b = m_BadBlkTable_p[s][i].block;
      if (b >= m_rba_start) continue;
      ++image_bad;
      if (b / 8 < m_usBitMaskSize)
        mask[b / 8] = u8(mask[b / 8] & ~(1u << (b % 8)));
      else
        fits = false;  // beyond the bit mask
    }
    // Two table bytes per bad image block.
    if (u64(image_bad) * 2 > m_usBBTSize) fits = false;

    if (fits) {
      u8* bbt = BbtGet(s);
      if (m_usBBTSize) std::memset(bbt, 0xFF, m_usBBTSize);
      u32 at = 0;
      for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
        const u32 b = m_BadBlkTable_p[s][i].block;
        if (b >= m_rba_start) continue;
        bbt[at++] = u8(b);
        bbt[at++] = u8(b >> 8);
      }
      continue;
    }
    EvtLogPrintf("Bad block Table overflow : %d bad blocks on DUT%d \n", int(m_BadBlkCnt[s]), int(s + 1));
    m_table_blk[s][0] = m_table_blk[s][1] = NO_BLOCK;
    if (!SocketFail(s)) result = 1;
  }
  return result;
}

void BBMgr_MTK_YLK::BlockNumTranslate(u32 block, u32* phys) {
  if (block >= NumBlocksProgGet()) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (block + TABLE_BLOCKS >= m_dev_blocks) {
      phys[s] = m_table_blk[s][m_dev_blocks - 1 - block];
    } else if (block < m_rba_start) {
      const u32 r = ReplacementGet(s, block);
      if (r != NO_BLOCK && r >= m_dev_blocks) {
        ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "effective block number exceeds device size");
        return;
      }
      phys[s] = r;
    } else {
      // A block of the replacement area is never programmed from the image (deselected, no page
      // data); a read job reads it where it is.
      phys[s] = block;
    }
  }
}

u32 BBMgr_MTK_YLK::NumWordsProgPerPageGet(u32 block, u32 page) {
  return m_page_size + (m_prog_spare || block >= m_eff_blocks ? m_spare_sz : 0);
}

u32 BBMgr_MTK_YLK::NumWordsReadPerPageGet(u32 block, u32 page) {
  return m_page_size + (m_prog_spare == 1 ? m_spare_sz : 0);
}

void BBMgr_MTK_YLK::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block >= NumBlocksProgGet() || page >= m_pages_per_blk) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  mode = DATA_MODE_IMAGE;
  if (block + TABLE_BLOCKS < m_dev_blocks) {
    if (block < m_rba_start)
      BadBlockMgr::PageDataGet(block, page, mode, data, info);
    else
      PageDataNone(data);
    return;
  }
  const u32 bbt_pages = (m_usBBTSize + BBT_BYTES_PER_PAGE - 1) / BBT_BYTES_PER_PAGE;
  const bool table = page >= BBT_FIRST_PAGE && page - BBT_FIRST_PAGE < bbt_pages;
  if (page != NEXT_RESERVE_PAGE && page != BIT_MASK_PAGE && !table) {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    return;
  }
  if (page == BIT_MASK_PAGE) dbgprintf("Make BitMaskTable : blk = %d, page = %d\n", int(block), int(page));
  if (table) dbgprintf("Make BadBlkTable : blk = %d, page = %d\n", int(block), int(page));
  PageDataGetCopy(block, page, mode, data, info, m_tablePages);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_table_blk[s][m_dev_blocks - 1 - block] == NO_BLOCK)
      data[s] = nullptr;
    else
      TablePageBuild(s, block, page, data[s]);
  }
}

void BBMgr_MTK_YLK::TablePageBuild(u32 s, u32 block, u32 page, u8* buf) {
  // Offsets are those of the device's byte stream: on a 16-bit bus the page is built with the
  // bytes of each word exchanged, and exchanged back.
  const bool x16 = m_dev_word_size == 2;
  if (x16) BytePairsSwap(buf, m_page_sz_bytes);
  if (page == NEXT_RESERVE_PAGE) {
    buf[NEXT_RESERVE_OFFSET] = u8(m_next_reserve[s]);
    buf[NEXT_RESERVE_OFFSET + 1] = u8(m_next_reserve[s] >> 8);
  } else if (page == BIT_MASK_PAGE) {
    if (m_usBitMaskSize) std::memcpy(buf, BitMaskGet(s), m_usBitMaskSize);
  } else {
    const u32 from = (page - BBT_FIRST_PAGE) * BBT_BYTES_PER_PAGE;
    const u32 rest = m_usBBTSize - from;
    std::memcpy(buf, BbtGet(s) + from, rest < BBT_BYTES_PER_PAGE ? rest : BBT_BYTES_PER_PAGE);
  }
  if (m_page_size > ECC_MIN_MAIN_WORDS) UpdateECCLargeBlk(buf, buf + m_mainarea_sz_bytes);
  if (x16) BytePairsSwap(buf, m_page_sz_bytes);
}

void BBMgr_MTK_YLK::UpdateECCLargeBlk(const u8* main, u8* spare) {
  for (u32 i = 0; i < ECC_CHUNKS; ++i) {
    const YlkParity p = YlkChunkParity(main + i * YLK_CHUNK_BYTES);
    u8* code = spare + EccOffset(i);
    code[0] = u8(p.p1);
    code[1] = u8(p.p1 >> 8);
    code[2] = u8(p.p2);
    code[3] = u8(p.p2 >> 8);
  }
}

BBM_REGISTER_SCHEME(BBMgr_MTK_YLK::Construct, 148, "YLK NAND Training", "bbm/vendor/BBMgr_MTK_YLK.cpp")
