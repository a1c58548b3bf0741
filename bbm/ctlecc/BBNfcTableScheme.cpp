// The NFC bad-block table family's shared mechanism (BBNfcTableScheme.h).
#include "BBNfcTableScheme.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ImxRs.h"
#include "ose.h"

namespace {

const char* const NO_MEMORY = "Malloc is not successful.";
const char* const BBT_ENABLED = "BBT Enabled";
const char* const DEBUG_LEVEL = "Debug Messages in Eventlog";
constexpr u32 SIGNED_LIMIT = 0x80000000u;

// The Reed-Solomon parity of a blank table sector 0 with the main and with the mirror signature,
// as the family stores it before building the page.
constexpr u8 BLANK_PARITY[2][NFC_RS_PARITY_BYTES] = {
    {0xC8, 0x7C, 0xA1, 0xAC, 0xF5, 0xD9, 0x62, 0xB7, 0xEB},
    {0xC8, 0x2B, 0x8B, 0xC6, 0x30, 0x9A, 0xEB, 0x9B, 0x35},
};

}  // namespace

BBNfcTableScheme::BBNfcTableScheme(BBM_CTOR_PARAMS, const Member& member)
    : BBPartitionScheme(BBM_CTOR_ARGS, member.shortage), m_member(member) {}

void BBNfcTableScheme::SayAt(u32 level, const char* format, ...) {
  if (!format) return;
  if (!m_member.console && level > m_DebugLevel) return;
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (m_member.console)
    dbgprintf("%s", text);
  else
    m_flashapi_p->Post2EvtLog(text);
}

// --- Initialize.

bool BBNfcTableScheme::TableSettingsRead() {
  if (m_member.bbt_setting) {
    // Absent: the tables are built. The value chooses the partitions each strategy takes: only 0
    // and 1 mean anything.
    m_BBTEnabled = SFValueGetOptional(BBT_ENABLED, 0);
    if (m_BBTEnabled > 1) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Invalid setting for \"BBT Enabled\": 0 or 1");
      return false;
    }
  }
  if (m_member.debug_setting) {
    m_DebugLevel = SFValueGetOptional(DEBUG_LEVEL, 1);
    if (m_DebugLevel == 0 && !m_member.debug_zero_kept) m_DebugLevel = 1;
  }
  if (m_member.banner)
    EvtLogPrintf(m_member.banner, m_member.banner_date ? m_member.banner_date : __DATE__,
                 m_member.banner_time ? m_member.banner_time : __TIME__, int(m_BBTEnabled), int(m_DebugLevel));
  return true;
}

void BBNfcTableScheme::Initialize() {
  if (!TableSettingsRead()) return;
  BadBlockMgr::Initialize();
  m_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  m_readback.Take(m_flashapi_p, m_dev_blocks, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  if (!m_readback.Ready()) return;
  if (!PartitionsRead(*m_member.form)) return;
  m_NumPartitions = m_parts.UsedNumGet();
  // The last partition in use is the table area (or, without tables, the last placed one).
  if (m_NumPartitions == 0) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "No partition in use: the partition table is empty.");
    return;
  }
  Selection();
  MapsTake(NO_MEMORY);
  if (m_map.Ready()) m_map.IdentityFill();
  MarkListBuild();
}

void BBNfcTableScheme::Selection() {
  SelectionRangeSet(0, m_dev_blocks, false, false);
  // Every partition but the table area programs its first Length blocks.
  const u32 placed = m_NumPartitions + m_BBTEnabled - 1;
  for (u32 k = 0; k < placed; ++k) {
    const Partition& p = m_parts[k];
    if (p.start != PartitionSettings::UNUSED) SelectionRangeSet(p.start, u64(p.start) + p.length, true, false);
  }
  if (m_BBTEnabled == 0) TableSelect(m_parts[m_NumPartitions - 1]);
  m_flashapi_p->SectorSelUpdate();
}

// --- Interface.

void BBNfcTableScheme::BlockNumTranslate(u32 block, u32* phys) {
  if (block > m_dev_blocks - 1) {
    ExcErrorMsg(EXC_DEVICE_STATE, __LINE__, LM_SRC_FILE, "Wrong Block # Passed In");
    return;
  }
  m_map.PhysGet(block, phys);
}

int BBNfcTableScheme::GetPreProgBlock(u32 index, u32* phys) {
  const u32 block = m_dev_blocks - 1;
  BlockNumTranslate(block, phys);
  SayAt(0, m_member.preprog, int(block));
  return int(block);
}

// --- Mapping.

int BBNfcTableScheme::BadBlocksReadNotify() {
  const int base = BBMgr_Qualcomm::BadBlocksReadNotify();
  if (base) return base;
  const int result = MapBlocks() ? 0 : 1;
  if (m_member.print_tables) TablesPrint();
  return result;
}

bool BBNfcTableScheme::MapBlocks() {
  bool go = true;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_map.IdentityFill(s);
    for (u32 i = 0; i < m_NumPartitions; ++i) {
      const Partition& p = m_parts[i];
      if (p.start == PartitionSettings::UNUSED) continue;
      m_PartBadCnt[s][i] = BadBlocksInRange(s, p.start, p.end);
      bool failed = false;
      if (!ShortageCheck(s, i, p, m_PartBadCnt[s][i], failed)) go = false;
      if (i + 1 < m_NumPartitions + m_BBTEnabled) {
        if (!PartitionMapSkip(s, i, p)) return false;
      } else {
        if (p.end >= m_dev_blocks) {
          ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, m_member.assert_end);
          return false;
        }
        if (!TablePlace(s, i, p, failed)) go = false;
      }
    }
  }
  return go;
}

bool BBNfcTableScheme::PartitionMapSkip(u32 s, u32 i, const Partition& p) {
  if (p.end >= m_dev_blocks) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, m_member.assert_end);
    return false;
  }
  if (p.start >= SIGNED_LIMIT) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: logBlock>=0");
    return false;
  }
  // Logical Start .. End take the partition's good blocks in order (a socket short of them runs
  // past End; it was failed by the reserve check).
  SkipRule rule;
  rule.start = p.start;
  EntriesSkipSet(s, p.start, p.end - p.start + 1, p.start, rule);
  return true;
}

bool BBNfcTableScheme::TableAreaFail(u32 s, u32 i, const char* text) {
  // The operator's failure line goes to the event log whatever the member's console.
  EvtLogPrintf(text, int(m_PartBadCnt[s][i]), int(i), int(SocketNumChange(s + 1)));
  return m_flashapi_p->MisCompare(AlgorithmTypes::READ, u8(1u << s), m_PartBadCnt[s][i], 0x4444);
}

bool BBNfcTableScheme::TableShort(u32 s, u32 i) { return ShortageReport(s, i); }

void BBNfcTableScheme::TablesPrint() {
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = MAX_SOCKET_NUM; s-- > 0;) {
    if (!(active & (1u << s))) continue;
    for (u32 i = 0; i < m_NumPartitions; ++i) {
      if (i == 0) m_flashapi_p->Post2EvtLog("Skt P StartB EndB Size BB");
      const Partition& p = m_parts[i];
      if (p.start == PartitionSettings::UNUSED) continue;
      EvtLogPrintf("%3X %1X %4d %4d %4d %4d", unsigned(4 - s), unsigned(i), int(p.start), int(p.end), int(p.length),
                   int(m_PartBadCnt[s][i]));
    }
  }
  for (u32 s = MAX_SOCKET_NUM; s-- > 0;) {
    for (u32 k = 0; k < m_BadBlkCnt[s]; ++k) {
      const u32 b = m_BadBlkTable_p[s][k].block;
      const u32 to = m_map.EntryGet(s, b);
      if (to == b && !m_member.mapped_single_form)
        EvtLogPrintf("SKT:%d, Blocks mapped %d --> Not used", int(4 - s), int(b));
      else
        EvtLogPrintf("SKT:%d, Blocks mapped %d --> %d", int(4 - s), int(b), int(to));
    }
  }
}

// --- Table pages.

bool BBNfcTableScheme::SelfCheck(BBTablePage::TABLE_E table, u32 block) {
  u8 sector[SECTOR_BYTES];
  std::memset(sector, 0xFF, sizeof sector);
  BBTablePage::DescriptorGet(table, sector + SECTOR_DATA);
  std::memset(sector + SECTOR_DATA + 7, 0xFF, SECTOR_BYTES - SECTOR_DATA - 7);
  u8 parity[NFC_RS_PARITY_BYTES];
  ComputeNFC_ECC(sector, parity);
  SayAt(1, "ecc-SanityChk blk:%d  %X %X %X %X %X %X %X %X %X", int(block), parity[0], parity[1], parity[2], parity[3],
        parity[4], parity[5], parity[6], parity[7], parity[8]);
  for (u32 j = 0; j < NFC_RS_PARITY_BYTES; ++j) {
    if (parity[j] == BLANK_PARITY[table][j]) continue;
    EvtLogPrintf("BB-TABLE ECC Calculation Error! %X %X %X ", unsigned(j), BLANK_PARITY[table][j], parity[j]);
    ExcErrorMsg(EXC_DEVICE_STATE, __LINE__, LM_SRC_FILE, "Bbt0 Signature has wrong ECC value.");
    return false;
  }
  return true;
}

u32 BBNfcTableScheme::TableByteAt(u32 block) {
  const u32 t = block / BBBlockBitmap::BLOCKS_PER_BYTE;
  return t + t / SECTOR_DATA * (SECTOR_BYTES - SECTOR_DATA);
}

void BBNfcTableScheme::TablePageBuild(u32 s, u32 block, u8* page) {
  const BBTablePage::TABLE_E table = block == m_dev_blocks - 1 ? BBTablePage::TABLE_MAIN : BBTablePage::TABLE_MIRROR;
  BBTablePage tp(*m_member.layout, page, m_page_sz_bytes, m_data_width);
  tp.Start();
  // Sector 0's spare starts as stored for a blank table; a code that fills fewer bytes than the
  // nine of the slot leaves the rest of it so.
  if (m_page_sz_bytes >= SECTOR_BYTES) std::memcpy(page + SECTOR_DATA + 7, BLANK_PARITY[table], NFC_RS_PARITY_BYTES);
  for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
    const u32 b = m_BadBlkTable_p[s][i].block;
    if (!tp.Clear(b)) continue;
    const u32 at = TableByteAt(b);
    SayAt(m_member.adding.level, m_member.adding.text, unsigned(4 - s), unsigned(m_dev_blocks - block), int(b),
          unsigned(at), at < m_page_sz_bytes ? page[at] : 0xFF, unsigned(b % 4));
  }
  tp.Finish(table, m_dev_blocks);
  for (u32 n = 0; n < m_member.code_note_count; ++n) {
    const CodeNote& note = m_member.code_notes[n];
    const u8* p = page + note.sector * SECTOR_BYTES + SECTOR_DATA + 7;
    if (note.with_block)
      SayAt(note.level, note.text, int(block), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
    else
      SayAt(note.level, note.text, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  }
  if (m_member.x16_option_swap && m_dev_word_size == 2 && !m_flashapi_p->OptionGet(8)) BytePairsSwap(page, m_page_sz_bytes);
}

void BBNfcTableScheme::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BadBlockMgr::PageDataGet(block, page, mode, data, info);
  mode = DATA_MODE_IMAGE;
  if (block + TABLE_BLOCKS < m_dev_blocks || m_BBTEnabled != 0 || !m_pages.BuffersReady()) return;
  if (page != 0) {
    if (!m_member.blank_upper_pages) return;
    m_pages.BuffersFill(0xFF);
    m_pages.BuffersGet(data);
    return;
  }
  SayAt(m_member.page_begin.level, m_member.page_begin.text, int(block), int(page), int(m_page_sz_bytes), unsigned(m_BBTEnabled));
  mode = DATA_MODE_SCHEME;
  m_pages.BuffersFill(0xFF);
  const BBTablePage::TABLE_E table = block == m_dev_blocks - 1 ? BBTablePage::TABLE_MAIN : BBTablePage::TABLE_MIRROR;
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s))) {
      if (m_member.inactive_blank) data[s] = m_pages.BufferGet(s);
      continue;
    }
    if (m_member.rs_self_check && !SelfCheck(table, block)) return;
    TablePageBuild(s, block, m_pages.BufferGet(s));
    data[s] = m_pages.BufferGet(s);
  }
  const u8* first = data[0];
  SayAt(m_member.added.level, m_member.added.text, int(block), int(page), unsigned(first[512]), unsigned(first[513]));
  // A socket without a block for the table (its placement failed) gets nothing.
  PageDataUnmappedDrop(block, mode, data);
}

// --- Read-back.

int BBNfcTableScheme::BB_InitialHandleBBMark() {
  // No table of earlier devices counts for these.
  m_TableFoundIndex = NO_TABLE;
  m_readback.Reset();
  if (m_map.Ready()) m_map.IdentityFill();
  return 1;
}

int BBNfcTableScheme::BB_TableQueryPage(int index, int& block, int& page) {
  if (index < 0 || u32(index) >= TABLE_READ_PAGES) return 0;
  block = int(m_dev_blocks - TABLE_READ_PAGES + u32(index));
  page = 0;
  return 1;
}

int BBNfcTableScheme::BB_TableAnalyzeResult(int index, u16** data) {
  const u32 block = m_dev_blocks - TABLE_READ_PAGES + u32(index);
  if (index == 0) SayAt(m_member.search.level, m_member.search.text, index, unsigned(block), unsigned(m_page_size));
  if (index >= 0 && index < 10) SayAt(3, m_member.search.text, index, unsigned(block), unsigned(m_page_size));
  if (index < 0 || u32(index) >= TABLE_READ_PAGES || !data || !m_pages.BuffersReady() || !m_readback.Ready()) return 0;
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || !data[s]) continue;
    u8* page = m_pages.BufferGet(s);
    BBTableReadBack::PageInput(*this, page, data[s]);
    SayAt(m_member.hello.level, m_member.hello.text, int(s), unsigned(block), index, unsigned(m_page_size), unsigned(active),
          unsigned(s), unsigned(page[512]), unsigned(page[513]));
    const BBTablePage tp(*m_member.layout, page, m_page_sz_bytes);
    if (!tp.SegmentCheck(0, m_dev_blocks)) continue;
    SayAt(m_member.found.level, m_member.found.text, int(4 - s), int(block), index);
    tp.Read(m_dev_blocks, [&](u32 b) {
      // Only a pair of 00 is a bad block.
      if ((page[TableByteAt(b)] >> (2 * (b % BBBlockBitmap::BLOCKS_PER_BYTE))) & BBBlockBitmap::PAIR_GOOD) return;
      if (b != block) {
        m_readback.BadSet(s, b);
        return;
      }
      OwnBlockFound(s, block, index, TableByteAt(b) - b / BBBlockBitmap::BLOCKS_PER_BYTE);
    });
    m_readback.StateSet(s, block);
    m_TableFoundIndex = index;
  }
  return 1;
}

int BBNfcTableScheme::BB_GetBadBlockInfo(u8* map) {
  if (!map || m_TableFoundIndex == NO_TABLE || !m_readback.Ready()) return 0;
  const u16 active = ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || m_readback.StateGet(s) != BBTableReadBack::NONE) continue;
    EvtLogPrintf("Fresh and Reprogram devices are mixed %x", unsigned(m_TableFoundIndex));
    m_flashapi_p->MisCompare(AlgorithmTypes::READ, u8(1u << s), 0x4242, 1);
  }
  return m_readback.MapCopy(map) ? 1 : 0;
}
