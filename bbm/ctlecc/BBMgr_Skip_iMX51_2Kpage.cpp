#include "BBMgr_Skip_iMX51_2Kpage.h"

#include <cstring>

#include "BBBlockBitmap.h"
#include "ImxBch51.h"
#include "ose.h"

namespace {

using PS = PartitionSettings;

// Start, End and Length in main-area bytes; an End past the device is refused as it is read; at
// most 16 partitions.
const PS::Check SMP_READ_CHECKS[] = {{PS::CHECK_END_PAST_DEVICE, PS::SCOPE_END_GIVEN}};
const PS::Form SMP_BYTES_FORM = {"SMP Partition ", 1,  16, PS::QMP_FIELDS, SMP_READ_CHECKS, {}, PS::UNIT_BYTES,
                                 PS::COUNT_KEY,    "SMP Partition Number"};

const u8 SIGNATURES[2][8] = {{'1', 't', 'b', 'B', 0x01, 0xFF, 0xFF, 0xFF}, {'B', 'b', 't', '0', 0x01, 0xFF, 0xFF, 0xFF}};
const char* const NO_MEMORY = "No Enough memory allocated\n";
const u8 PAIR_MASK[4] = {252, 243, 207, 63};

}  // namespace

BBMgr_Skip_iMX51_2Kpage::BBMgr_Skip_iMX51_2Kpage(BBM_CTOR_PARAMS)
    : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT),
      m_main_bytes(m_dev_word_size * m_page_size),
      m_spare_bytes(m_dev_word_size * m_spare_sz),
      m_raw_page_bytes(m_main_bytes + m_spare_bytes),
      m_raw_block_bytes(m_pages_per_blk * m_raw_page_bytes) {
  m_bbmark_offset = SFValueGetOptional("Bad Block Marker Offset", 0);
}

BBMgr_Skip_iMX51_2Kpage::~BBMgr_Skip_iMX51_2Kpage() { dbgprintf("BBMgr_Skip_iMX51_2Kpage: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_iMX51_2Kpage)

void BBMgr_Skip_iMX51_2Kpage::ParseBlockNum(u32 block, u32* index, u8* mask) {
  *index = block / 4;
  *mask = PAIR_MASK[block % 4];
}

void BBMgr_Skip_iMX51_2Kpage::ECC_Skip_iMX51_8BYTE(const u8* data, u8* ecc) { ::ECC_Skip_iMX51_8BYTE(data, ecc); }

void BBMgr_Skip_iMX51_2Kpage::Initialize() {
  BadBlockMgr::Initialize();
  if (!PartitionsRead(SMP_BYTES_FORM)) return;
  if (m_main_bytes != PAGE_MAIN_BYTES) {
    dbgprintf("BBM Skip_iMX51_2Kpage only support device with 2048 bytes page size.\n");
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  MapsTake(NO_MEMORY);
  Selection();
  // Two pages a socket.
  const u32 table_bytes = 2 * MAX_SOCKET_NUM * m_raw_page_bytes;
  m_table_p.Take(m_flashapi_p, table_bytes > TABLE_AREA_BYTES ? table_bytes : TABLE_AREA_BYTES, BB_ERROR(EXC_CONFIG, NO_MEMORY));
  TablesBlank();
  m_page_buf_p.BuffersTake(m_flashapi_p, m_raw_page_bytes, BB_ERROR(EXC_CONFIG, NO_MEMORY));
}

void BBMgr_Skip_iMX51_2Kpage::Selection() {
  // Each partition programs its image part and leaves the rest; after the last partition only the
  // two table blocks are programmed. Signed, as the partition ends may be 0xFFFFFFFF.
  s64 tail = 0;
  for (u32 n = 0; n < m_parts.Count(); ++n) {
    const Partition& p = m_parts[n];
    const s64 image_end = s64(p.start) + p.length;
    const s64 end = s64(s32(p.end));
    SelectionRangeSet(p.start, u64(image_end), true, false);
    if (end + 1 > image_end) SelectionRangeSet(u64(image_end), u64(end + 1), false, false);
    tail = end + 1 > image_end ? end + 1 : image_end;
  }
  for (s64 b = tail; b < s64(m_dev_blocks); ++b)
    m_flashapi_p->SectorSelSet(1, u32(b), b + TABLE_BLOCKS >= s64(m_dev_blocks));
  m_flashapi_p->SectorSelUpdate();
}

void BBMgr_Skip_iMX51_2Kpage::TablesBlank() {
  if (!m_table_p.Get()) return;
  m_table_p.Fill(0xFF);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    for (u32 j = 0; j < TABLE_BLOCKS; ++j) {
      u8* page = TablePageGet(s, j);
      std::memcpy(page + SIGNATURE_AT, SIGNATURES[j], sizeof SIGNATURES[j]);
      ECC_Skip_iMX51_8BYTE(page, page + ECC_AT);
    }
}

bool BBMgr_Skip_iMX51_2Kpage::MapBlocks() {
  bool go = true;
  // Every power-up starts from blank tables: earlier devices' bad blocks stay out.
  TablesBlank();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_map.UnmappedFill(s);
    BlockMapSkipSet(m_map, s, 0, m_dev_blocks - m_blk_bad_max, 0, SkipRule());
    // The table pages sit in the last two blocks of the device.
    for (u32 j = 0; j < TABLE_BLOCKS; ++j) m_map.EntrySet(s, m_dev_blocks - TABLE_BLOCKS + j, m_dev_blocks - TABLE_BLOCKS + j);
    if (!m_table_p.Get()) continue;
    for (u32 j = 0; j < TABLE_BLOCKS; ++j) {
      u8* page = TablePageGet(s, j);
      // Blocks from 2,048 on have no place in the 512 body bytes: they keep their factory marks.
      BBBlockBitmap body(page, BODY_BYTES);
      for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) body.BadSet(m_BadBlkTable_p[s][i].block);
      ECC_Skip_iMX51_8BYTE(page, page + ECC_AT);
    }
    if (!TableBlocksCheck(s)) go = false;
  }
  return go;
}

bool BBMgr_Skip_iMX51_2Kpage::TableBlocksCheck(u32 s) {
  const u32 first_table = m_dev_blocks - TABLE_BLOCKS;
  const int dut = int(SocketNumChange(s + 1));
  if (BadBlocksInRange(s, first_table, m_dev_blocks - 1)) {
    EvtLogPrintf("BB-Table block is bad on DUT%d", dut);
    return SocketFail(s);
  }
  // The highest logical block programmed below the tables must have a block below them.
  for (u32 b = first_table; b-- > 0;) {
    if (!m_flashapi_p->SectorSelGet(1, b)) continue;
    const u32 phys = m_map.EntryGet(s, b);
    if (phys != BBBlockMap::UNMAPPED && phys < first_table) return true;
    EvtLogPrintf("Image blocks do not fit below the BB-Table blocks on DUT%d", dut);
    return SocketFail(s);
  }
  return true;
}

void BBMgr_Skip_iMX51_2Kpage::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  BBPartitionScheme::PageDataGet(block, page, mode, data, info);
  if (page != 0 || block + TABLE_BLOCKS < m_dev_blocks || !m_table_p.Get()) return;
  mode = DATA_MODE_SCHEME;
  const u32 j = block - (m_dev_blocks - TABLE_BLOCKS);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = TablePageGet(s, j);
}

BBM_REGISTER_SCHEME(BBMgr_Skip_iMX51_2Kpage::Construct, 197, "Skip_iMX51_2Kpage", "bbm/ctlecc/BBMgr_Skip_iMX51_2Kpage.cpp")
