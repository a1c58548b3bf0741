#include "BBMgr_MixedStyleMPF.h"

#include <cstring>

#include "BBError.h"
#include "BBImageReader.h"
#include "BinaryGaloisField.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;
using TP = BBTablePage;

const PS::Field MIXED_FIELDS[] = {
    {"Start", PS::ROLE_START, PS::KEY_OPTIONAL, PS::UNUSED},  {"End", PS::ROLE_END, PS::KEY_OPTIONAL, PS::UNUSED},
    {"Length", PS::ROLE_LENGTH, PS::KEY_OPTIONAL, 0},         {"Attribute", PS::ROLE_OTHER, PS::KEY_OPTIONAL, PS::UNUSED},
    {"Style", PS::ROLE_OTHER, PS::KEY_OPTIONAL, PS::UNUSED},  {"maxBB", PS::ROLE_OTHER, PS::KEY_OPTIONAL, PS::UNUSED},
};
const PS::Form MIXED_FORM = {"QMP Partition ", 1, BBMgr_MixedStyleMPF::PARTITIONS, MIXED_FIELDS};
enum { OTHER_ATTRIBUTE, OTHER_STYLE, OTHER_MAX_BB };

// The Attribute word: style in bits 0-6 (FFh in the low byte: none given), NO PADDING in bit 7,
// the maximum of bad blocks in bits 16-31 (FFFFh: none given).
constexpr u32 ATTR_STYLE_MASK = 0x7F;
constexpr u32 ATTR_NO_PADDING = 0x80;
constexpr u32 ATTR_LOW_NONE = 0xFF;
constexpr u32 ATTR_MAX_NONE = 0xFFFF;

constexpr u32 DEVOP_PROGRAM = 3;
constexpr u32 DEVOP_PROGRAM_ALL = 10;

constexpr u32 SECTOR_BYTES = TP::NFC_SEGMENT_BYTES;
constexpr u32 BBMARK_FROM_END = 15;
constexpr u32 BBMARK_MASK = 0xFF00;

const char* const MEMORY_FAIL = "Not enough memory for the BB map pages";

// In every 528-byte sector: the body of 2,048 blocks, the signature at 514..517 in every sector
// the reader reads (up to the one that begins at the device's end), 01h at 512 of sector 1, the
// parity of bytes 0..511 at 518..527 in every sector; the other bytes are the image page's.
const TP::Field MAP_FIELDS[] = {
    {514, 0, TP::SIGNATURE_BYTES, {TP::SEGMENTS_REACHED, 0}, true},
    {512, TP::SIGNATURE_BYTES, 1, {TP::SEGMENTS_MASK, 1u << 1}, false},
};
const TP::Code MAP_CODES[] = {{RsSectorEncode, 0, RS_SECTOR_BYTES, 518, RS_PARITY_BYTES, TP::ALL_SEGMENTS}};

}  // namespace

const BBTablePage::Layout BBMgr_MixedStyleMPF::MAP_LAYOUT = {
    SECTOR_BYTES, TP::NFC_SEGMENT_DATA, MAP_FIELDS, MAP_CODES, TP::RESET_BODY, TP::SWAP_NONE,
    {TP::SEGMENTS_REACHED, 0}, true, true,
};

BBMgr_MixedStyleMPF::BBMgr_MixedStyleMPF(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS),
      m_part(),
      m_BBTablepages(0),
      m_BBTablepagesPerBlock(0),
      m_bbmark_location(0),
      m_bbmarkmask(BBMARK_MASK),
      m_bbmap_block(NO_BLOCK) {}

BBMgr_MixedStyleMPF::~BBMgr_MixedStyleMPF() { dbgprintf("BBMgr_MixedStyleMPF: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_MixedStyleMPF)

bool BBMgr_MixedStyleMPF::IsPartitionUsed(u32 n) const {
  if (n >= PARTITIONS) return false;
  const Part& p = m_part[n];
  return p.start != PS::UNUSED && p.length != 0 && p.length != PS::UNUSED;
}

bool BBMgr_MixedStyleMPF::PartitionsRead() {
  if (!BBM_PARTITIONS_READ(m_parts, MIXED_FORM)) return false;
  for (u32 n = 0; n < PARTITIONS; ++n) {
    const PS::Partition& s = m_parts[n];
    Part& p = m_part[n];
    p.start = s.start;
    p.end = s.end;
    p.length = s.length;
    p.datafile_start = s.start;
    const u32 attribute = s.other[OTHER_ATTRIBUTE];
    const bool attr_style = (attribute & 0xFF) != ATTR_LOW_NONE;
    p.no_padding = attr_style && (attribute & ATTR_NO_PADDING);
    p.style = s.other[OTHER_STYLE];
    if (p.style == PS::UNUSED) p.style = attr_style ? attribute & ATTR_STYLE_MASK : u32(STYLE_SKIP);
    p.max_bb = s.other[OTHER_MAX_BB];
    if (p.max_bb == PS::UNUSED) {
      if ((attribute >> 16) != ATTR_MAX_NONE) {
        p.max_bb = attribute >> 16;
      } else if (p.style == STYLE_NONE) {
        p.max_bb = p.end - p.start;
      } else if (p.style == STYLE_MAP) {
        p.max_bb = p.end == p.start ? 0 : p.end - p.start - 1;
      } else {
        p.max_bb = p.end - p.start - p.length + 1;
      }
    }
  }
  // The image holds no data for a NO PADDING partition's reserve: every later partition's image
  // begins that much earlier.
  for (u32 j = 0; j < PARTITIONS; ++j) {
    if (!IsPartitionUsed(j) || !m_part[j].no_padding) continue;
    for (u32 k = 0; k < PARTITIONS; ++k)
      if (IsPartitionUsed(k) && m_part[k].start > m_part[j].start)
        m_part[k].datafile_start += m_part[j].start + m_part[j].length - m_part[j].end - 1;
  }
  return true;
}

void BBMgr_MixedStyleMPF::Initialize() {
  BuildBannerPrint();
  BadBlockMgr::Initialize();
  m_bbmap_block = NO_BLOCK;
  const BBError fail = BB_ERROR(EXC_CONFIG, MEMORY_FAIL);
  m_maps.BuffersTake(m_flashapi_p, m_page_bytes, fail);
  m_swap_page.Take(m_flashapi_p, m_page_bytes, fail);
  if (!PartitionsRead()) return;
  for (u32 n = 0; n < PARTITIONS; ++n) {
    if (!IsPartitionUsed(n)) continue;
    const Part& p = m_part[n];
    if (p.end > m_dev_blocks && p.end != PS::UNUSED) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Partition End Address exceeds device size.");
      return;
    }
    EvtLogPrintf("Partition#%d: start = 0x%X, end = 0x%X, length = 0x%X, (datafile start = #%d) %sstyle = 0x%X, "
                 "maxBB = #%d [IN BLOCK]\n",
                 int(n), unsigned(p.start), unsigned(p.end), unsigned(p.length), int(p.datafile_start),
                 p.no_padding ? "NO PADDING " : "", unsigned(p.style), int(p.max_bb));
  }
  m_flashapi_p->Post2EvtLog(
      "style: 0x00, None; 0x01, skip bb; 0x02, BB map skip; 0x03, BB map none; other, not supportted!\n");
  for (u32 b = 0; b < NumBlocksProgGet(); ++b) {
    const u32 n = FindPartition(b);
    if (n == NO_PARTITION) {
      m_flashapi_p->SectorSelSet(1, b, false);
      m_flashapi_p->SectorSelUpdate();
    } else if (m_part[n].style == STYLE_MAP_SKIP || m_part[n].style == STYLE_MAP) {
      m_bbmap_block = b;
      dbgprintf("Found BBMAP block, setting program flag for block #%d\n", int(b));
      m_flashapi_p->SectorSelSet(1, b, true);
      m_flashapi_p->SectorSelUpdate();
    }
  }
  m_readback.Take(m_flashapi_p, m_dev_blocks, BB_ERROR(EXC_ASSERT, "assert failed: m_BadBlockInfo_p"));
  m_bbmarkmask = BBMARK_MASK;
  m_bbmark_location = m_page_bytes / SECTOR_BYTES * SECTOR_BYTES - BBMARK_FROM_END;
  if (m_dev_word_size == 2)
    m_flashapi_p->Post2EvtLog(
        "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function under "
        "16bit mode.\n");
  const u32 per_page = BBBlockBitmap::BLOCKS_PER_BYTE * m_mainarea_sz_bytes;
  m_BBTablepagesPerBlock = per_page ? (m_dev_blocks + per_page - 1) / per_page : 0;
  const u32 map = MapPartitionGet();
  m_BBTablepages = map == NO_PARTITION ? 0 : m_BBTablepagesPerBlock * m_part[map].length;
  dbgprintf("m_BBTablepagesPerBlock = #%d, m_BBTablepages = #%d\n", int(m_BBTablepagesPerBlock), int(m_BBTablepages));
  EvtLogPrintf("BB Mark Location = #%d, m_bbmarkmask = 0x%X\n",
               int((m_bbmark_location - m_mainarea_sz) / m_dev_word_size), unsigned(BBMARK_MASK));
}

// A block belongs to a partition by its device position: inside [Start, End], and for style 2
// among the top Length blocks, else among the first Length image blocks.
u32 BBMgr_MixedStyleMPF::FindPartition(u32 block) const {
  for (u32 n = 0; n < PARTITIONS; ++n) {
    if (!IsPartitionUsed(n)) continue;
    const Part& p = m_part[n];
    const u32 position = DevicePosition(n, block);
    const u64 image_end = u64(p.datafile_start) + p.length;
    if (u64(block) < p.datafile_start || position < p.start || position > p.end) continue;
    if (p.style == STYLE_MAP_SKIP ? s64(position) > s64(p.end) - s64(p.length) : block < image_end) return n;
  }
  return NO_PARTITION;
}

u32 BBMgr_MixedStyleMPF::MapPartitionGet() const {
  for (u32 n = 0; n < PARTITIONS; ++n)
    if (IsPartitionUsed(n) && (m_part[n].style == STYLE_MAP_SKIP || m_part[n].style == STYLE_MAP)) return n;
  return NO_PARTITION;
}

// The exchange needs block 0 in a partition: otherwise the map block would never be written.
bool BBMgr_MixedStyleMPF::ExchangeActive() const {
  if (m_bbmap_block == NO_BLOCK || FindPartition(0) == NO_PARTITION) return false;
  const u32 op = m_flashapi_p->DevOpGet();
  return op == DEVOP_PROGRAM || op == DEVOP_PROGRAM_ALL;
}

u32 BBMgr_MixedStyleMPF::Exchanged(u32 block) const {
  if (block == 0) return m_bbmap_block;
  return block == m_bbmap_block ? 0 : block;
}

void BBMgr_MixedStyleMPF::BlockNumTranslate(u32 block, u32* phys) {
  if (ExchangeActive()) block = Exchanged(block);
  const u32 n = FindPartition(block);
  // A block of no partition has no place on the devices; the jobs leave it out.
  if (n == NO_PARTITION) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = NO_BLOCK;
    return;
  }
  const Part& p = m_part[n];
  const u32 d = DevicePosition(n, block);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = d;
  switch (p.style) {
    case STYLE_NONE:
    case STYLE_MAP: return;
    case STYLE_SKIP: BlockNumTranslate_Skip(d, phys, p.start); return;
    case STYLE_MAP_SKIP: Skip_Rev(d, phys, p.end); return;
    default: ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
  }
}

void BBMgr_MixedStyleMPF::Skip_Rev(u32 block, u32* phys, u32 end) {
  SkipRule rule;
  rule.start = end;
  rule.direction = SKIP_DOWN;
  rule.check = SKIP_CHECK_ACTIVE;
  SkipTranslate(block, phys, rule);
}

void BBMgr_MixedStyleMPF::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  if (ExchangeActive() && (block == 0 || block == m_bbmap_block) && m_swap_page.Get()) {
    // The other block's image page, read inside the job's window.
    mode = DATA_MODE_IMAGE;
    block = Exchanged(block);
    BBImageReader reader(*this, info, BB_ERROR(EXC_RANGE, "Image page of the exchanged block outside the image"));
    if (!reader.PageRead(block, page, 0, m_swap_page.Get(), m_page_bytes)) return;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = m_swap_page.Get();
  } else {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
  }
  const u32 n = FindPartition(block);
  if (n == NO_PARTITION) {
    PageDataNone(data);
    mode = DATA_MODE_SCHEME;
    return;
  }
  const Part& p = m_part[n];
  const u32 d = DevicePosition(n, block);
  if (p.style == STYLE_NONE || p.style == STYLE_MAP) {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      if (!BadBlocksInRange(s, d, d)) continue;
      data[s] = nullptr;
      mode = DATA_MODE_SCHEME;
    }
  }
  const bool map_page = u64(page) * BBBlockBitmap::BLOCKS_PER_BYTE * m_mainarea_sz_bytes <= m_dev_blocks;
  if ((p.style != STYLE_MAP_SKIP && p.style != STYLE_MAP) || !map_page || !m_maps.BuffersReady()) return;
  mode = DATA_MODE_SCHEME;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!data[s]) continue;
    std::memcpy(m_maps.BufferGet(s), data[s], m_page_bytes);
    MapPageBuild(s, page, d);
    data[s] = m_maps.BufferGet(s);
  }
}

void BBMgr_MixedStyleMPF::MapPageBuild(u32 s, u32 page, u32 position) {
  u8* buffer = m_maps.BufferGet(s);
  BBMgr_SwapEndian(buffer, 0, nullptr, 0);
  const u32 first = page * TP::BlocksPerPage(MAP_LAYOUT, m_page_bytes);
  TP table(MAP_LAYOUT, buffer, m_page_bytes, 8, first);
  table.Build(m_BadBlkTable_p[s], m_BadBlkTable_p[s] ? m_BadBlkCnt[s] : 0,
              position == m_dev_blocks - 1 ? TP::TABLE_MAIN : TP::TABLE_MIRROR, m_dev_blocks);
  BBMgr_SwapEndian(buffer, 0, nullptr, 0);
}

int BBMgr_MixedStyleMPF::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    u32 count[PARTITIONS] = {};
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const u32 b = m_BadBlkTable_p[s][i].block;
      for (u32 n = 0; n < PARTITIONS; ++n) {
        if (!IsPartitionUsed(n) || b < m_part[n].start || b > m_part[n].end) continue;
        ++count[n];
        break;
      }
    }
    for (u32 n = 0; n < PARTITIONS; ++n) {
      if (!IsPartitionUsed(n) || count[n] <= m_part[n].max_bb) continue;
      EvtLogPrintf("There are too many bad blocks(%d) in partition#%d on DUT%d, only #%d BB allowed\n", int(count[n]),
                   int(n), int(s), int(m_part[n].max_bb));
      if (!m_flashapi_p->MisCompare(AlgorithmTypes::BBMARK_STYLE, u8(1u << s), 0, 1)) return 1;
    }
  }
  return 0;
}

int BBMgr_MixedStyleMPF::BBMDisturbBlankCheck() {
  for (u32 n = 0; n < PARTITIONS; ++n)
    if (IsPartitionUsed(n) && (m_part[n].style == STYLE_NONE || m_part[n].style == STYLE_MAP)) return 1;
  return 0;
}

int BBMgr_MixedStyleMPF::BB_QueryStyle() { return MapPartitionGet() == NO_PARTITION ? BBMARK_DEFAULT : BBMARK_TABLE; }

int BBMgr_MixedStyleMPF::BB_InitialHandleBBMark() {
  m_readback.Reset();
  return 1;
}

int BBMgr_MixedStyleMPF::BB_TableQueryPage(int index, int& block, int& page) {
  const u32 n = MapPartitionGet();
  if (index < 0 || u32(index) >= m_BBTablepages || n == NO_PARTITION || !m_BBTablepagesPerBlock) return 0;
  page = int(u32(index) % m_BBTablepagesPerBlock);
  const u32 a = u32(index) / m_BBTablepagesPerBlock;
  const Part& p = m_part[n];
  const u32 position = p.style == STYLE_MAP ? p.start + a : p.end + a - m_BBTablepages / m_BBTablepagesPerBlock + 1;
  // The algorithm translates the block it is given: the image block of that device position.
  block = int(ImageBlock(n, position));
  return 1;
}

int BBMgr_MixedStyleMPF::BB_TableAnalyzeResult(int index, u16** data) {
  if (index < 0 || u32(index) >= m_BBTablepages || !m_maps.BuffersReady() || !m_readback.Ready()) return 0;
  const u32 q = u32(index) % m_BBTablepagesPerBlock;
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) continue;
    u8* buffer = m_maps.BufferGet(s);
    BBTableReadBack::PageInput(*this, buffer, data[s]);
    const TP table(MAP_LAYOUT, buffer, m_page_bytes, 8, q * TP::BlocksPerPage(MAP_LAYOUT, m_page_bytes));
    TP::CHECK_E why = TP::CHECK_PASSED;
    // The bad blocks of the sectors that passed count; the page counts only when all passed.
    if (table.Read(m_dev_blocks, [&](u32 b) { m_readback.BadSet(s, b); }, &why)) {
      const u32 last = m_readback.StateGet(s);
      if (last == BBTableReadBack::NONE || q > last) m_readback.StateSet(s, q);
    } else if (why == TP::CHECK_DESCRIPTOR) {
      dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult signature check error\n");
    } else {
      dbgprintf("BBMgr_MixedStyleMPF::BB_TableAnalyzeResult ECC check error\n");
    }
  }
  return 1;
}

// Every active socket must have read the map pages of a whole block; else the mark scan stands.
int BBMgr_MixedStyleMPF::BB_GetBadBlockInfo(u8* map) {
  if (!map || !m_BBTablepagesPerBlock) return 0;
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) continue;
    const u32 last = m_readback.StateGet(s);
    if (last == BBTableReadBack::NONE || last < m_BBTablepagesPerBlock - 1) return 0;
  }
  return m_readback.MapCopy(map) ? 1 : 0;
}

BBM_REGISTER_SCHEME(BBMgr_MixedStyleMPF::Construct, 156, "Mixed style Multiple Partition",
                    "bbm/partition/BBMgr_MixedStyleMPF.cpp")
