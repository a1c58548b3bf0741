// The "dBBM5.00" header schemes; the layout is in FlashFxDbbm.h.
#include "FlashFxDbbm.h"

#include <cstring>

#include "Crc.h"
#include "NandSwEcc.h"
#include "ose.h"

namespace {

const char* const NO_MEMORY = "NO enough memory gotten\n";
const char* const NO_NEXT = "FAILED to found m_HeaderPhyBlockNext at dut%d";
const char* const NO_HEADER = "FAILED to found m_HeaderPhyBlock at dut%d";
const char* const NO_REPLACEMENT = "FAILED to found a replacement block in the reserved area at dut%d";
constexpr u32 HEADER_LENGTH_FIELD = 12;
constexpr u32 HEADER_VERSION_FIELD = 1;

// The smallest k >= 1 with 2^k >= bytes.
u8 Log2Ceil(u32 bytes) {
  u8 k = 1;
  while (k < 31 && (1u << k) < bytes) ++k;
  return k;
}

}  // namespace

constexpr u8 FlashFxDbbm::SIGNATURE[8];

FlashFxDbbm::FlashFxDbbm(BBM_CTOR_PARAMS, const Layout& layout) : BadBlockMgr(BBM_CTOR_ARGS), m_layout(layout) {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_HeaderPhyBlockNext[s] = dev_blocks - 1;
    m_HeaderPhyBlock[s] = layout.header_highest ? dev_blocks - 1 : dev_blocks - 2;
  }
}

// --- Initialisation.

void FlashFxDbbm::Initialize() {
  const u32 n = m_dev_blocks;
  u32 reserve = u32((u64(n) * m_layout.reserve_share) >> 10);
  u32 value = 0;
  if (m_flashapi_p->SFValueGet("BB: max allowed", &value) && value < n) reserve = value;
  m_Reserve = reserve;
  m_ReservedAreaBlocks = reserve + HEADER_BLOCKS;
  m_blk_bad_max = reserve;
  dbgprintf("m_blk_bad_max = 0x%X m_ReservedAreaBlocks = 0x%X\n", reserve, m_ReservedAreaBlocks);
  EccPositionRead();
  m_SerialNumber = SFValueGetOptional("Serial Number", 0);
  dbgprintf("Serial Number = 0x%X\n", m_SerialNumber);
  BadBlockMgr::Initialize();
  m_HeaderBytes = 4 * m_ReservedAreaBlocks + HEADER_FIXED_BYTES;

  const u32 page_bytes = m_page_sz_bytes;
  const u32 header_bytes = m_HeaderBytes + page_bytes;
  u8* p = m_Pages.Take(MAX_SOCKET_NUM * (header_bytes + page_bytes), 0xFF, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  if (!p) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_HeaderBuf_p[s] = p + size_t(s) * header_bytes;
    m_PageBuf_p[s] = p + size_t(MAX_SOCKET_NUM) * header_bytes + size_t(s) * page_bytes;
  }

  const u32 images = m_img_blocks;
  m_HeaderLogBlock = images - m_layout.header_from_end;
  const u32 l = m_HeaderLogBlock;
  if (images < n)
    EvtLogPrintf("WARNNING!!!!Only #%d blocks had been supported by the algo while this chips has #%d blocks, Please "
                 "note the block#%dth within your data file have to be empty, otherwise this BBM CANNOT work "
                 "properly!\n",
                 int(images), int(n), int(l));
  EvtLogPrintf("Please note the blocks from #%d to #%d of data file will be truncated as this is bad block reserved "
               "area!\n",
               int(n - reserve), int(n - 1));
  for (u32 b = n; b-- > n - reserve;)
    if (b < images && b != l) m_flashapi_p->SectorSelSet(1, b, false);
  m_flashapi_p->SectorSelSet(1, l, true);
  m_flashapi_p->SectorSelUpdate();
  EvtLogPrintf("Please NOTE that LOAD FROM MASTER with this BBM might cannot work!\n");
}

// --- Power-up.

const char* FlashFxDbbm::SocketPlace(u32 s) {
  const u32 n = m_dev_blocks;
  const u32 floor = n - m_Reserve;
  // The highest good block, then the highest good block below it.
  SkipRule down;
  down.direction = SKIP_DOWN;
  down.start = n - 1;
  const u32 top = SkipBlockGet(s, n - 1, down);
  if (top == NO_BLOCK || top <= floor) return m_layout.header_highest ? NO_HEADER : NO_NEXT;
  down.start = top - 1;
  const u32 second = SkipBlockGet(s, top - 1, down);
  if (second == NO_BLOCK || second < floor) return m_layout.header_highest ? NO_NEXT : NO_HEADER;
  m_HeaderPhyBlock[s] = m_layout.header_highest ? top : second;
  m_HeaderPhyBlockNext[s] = m_layout.header_highest ? second : top;

  // A bad block above the reserve's first block stands for itself; every other one takes the next
  // good block down from the top, past the two header blocks, within the reserve.
  ReplaceRule own;
  own.in_place = true;
  own.lower = floor + 1;
  ReplacementsAssign(s, own);
  ReplaceRule walk;
  walk.start = n - 1;
  walk.direction = SKIP_DOWN;
  walk.floor = floor;
  walk.upper = floor;
  walk.taken = HEADER_BLOCKS;
  return ReplacementsAssign(s, walk) ? nullptr : NO_REPLACEMENT;
}

int FlashFxDbbm::BadBlocksReadNotify() {
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  int result = 0;
  m_NoHeader = 0;
  // Every socket is examined: one that fails keeps no replacements.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const char* failure = SocketPlace(s);
    if (!failure) continue;
    EvtLogPrintf(failure, int(s));
    if (!SocketFail(s)) result = 1;
    m_NoHeader |= u8(1u << s);
    m_HeaderPhyBlock[s] = NO_BLOCK;
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) m_BadBlkTable_p[s][i].reserved = NO_BLOCK;
  }
  if (result) return 1;
  return BMPBufferGenerate();
}

int FlashFxDbbm::BMPBufferGenerate() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!m_HeaderBuf_p[s]) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, NO_MEMORY);
      return 0;
    }
    if (!(m_NoHeader & (1u << s))) HeaderWrite(s);
  }
  return 0;
}

void FlashFxDbbm::HeaderWrite(u32 s) {
  const u32 n = m_dev_blocks;
  const u32 a = m_ReservedAreaBlocks;
  u8* h = m_HeaderBuf_p[s];
  std::memset(h, 0xFF, m_HeaderBytes);
  std::memcpy(h, SIGNATURE, sizeof SIGNATURE);
  FlashFxLePut(h + 8, m_SerialNumber, 4);
  FlashFxLePut(h + 12, HEADER_LENGTH_FIELD, 4);
  FlashFxLePut(h + 16, m_pages_per_blk, 2);
  h[18] = Log2Ceil(m_mainarea_sz_bytes);
  h[19] = 0;
  FlashFxLePut(h + 20, a, 2);
  FlashFxLePut(h + 22, 0, 2);
  FlashFxLePut(h + 24, n - a, 4);
  FlashFxLePut(h + 28, a, 4);
  FlashFxLePut(h + 32, HEADER_VERSION_FIELD, 4);
  FlashFxLePut(h + 36, m_HeaderPhyBlockNext[s], 3);
  h[39] = 0;
  FlashFxLePut(h + 40, 0, 4);
  FlashFxLePut(h + HEADER_CRC_OFFSET, 0, 4);
  // The entry of block N - k at 44 + 4k.
  const auto entry_put = [&](u32 block, u32 value) {
    const u32 k = n - block;
    if (block < n && k >= 1 && k <= a) FlashFxLePut(h + HEADER_CRC_OFFSET + 4 * k, value, 4);
  };
  for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
    const BadBlkTable& e = m_BadBlkTable_p[s][i];
    entry_put(e.reserved, e.block & ENTRY_BLOCK_MASK);
  }
  entry_put(m_HeaderPhyBlockNext[s], ENTRY_HEADER + (m_HeaderPhyBlockNext[s] & ENTRY_BLOCK_MASK));
  entry_put(m_HeaderPhyBlock[s], ENTRY_HEADER + (m_HeaderPhyBlock[s] & ENTRY_BLOCK_MASK));
  FlashFxLePut(h + HEADER_CRC_OFFSET, ecc_crc::CRC32.Compute(h, m_HeaderBytes), 4);
  if (m_dev_word_size == 2) BytePairsSwap(h, m_HeaderBytes);
}

// --- Jobs.

void FlashFxDbbm::BlockNumTranslate(u32 block, u32* phys) {
  if (block == m_HeaderLogBlock) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_HeaderPhyBlock[s];
    dbgprintf("HEADER was programmed to phical block for [0~3]: #%d, #%d, #%d, #%d\n", int(phys[0]), int(phys[1]),
              int(phys[2]), int(phys[3]));
    return;
  }
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = ReplacementGet(s, block);
}

void FlashFxDbbm::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  const u32 main = m_mainarea_sz_bytes;
  if (block != m_HeaderLogBlock || page > m_HeaderBytes / main) return;
  // The image page with its main area taken from the header.
  const u8* image = data[0];
  mode = DATA_MODE_SCHEME;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (m_NoHeader & (1u << s)) {
      data[s] = nullptr;
      continue;
    }
    u8* out = m_PageBuf_p[s];
    std::memcpy(out, image, m_page_sz_bytes);
    std::memcpy(out, m_HeaderBuf_p[s] + size_t(page) * main, main);
    HeaderPageFinish(out);
    data[s] = out;
  }
}

u8* FlashFxDbbm::SpareGet(u8* page, u32 at, u32 n) {
  if (u64(at) + n > m_spare_sz_bytes) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: header ECC inside the spare area");
    return nullptr;
  }
  return page + m_mainarea_sz_bytes + at;
}

void FlashFxDbbm::SectorEccsPut(u8* page, u32 from) {
  const u32 sectors = m_mainarea_sz_bytes / SECTOR_BYTES;
  u8* out = SpareGet(page, from, SECTOR_ECC_BYTES * sectors);
  if (!out) return;
  for (u32 u = 0; u < sectors; ++u) {
    const u32 e = ~NANDCalcSwEcc(page + SECTOR_BYTES * u, SECTOR_BYTES);
    FlashFxLePut(out + SECTOR_ECC_BYTES * u, e, SECTOR_ECC_BYTES);
  }
}
