// The reserve map and BMP header pages of the 3.x schemes; the layout is in FlashFxBmp.h.
#include "FlashFxBmp.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "ose.h"

namespace {

// Page-size code: 512-byte pages, and everything larger (4,096-byte pages included).
constexpr u16 PAGE_CODE_SMALL = 0x0200;
constexpr u16 PAGE_CODE_LARGE = 0x0800;
constexpr u32 SMALL_PAGE_BYTES = 512;
// Block-size codes: blocks of 2^15 .. 2^21 main bytes are stored as the exponent.
constexpr u32 BLOCK_CODE_MIN_SHIFT = 15;
constexpr u32 BLOCK_CODE_MAX_SHIFT = 21;
// The header pair is looked for among the top R - 1 entries (pairs k, k + 1 with k <= R - 3).
constexpr u32 PAIR_SEARCH_MARGIN = 3;

// The 16-bit mark list: a bad block reads 00h in the low byte of spare words 0 and 2.
const BadBlockMgr::SpecialBBMarkCode MARK_CODES_X16[] = {
    {0, BadBlockMgr::BBMARK_LOW}, {2, BadBlockMgr::BBMARK_LOW}, {6, BadBlockMgr::BBMARK_END}};

const char* const NO_HEADER_PAIR = "No two adjacent good blocks for the BMP header in the reserved area on DUT%d \n";
const char* const NO_REPLACEMENT = "No good block left in the reserved area for a replacement on DUT%d \n";

u32 OnesCount(u32 v) {
  u32 n = 0;
  for (; v; v &= v - 1) ++n;
  return n;
}

// The parity rule of InsertParityBit over a word of `bits` bits.
bool ParityBitInsert(u32& value, int odd, int bit, int bits) {
  if (bit < 0 || bit >= bits) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "parity bit location invalid");
    return false;
  }
  const u32 mask = 1u << bit;
  const bool even_count = OnesCount(value & ~mask) % 2 == 0;
  value &= ~mask;
  if (odd == 1 ? even_count : !even_count) value |= mask;
  return true;
}

}  // namespace

constexpr u8 FlashFxBmp::SIGNATURE[8];
const BadBlockMgr::SpecialBBMarkLayout FlashFxBmp::MARK_LAYOUT = {MARK_LIST_ENTRIES, nullptr, 0, MARK_CODES_X16, 3,
                                                                  ErrMsgDataWidth, true};

FlashFxBmp::~FlashFxBmp() {
  SpecialBBMarkListFree(m_SpecialBBMark_p);
  for (auto& copies : m_BMPBuf_p)
    for (u8*& page : copies) page = nullptr;
  m_FFPage_p = nullptr;
}

void FlashFxBmp::InsertParityBit(u16& value, int odd, int bit) {
  u32 wide = value;
  if (ParityBitInsert(wide, odd, bit, 16)) value = u16(wide);
}

void FlashFxBmp::InsertParityBit(u32& value, int odd, int bit) { ParityBitInsert(value, odd, bit, 32); }

// --- Initialisation.

void FlashFxBmp::Initialize() {
  const u32 reserve = u32((u64(m_dev_blocks) * RESERVE_SHARE) >> 10);
  m_blk_bad_max = reserve;
  BadBlockMgr::Initialize();
  for (u32& count : m_BadBlkCnt) count = 0;
  BuffersTake();
  AreasSet(reserve);
  HeaderBlocksSelect();
  if (m_dev_word_size == 2) SpecialBBMarkListBuild(m_SpecialBBMark_p, MARK_LAYOUT);
  const u64 words = m_page_size + (m_prog_spare ? m_spare_sz : 0);
  EvtLogPrintf("Max user data size = %llu bytes",
               static_cast<unsigned long long>(words * m_dev_word_size * m_HeaderLogBlock * m_pages_per_blk));
}

void FlashFxBmp::BuffersTake() {
  m_PageBytes = m_page_sz_bytes;
  const u32 pages = MAX_SOCKET_NUM * HEADER_COPIES + 1;
  u8* p = m_Pages.Take(pages * m_PageBytes, 0xFF, BB_ERROR(EXC_CONFIG, "Malloc is not successful."));
  if (!p) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 c = 0; c < HEADER_COPIES; ++c) {
      m_BMPBuf_p[s][c] = p + size_t(s * HEADER_COPIES + c) * m_PageBytes;
      std::memset(m_BMPBuf_p[s][c], 0x50 + 2 * s + c, m_PageBytes);
    }
  m_FFPage_p = p + size_t(MAX_SOCKET_NUM * HEADER_COPIES) * m_PageBytes;
}

void FlashFxBmp::AreasSet(u32 reserve) {
  m_RBABlocks = reserve;
  m_UBAStartBlock = 0;
  if (m_img_blocks > m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Image blks exceed device blks");
    return;
  }
  if (reserve >= m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "RBA area exceeds device size.");
    return;
  }
  // The reserve must hold the header pair, and the map must describe every reserved block.
  if (reserve < HEADER_COPIES) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "RBA area too small for the two BMP header blocks.");
    return;
  }
  if (reserve > MapEntriesGet()) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "RBA area exceeds the BMP map.");
    return;
  }
  if (m_img_blocks < reserve) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Image blks do not cover the RBA area.");
    return;
  }
  m_RBAStartBlock = m_dev_blocks - reserve;
  m_HeaderLogBlock = m_img_blocks - m_UBAStartBlock - reserve;
}

void FlashFxBmp::HeaderBlocksSelect() {
  for (u32 c = 0; c < HEADER_COPIES; ++c) m_flashapi_p->SectorSelSet(1, m_HeaderLogBlock + c, true);
  m_flashapi_p->SectorSelUpdate();
}

// --- Jobs.

void FlashFxBmp::BlockNumTranslate(u32 block, u32* phys) {
  const u32 h = m_HeaderLogBlock;
  if (block == h || block == h + 1) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      phys[s] = m_BMPPhyBlock[s] == NO_BLOCK ? NO_BLOCK : m_BMPPhyBlock[s] + (block - h);
    return;
  }
  u32 x = block + m_UBAStartBlock;
  if (m_UBAStartBlock <= m_RBAStartBlock && m_RBAStartBlock <= x) x += m_RBABlocks;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = ReplacementGet(s, x);
}

u32 FlashFxBmp::NumWordsProgPerPageGet(u32 block, u32 page) {
  return m_page_size + (m_prog_spare || block >= m_HeaderLogBlock ? m_spare_sz : 0);
}

u32 FlashFxBmp::NumWordsReadPerPageGet(u32 block, u32 page) { return m_page_size + (m_prog_spare ? m_spare_sz : 0); }

void FlashFxBmp::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (block < m_HeaderLogBlock) {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    return;
  }
  if (page != 0) {
    mode = DATA_MODE_IMAGE;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_FFPage_p;
    return;
  }
  const u32 copy = block - m_HeaderLogBlock;
  if (copy >= HEADER_COPIES) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: bmp_copy<2 && bmp_copy>=0");
    return;
  }
  mode = DATA_MODE_SCHEME;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_NoPages & (1u << s) ? nullptr : m_BMPBuf_p[s][copy];
}

// --- Power-up: maps and pages.

int FlashFxBmp::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  return BMPBufferGenerate();
}

bool FlashFxBmp::SocketFits(u32 s, int& result) {
  const u32 n = m_BadBlkCnt[s];
  bool fits = true;
  if (n > m_blk_bad_max || n > m_RBABlocks - 2) {
    EvtLogPrintf("Reserved block array too small, need:%d blocks on DUT%d \n", int(n), int(s + 1));
    if (!SocketFail(s)) result = 1;
    fits = false;
  }
  // Room in the map for the bad blocks, the header pair and nothing else (118, 502 and 1,014 bad
  // blocks for 512, 2,048 and 4,096-byte pages).
  if (n + HEADER_COPIES > MapEntriesGet()) {
    EvtLogPrintf("Map table is too small for %d blocks on DUT%d \n", int(n), int(s + 1));
    if (!SocketFail(s)) result = 1;
    fits = false;
  }
  return fits;
}

void FlashFxBmp::SocketPagesDrop(u32 s) {
  m_NoPages |= u8(1u << s);
  m_BMPPhyBlock[s] = NO_BLOCK;
  for (u32 i = 0; m_BadBlkTable_p[s] && i < m_BadBlkCnt[s]; ++i) m_BadBlkTable_p[s][i].reserved = NO_BLOCK;
}

int FlashFxBmp::BMPBufferGenerate() {
  const u32 entries = MapEntriesGet();
  u32* map = m_Map.Take(m_flashapi_p, entries, BB_ERROR(EXC_CONFIG, "Malloc is not successful."));
  if (!map) return 1;
  int result = 0;
  m_NoPages = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    for (u32 c = 0; c < HEADER_COPIES; ++c) std::memset(m_BMPBuf_p[s][c], 0x50 + 2 * s + c, m_PageBytes);
    std::fill(map, map + entries, BMP_FREE);
    const char* failure = nullptr;
    bool fits;
    if (m_walk == WALK_FREE_PAIR) {
      // A socket that cannot fit is not placed at all.
      fits = SocketFits(s, result);
      if (fits) {
        const u32 upper = BlockMapGenerate(int(s), map, true);
        if (upper == NO_BLOCK)
          failure = NO_HEADER_PAIR;
        else
          m_BMPPhyBlock[s] = upper - 1;
      }
    } else {
      failure = TopPairWalk(s, map);
      fits = SocketFits(s, result);
    }
    if (fits && failure) {
      EvtLogPrintf(failure, int(s + 1));
      if (!SocketFail(s)) result = 1;
    }
    if (fits && !failure)
      BmpPagesWrite(s, map);
    else
      SocketPagesDrop(s);
  }
  m_Map.Free();
  return result;
}

void FlashFxBmp::MapSet(u32* map, u32 block, u32 entry) const {
  const u32 k = m_LastBlock - block;
  if (block <= m_LastBlock && k < MapEntriesGet()) map[k] = entry;
}

u32 FlashFxBmp::BlockMapGenerate(int socket, u32* map, bool fromTop) {
  if (socket < 0 || socket >= int(MAX_SOCKET_NUM)) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: socket < MAX_SOCKET_NUM");
    return NO_BLOCK;
  }
  const u32 s = u32(socket);
  const u32 t = m_LastBlock;
  std::fill(map, map + MapEntriesGet(), BMP_FREE);
  BadBlkTable* list = m_BadBlkTable_p[s];
  const u32 n = m_BadBlkCnt[s];
  // The list is in ascending order: its reserved-area blocks are at its end.
  for (u32 i = n; i-- > 0 && list[i].block >= m_RBAStartBlock;) {
    MapSet(map, list[i].block, BMP_BAD);
    EvtLogPrintf("RBA area bad blocks - Skt:%X Index:%X", s, t - list[i].block);
  }
  u32 upper = NO_BLOCK;
  for (u32 k = 0; k + PAIR_SEARCH_MARGIN <= m_RBABlocks; ++k)
    if (map[k] == BMP_FREE && map[k + 1] == BMP_FREE) {
      map[k] = map[k + 1] = BMP_HEADER;
      upper = t - k;
      break;
    }
  if (upper == NO_BLOCK) return NO_BLOCK;
  // The lowest bad block of the user area takes the highest free reserved block.
  u32 b = fromTop ? t : upper - 2;
  for (u32 i = 0; i < n; ++i) {
    if (list[i].block >= m_RBAStartBlock) continue;
    while (b >= m_RBAStartBlock && map[t - b] != BMP_FREE) --b;
    if (b < m_RBAStartBlock) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "BlockMapGenerate found too many blocks!\n");
      return NO_BLOCK;
    }
    list[i].reserved = b;
    map[t - b] = ReplacedEntryGet(list[i].block);
    --b;
  }
  return upper;
}

const char* FlashFxBmp::TopPairWalk(u32 s, u32* map) {
  const BadBlkTable* list = m_BadBlkTable_p[s];
  const u32 n = m_BadBlkCnt[s];
  // Down from the top: a bad block, or a good block whose lower neighbour is bad, cannot hold the
  // pair. c is the candidate upper header block.
  u32 c = m_LastBlock;
  for (u32 i = n; i-- > 0 && c > m_RBAStartBlock;) {
    const u32 e = list[i].block;
    if (e == c) {
      MapSet(map, c, BMP_BAD);
      c -= 1;
    } else if (e + 1 == c) {
      MapSet(map, c, BMP_BAD);
      MapSet(map, c - 1, BMP_BAD);
      c -= 2;
    } else {
      break;
    }
  }
  if (c <= m_RBAStartBlock) return NO_HEADER_PAIR;
  MapSet(map, c, BMP_HEADER);
  MapSet(map, c - 1, BMP_HEADER);
  m_BMPPhyBlock[s] = c - 1;

  // The replacements: the good blocks from c - 2 down to the reserve's first block, lowest bad
  // block first.
  ReplaceRule rule;
  rule.start = c - 2;
  rule.direction = SKIP_DOWN;
  rule.floor = m_RBAStartBlock;
  rule.ceiling = c - 2;
  rule.lower = m_UserFirst;
  rule.upper = m_RBAStartBlock;
  const bool complete = ReplacementsAssign(s, rule);
  u32 lowest = c - 1;
  for (u32 i = 0; i < n; ++i) {
    const u32 b = list[i].block;
    const u32 r = list[i].reserved;
    if (b < rule.lower || b > rule.upper || r == NO_BLOCK) continue;
    if (b < m_RBAStartBlock) MapSet(map, r, ReplacedEntryGet(b));
    lowest = std::min(lowest, r);
  }
  // The bad blocks the replacements passed over.
  for (u32 i = 0; i < n; ++i)
    if (list[i].block > lowest && list[i].block <= c - 2) MapSet(map, list[i].block, BMP_BAD);
  return complete ? nullptr : NO_REPLACEMENT;
}

FlashFxBmp::BmpFields FlashFxBmp::BmpFieldsGet() const {
  BmpFields f{};
  f.user_blocks = m_RBAStartBlock - m_UBAStartBlock;
  InsertParityBit(f.user_blocks, 1, 31);
  // Main bytes per block; the parity is taken over the 32-bit value and its low 16 bits stored.
  u32 code = m_page_size * m_pages_per_blk * m_dev_word_size;
  for (u32 shift = BLOCK_CODE_MIN_SHIFT; shift <= BLOCK_CODE_MAX_SHIFT; ++shift)
    if (code == 1u << shift) {
      code = shift;
      break;
    }
  InsertParityBit(code, 1, 15);
  f.block_code = u16(code);
  f.reserve = u16(m_RBABlocks);
  InsertParityBit(f.reserve, 1, 15);
  return f;
}

void FlashFxBmp::BmpPagesWrite(u32 s, const u32* map) {
  const BmpFields f = BmpFieldsGet();
  const u32 main = m_mainarea_sz_bytes;
  for (u32 c = 0; c < HEADER_COPIES; ++c) {
    u8* page = m_BMPBuf_p[s][c];
    std::memcpy(page, SIGNATURE, sizeof SIGNATURE);
    for (u32 at : {8u, 16u}) {
      FlashFxLePut(page + at, f.user_blocks, 4);
      FlashFxLePut(page + at + 4, f.block_code, 2);
    }
    FlashFxLePut(page + 14, c == 0 ? 0x0000 : 0xFFFF, 2);
    FlashFxLePut(page + 22, main <= SMALL_PAGE_BYTES ? PAGE_CODE_SMALL : PAGE_CODE_LARGE, 2);
    FlashFxLePut(page + 24, 0xFFFF, 2);
    FlashFxLePut(page + 26, f.reserve, 2);
    FlashFxLePut(page + 28, f.reserve, 2);
    FlashFxLePut(page + 30, 0xFFFF, 2);
    for (u32 k = 0, entries = MapEntriesGet(); k < entries; ++k) FlashFxLePut(page + BMP_MAP_OFFSET + 4 * k, map[k], 4);
    std::memset(page + main, 0xFF, m_PageBytes - main);
    if (m_dev_word_size == 2) BytePairsSwap(page, main);
    BmpSpareWrite(page);
  }
}
