#include "BBMgr_Corvin_NAND.h"

#include <cstring>
#include <new>

#include "AddressParity.h"
#include "BBBlockBitmap.h"
#include "BBByteOrder.h"
#include "ose.h"

namespace {

const char* const MARK_VALID = "Special BB Mark Valid";
const char* const MARKER_OFFSET = "Bad Block Marker Offset";
const char* const MARK_MASKS = "Bad Block Mark Masks";

}  // namespace

const char BBMgr_Corvin_NAND::BBM1_MARKER[] = "m1Bb";
const char BBMgr_Corvin_NAND::BBM0_MARKER[] = "bB0m";
const char BBMgr_Corvin_NAND::BBT1_MARKER[] = "t1Bb";
const char BBMgr_Corvin_NAND::BBT0_MARKER[] = "bB0t";
const char BBMgr_Corvin_NAND::NFI_MARKER[] = "fN0i";

BBMgr_Corvin_NAND::BBMgr_Corvin_NAND(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_marker_len(4), m_last_data_blk(dev_blocks - blk_bad_max - 1) {}

BBMgr_Corvin_NAND::~BBMgr_Corvin_NAND() {
  dbgprintf("BBMgr_Corvin_NAND: dtor\n");
  SpecialBBMarkListFree(m_special_mark_p);
}

BBM_SCHEME_CONSTRUCT(BBMgr_Corvin_NAND)

void BBMgr_Corvin_NAND::Initialize() {
  BadBlockMgr::Initialize();
  const u32 main_bytes = m_mainarea_sz_bytes;
  m_bbt_pages = (m_dev_blocks + 4 * main_bytes - 1) / (4 * main_bytes);
  m_bbm_pages = 2 * m_dev_blocks / main_bytes;
  if (m_bbm_pages < 1024 && m_page_size > 512) ++m_bbm_pages;

  if (!m_blank_page_p) m_blank_page_p.reset(new (std::nothrow) u8[m_page_sz_bytes]);
  if (!m_blank_page_p) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Unable to allocate Blank Page memory");
    return;
  }
  std::memset(m_blank_page_p.get(), 0xFF, m_page_sz_bytes);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_bbm_p[s].Take(m_flashapi_p, m_bbm_pages * m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "Unable to allocate BBM table memory"));
    m_bbt_p[s].Take(m_flashapi_p, m_bbt_pages * m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "Unable to allocate BBT table memory"));
  }
  m_out_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "Unable to allocate BBM table memory"));
  if (m_dev_blocks < m_img_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Image blks exceed device blks");
    return;
  }
  // The five table blocks are the last logical blocks of D = image blocks - M.
  if (DataBlocksGet() < TABLE_BLOCKS || m_dev_blocks < m_blk_bad_max + TABLE_BLOCKS + 1) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Image blks too few for the BBM and BBT table blocks");
    return;
  }
  MarkListBuild();
}

void BBMgr_Corvin_NAND::MarkListBuild() {
  if (m_special_mark_p) return;
  const u32 valid = SFValueGetOptional(MARK_VALID, 0);
  const u32 offset = SFValueGetOptional(MARKER_OFFSET, 0);
  const u32 masks = SFValueGetOptional(MARK_MASKS, 0);
  if (m_dev_word_size != 1 && m_dev_word_size != 2) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, ErrMsgDataWidth);
    return;
  }
  if (valid && !SpecialBBMarkWordCheck(MARK_LIST_ENTRIES, offset, MARKER_OFFSET)) return;
  u16* list = SpecialBBMarkListAlloc(MARK_LIST_ENTRIES);
  if (!list) return;
  // x8: the low byte of spare words 0 (and 5 on small pages); x16: the whole word unless the
  // operator's masks name a byte. The operator's marker word is added when "Special BB Mark Valid".
  u16 code = BBMARK_LOW;
  u32 small_page_words = 512;
  if (m_dev_word_size == 2) {
    code = !valid ? BBMARK_WORD : masks == 1 ? BBMARK_LOW : masks == 2 ? BBMARK_HIGH : BBMARK_WORD;
    small_page_words = 256;
  }
  list[0] = code;
  if (m_page_size == small_page_words) list[5] = code;
  if (valid) SpecialBBMarkSet(list, MARK_LIST_ENTRIES, offset, code, MARKER_OFFSET);
  m_special_mark_p = list;
}

u32 BBMgr_Corvin_NAND::TableBlockGet(u32 s, u32 k) const {
  ReplaceRule top;
  top.start = m_dev_blocks - 1;
  top.direction = SKIP_DOWN;
  return ReplacementWalk(s, k, top);
}

int BBMgr_Corvin_NAND::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result == 0) {
    const u32 d = DataBlocksGet();
    if (d > TABLE_BLOCKS - 1)
      SectorSelRangeSet(1, d - TABLE_BLOCKS, d, true);
    // The top M blocks are erased and not programmed.
    for (u32 b = m_dev_blocks - m_blk_bad_max; b < m_dev_blocks; ++b) {
      m_flashapi_p->SectorSelSet(0, b, true);
      m_flashapi_p->SectorSelSet(1, b, false);
    }
    result = MapTableGenerate();
  }
  m_flashapi_p->SectorSelUpdate();
  return result;
}

int BBMgr_Corvin_NAND::MapTableGenerate() {
  if (m_dev_blocks > MAX_BLOCKS) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "BBM table is larger than one block");
    return 0;
  }
  int result = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_bbm_p[s].Fill(0xFF);
    m_bbt_p[s].Fill(0xFF);
    m_table_low[s] = TableBlockGet(s, TABLE_BLOCKS - 1);
    bool short_of_blocks = false;
    for (u32 j = 0; j < m_BadBlkCnt[s]; ++j) {
      BadBlkTable& entry = m_BadBlkTable_p[s][j];
      UPDATE_BBT(entry.block, m_bbt_p[s].Get());
      if (entry.block + TABLE_BLOCKS + 1 > m_dev_blocks - m_blk_bad_max) continue;
      entry.reserved = FindReplacement(entry.block, u16(j), int(s));
      if (entry.reserved == NO_BLOCK)
        short_of_blocks = true;
      else
        UPDATE_BBM(entry.block, m_bbm_p[s].Get(), entry.reserved);
    }
    if (short_of_blocks) {
      EvtLogPrintf("Not enough replacement blocks below the table blocks on DUT%u", SocketNumChange(s + 1));
      if (!SocketFail(s)) result = 1;
    }
  }
  return result;
}

u32 BBMgr_Corvin_NAND::FindReplacement(u32 block, u16 index, int socket) {
  // Entries without a replacement use up a position as well: the walk counts list positions.
  ReplaceRule reserve;
  reserve.start = ReservedStartGet();
  reserve.floor = reserve.start;
  const u32 low = m_table_low[socket];
  reserve.ceiling = low == NO_BLOCK ? m_dev_blocks - 1 : low - 1;
  return ReplacementWalk(u32(socket), index, reserve);
}

void BBMgr_Corvin_NAND::UPDATE_BBT(u32 block, u8* bbt) {
  const u32 per_page = 4 * m_mainarea_sz_bytes;
  const u32 page = block / per_page;
  if (page >= m_bbt_pages) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Bad BBT table");
    return;
  }
  BBBlockBitmap(bbt + size_t(page) * m_page_sz_bytes, m_mainarea_sz_bytes, m_data_width, page * per_page).BadSet(block);
}

void BBMgr_Corvin_NAND::UPDATE_BBM(u32 block, u8* bbm, u32 replacement) {
  const u32 per_page = m_mainarea_sz_bytes / 2;
  const u32 index = replacement - ReservedStartGet();
  u8* at = bbm + size_t(block / per_page) * m_page_sz_bytes + (2 * block) % m_mainarea_sz_bytes;
  // x8: a little-endian u16; x16: one bus word, high byte first in the byte stream.
  if (m_dev_word_size == 2) {
    at[0] = u8(index >> 8);
    at[1] = u8(index);
  } else {
    Le16Put(at, index);
  }
}

void BBMgr_Corvin_NAND::InsertTableMarker(u32 logical, u8* page) {
  const u32 d = DataBlocksGet();
  const char* const markers[TABLE_BLOCKS] = {NFI_MARKER, BBT0_MARKER, BBT1_MARKER, BBM0_MARKER, BBM1_MARKER};
  const u32 k = logical - (d - TABLE_BLOCKS);
  if (k >= TABLE_BLOCKS) return;
  page[m_mainarea_sz_bytes + 1] = 0x00;
  std::memcpy(page + m_page_sz_bytes - m_marker_len, markers[k], m_marker_len);
}

void BBMgr_Corvin_NAND::SectorCodesSet(u8* page) const {
  const bool x16 = m_dev_word_size == 2;
  const ecc_parity::ParityPacking& packing = x16 ? ecc_parity::ECC_HAMMING_3BYTE_X16 : ecc_parity::ECC_HAMMING_3BYTE;
  const u32 sectors = m_mainarea_sz_bytes / SECTOR_BYTES;
  u8* spare = page + m_mainarea_sz_bytes + CODE_SPARE_OFFSET;
  for (u32 k = 0; k < sectors; ++k) {
    const u32 code = ecc_parity::PackedCode(packing, page + k * SECTOR_BYTES, SECTOR_BYTES);
    spare[3 * k] = u8(code);
    spare[3 * k + 1] = u8(code >> 8);
    spare[3 * k + 2] = u8(code >> 16);
  }
  // On a 16-bit bus the two bytes of each spare word are exchanged.
  if (x16) BytePairsSwap(spare, 3 * sectors);
}

void BBMgr_Corvin_NAND::BlockNumTranslate(u32 block, u32* phys) {
  const u32 d = DataBlocksGet();
  if (block >= d) {
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    phys[s] = block + TABLE_BLOCKS < d ? ReplacementGet(s, block) : TableBlockGet(s, block - (d - TABLE_BLOCKS));
}

void BBMgr_Corvin_NAND::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  const u32 d = DataBlocksGet();
  if (block + TABLE_BLOCKS < d || block >= d) {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    return;
  }
  const bool bbm = block + 2 >= d;
  const u32 pages = bbm ? m_bbm_pages : m_bbt_pages;
  mode = DATA_MODE_SCHEME;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (page >= pages) {
      data[s] = m_blank_page_p.get();
      continue;
    }
    u8* out = m_out_pages.BufferGet(s);
    const u8* table = (bbm ? m_bbm_p[s] : m_bbt_p[s]).Get() + size_t(page) * m_page_sz_bytes;
    std::memcpy(out, table, m_page_sz_bytes);
    SectorCodesSet(out);
    if (page == 0) InsertTableMarker(block, out);
    data[s] = out;
  }
}

BBM_REGISTER_SCHEME(BBMgr_Corvin_NAND::Construct, 174, "Corvin NAND", "bbm/BBMgr_Corvin_NAND.cpp")
