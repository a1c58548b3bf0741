/*
 * Maps blocks in good pairs per socket and writes the result into the image's table pages.
 * Initialize reads and checks the settings, and BadBlocksReadNotify then builds the maps and the
 * pair counts from the bad block lists. PageDataGet depends on both: it copies a table page for
 * each socket, TablePagePatch fills in the fields, and SectorCodeUpdate renews the code of the
 * sectors touched. Other pages go through the base class unchanged.
 */
#include "BBMgr_Skip_Partition_Table.h"

#include <cstdio>
#include <cstring>

#include "BBPartitionScheme.h"
#include "BchCodec.h"
#include "BchRemainder.h"
#include "ose.h"

namespace {

const char* const TABLE_START = "SPWT:Table Partition Start Block";
const char* const TABLE_LENGTH = "SPWT:Table Partition Block Number";
const char* const DATA_START = "SPWT:Data Partition Start Block";
const char* const FREE_BLOCKS = "SPWT:Free Block Numer";

// Even pages list the pairs of blocks 64 .. 111 whatever the table start.
constexpr u32 PAIR_LIST_FIRST = 64;
constexpr u32 PAIR_LIST_ENTRIES = 24;
constexpr u32 DATA_PAIRS = 8;            // per page pair
// Eight pairs fill 16 blocks, so consecutive page pairs list adjoining runs of blocks without gap
// or overlap.
constexpr u32 DATA_PAIR_STRIDE = 16;     // blocks of data pairs per page pair
constexpr u32 ODD_LIST_OFFSET = 16;
constexpr u32 EVEN_PAIR_LIST_OFFSET = 12;
// The offsets of the even page's fields decide EVEN_SECTORS: 1208 / 512 gives sector 2, 1804 gives
// 3, and 3284 and 3288 give 6. A field moved to another sector needs that list changed too, or its
// sector keeps a stale code.
constexpr u32 EVEN_DATA_OFFSET = 1208;
constexpr u32 PARTNER_OFFSET = 1804;
constexpr u32 GOOD_BLOCKS_OFFSET = 3284;
constexpr u32 BAD_PAIRS_OFFSET = 3288;
constexpr u32 FREE_COUNT_OFFSET = 2256;
constexpr u32 FREE_LIST_OFFSET = 2260;
constexpr u32 FREE_LIST_TABLE_PAIR = 3;  // blocks S + 6 and S + 7
// The sectors whose bytes the even page's fields change.
constexpr u32 EVEN_SECTORS[] = {0, 2, 3, 6};

}  // namespace

BBMgr_Skip_Partition_Table::~BBMgr_Skip_Partition_Table() { dbgprintf("BBMgr_Skip_Partition_Table: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_Partition_Table)

u32 BBMgr_Skip_Partition_Table::NumBlocksProgGet() {
  // The image may not run into the free area: 4096 blocks with 208 free leave 3888. The comparison
  // keeps the unsigned subtraction from wrapping when the setting exceeds the device.
  const u32 fit = m_free_blocks < m_dev_blocks ? m_dev_blocks - m_free_blocks : 0;
  return m_img_blocks < fit ? m_img_blocks : fit;
}

bool BBMgr_Skip_Partition_Table::SettingRangeBad(const char* setting, u64 first, u64 count) {
  // The sum is 64-bit, so large settings cannot wrap past the test. A range may end exactly at the
  // device's end: 4088 + 8 passes on 4096 blocks.
  if (first + count <= m_dev_blocks) return false;
  char msg[SETTING_NAME_CHARS + 96];
  std::snprintf(msg, sizeof msg, "Invalid setting for \"%s\": blocks 0x%llX to 0x%llX lie beyond the device", setting,
                static_cast<unsigned long long>(first), static_cast<unsigned long long>(first + count - 1));
  ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, msg);
  return true;
}

void BBMgr_Skip_Partition_Table::Initialize() {
  m_pages.BuffersTake(m_flashapi_p, m_page_sz_bytes, BB_ERROR(EXC_CONFIG, "Not enough memory for the table pages"));
  m_map.Allocate(m_flashapi_p, m_dev_blocks, m_dev_blocks, BB_ERROR(EXC_CONFIG, BBPartition::MAPS_FAIL));
  if (!m_pages.BuffersReady() || !m_map.Ready()) return;

  m_dwDevPartitionSt[0] = 0;
  m_dwDevPartitionLen[0] = 0;
  m_dwDevPartitionSt[1] = SFValueGetOptional(TABLE_START, TABLE_START_DEFAULT);
  m_dwDevPartitionLen[1] = SFValueGetOptional(TABLE_LENGTH, TABLE_LENGTH_DEFAULT);
  m_data_part_start = SFValueGetOptional(DATA_START, DATA_START_DEFAULT);
  m_free_blocks = SFValueGetOptional(FREE_BLOCKS, FREE_BLOCKS_DEFAULT);
  for (u32 i = 0; i < PARTITIONS; ++i)
    EvtLogPrintf("Partition %d nStart Block = 0x%x, Length = 0x%x, Free Block Num = 0x%X, Data Start block = 0x%X\n",
                 int(i), m_dwDevPartitionSt[i], m_dwDevPartitionLen[i], m_free_blocks, m_data_part_start);

  // Every block the tables name must be a block of the device (and of the maps).
  const u32 start = m_dwDevPartitionSt[1];
  const u64 table_end = u64(start) + m_dwDevPartitionLen[1];
  // The highest block the table pages can look up follows from this: with 64 pages per block, 4
  // table pairs of 32 page pairs at 16 blocks each make 2048 blocks. The check below keeps those
  // map lookups in range.
  const u64 data_blocks = u64(DATA_PAIR_STRIDE) * m_pages_per_blk * 2;  // four table pairs of page pairs
  if (SettingRangeBad(TABLE_START, start, TABLE_BLOCKS)) return;
  if (SettingRangeBad(TABLE_LENGTH, start, m_dwDevPartitionLen[1])) return;
  if (SettingRangeBad(DATA_START, m_data_part_start, data_blocks)) return;
  // The table partition ends before the free area.
  if (SettingRangeBad(FREE_BLOCKS, table_end, m_free_blocks)) return;
  if (m_dev_blocks < PAIR_LIST_FIRST + 2 * PAIR_LIST_ENTRIES) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "The table pages list blocks 64 to 111: the device is too small");
    return;
  }

  // The upper bound is exclusive, so the table start itself stays as selected.
  SectorSelRangeSet(1, m_dwDevPartitionSt[0] + m_dwDevPartitionLen[0], start, false);
  m_flashapi_p->SectorSelUpdate();
  BadBlockMgr::Initialize();
}

u32 BBMgr_Skip_Partition_Table::PairMap(u32 s, u32 k, u32 j) {
  // A j at the device's end means that an earlier call ran out of pairs; all later entries then
  // become unmapped too.
  const u32 phys = j < m_dev_blocks ? PairSkipGet(s, j) : NO_BLOCK;
  const bool inside = phys < m_dev_blocks;
  m_map.EntrySet(s, k, inside ? phys : NO_BLOCK);
  // With an odd number of map entries the last k has no partner entry.
  if (k + 1 < m_map.EntriesGet()) m_map.EntrySet(s, k + 1, inside ? phys + 1 : NO_BLOCK);
  // If block 67 is bad, k = 66 with j = 66 gets 68 and 69, and the walk resumes at 70.
  return inside ? phys + 2 : m_dev_blocks;
}

bool BBMgr_Skip_Partition_Table::MapBlocks() {
  bool go = true;
  const u32 free_start = m_dev_blocks - m_free_blocks;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_free_pairs[s] = 0;
    m_map.UnmappedFill(s);
    u32 k = 0;
    u32 j = 0;
    for (u32 i = 0; i < PARTITIONS; ++i) {
      const u32 end = i == 0 ? m_dwDevPartitionSt[1] : free_start;
      // Partition 1 may take its replacement pairs from the free area, so its physical bound is
      // the device's end, although its logical blocks stop at free_start.
      const u32 bound = i == 0 ? m_dwDevPartitionSt[1] : m_dev_blocks;
      for (k = j = m_dwDevPartitionSt[i]; k < end; k += 2) j = PairMap(s, k, j);
      // Partition 0 is mapped but has length 0, so it is not checked for shortage; the skip also
      // keeps the subtraction below from wrapping.
      if (m_dwDevPartitionLen[i] == 0) continue;
      // The partition's last block, and in the table partition the last block the image can
      // reach (the free area's start), must have found a pair.
      u32 last = m_dwDevPartitionSt[i] + m_dwDevPartitionLen[i] - 1;
      // With table blocks 64 to 3839 and an image reaching 3888 blocks, the block checked becomes
      // 3887.
      if (i == 1 && NumBlocksProgGet() > last + 1) last = NumBlocksProgGet() - 1;
      const u32 entry = m_map.EntryGet(s, last);
      if (entry < bound) continue;
      dbgprintf("endBlock = %d, m_dev_blocks = %d, map = %d\n", int(bound), int(m_dev_blocks), int(entry));
      dbgprintf("m_dwDevPartitionSt[i] + m_dwDevPartitionLen[i] = %d\n",
                int(m_dwDevPartitionSt[i] + m_dwDevPartitionLen[i]));
      EvtLogPrintf(BBPartition::SHORTAGE_DUT, int(i), int(SocketNumChange(s + 1)));
      // A failed socket does not stop the loop; the result turns false only when SocketFail
      // reports that the job cannot go on.
      if (!SocketFail(s)) go = false;
    }
    // The free area: the walk goes on while the table partition fits.
    const u32 table_last = m_dwDevPartitionSt[1] + m_dwDevPartitionLen[1] - 1;
    if (m_map.EntryGet(s, table_last) >= m_dev_blocks) continue;
    // k and j carry on from partition 1's walk, so pairs already used as replacements are not
    // listed as free. On 4096 blocks with 208 free and a table start of 64, 104 pairs less 3 bad
    // ones leave 101.
    for (; k < m_dev_blocks; k += 2) {
      j = PairMap(s, k, j);
      if (m_map.EntryGet(s, k) == BBBlockMap::UNMAPPED) break;
      ++m_free_pairs[s];
    }
  }
  return go;
}

int BBMgr_Skip_Partition_Table::BadBlocksReadNotify() {
  // The base class goes first, and a nonzero result ends the call before any map is built.
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  const bool go = MapBlocks();
  const u32 start = m_dwDevPartitionSt[1];
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // A pair counts once, also when both its blocks are listed (the list is ascending).
    u32 pairs = 0;
    const BadBlkTable* list = m_BadBlkTable_p[s];
    for (u32 i = 0; i < m_BadBlkCnt[s]; ++i) {
      const u32 b = list[i].block;
      if (b < start) continue;
      // Bad blocks 70, 71 and 75 make two pairs: 70 and 71 count together, 75 alone costs its good
      // partner. That gives 4 bad pair blocks.
      if (b % 2 == 0 && i + 1 < m_BadBlkCnt[s] && list[i + 1].block == b + 1) ++i;
      ++pairs;
    }
    m_bad_pair_blocks[s] = 2 * pairs;
    const u32 blocks = m_dev_blocks - start;
    m_good_blocks[s] = blocks > m_bad_pair_blocks[s] ? blocks - m_bad_pair_blocks[s] : 0;
  }
  return go ? 0 : 1;
}

void BBMgr_Skip_Partition_Table::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  const u32 start = m_dwDevPartitionSt[1];
  // The first comparison guards the unsigned subtraction for blocks below the table start.
  bool table = block >= start && block - start < TABLE_BLOCKS;
  // The last table pair is patched up to the free-list page pair.
  if (table && (block - start) / 2 == FREE_LIST_TABLE_PAIR && s64(page / 2) > FreeListPairGet()) table = false;
  if (!table) {
    BadBlockMgr::PageDataGet(block, page, mode, data, info);
    return;
  }
  // The fields differ per socket, so each one patches its own copy rather than shared image data.
  PageDataGetCopy(block, page, mode, data, info, m_pages);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) TablePagePatch(s, block, page, data[s]);
}

void BBMgr_Skip_Partition_Table::TablePagePatch(u32 s, u32 block, u32 page, u8* buf) {
  const u32 pair = (block - m_dwDevPartitionSt[1]) / 2;
  const u32 f = page / 2;
  // With D = 112 and 128 pages per block, table pair 1 and page pair 2 start at 112 + 16 * (2 +
  // 64) = 1168.
  const u32 first = m_data_part_start + DATA_PAIR_STRIDE * (f + m_pages_per_blk / 2 * pair);
  const auto data_pair = [&](u32 m) { return m_map.EntryGet(s, first + 2 * m); };
  if (page % 2) {
    for (u32 m = 0; m < DATA_PAIRS; ++m) FieldPut(buf, ODD_LIST_OFFSET + FIELD_BYTES * m, data_pair(m));
    SectorCodeUpdate(buf, 0);
    return;
  }
  for (u32 q = 0; q < PAIR_LIST_ENTRIES; ++q)
    FieldPut(buf, EVEN_PAIR_LIST_OFFSET + FIELD_BYTES * q, m_map.EntryGet(s, PAIR_LIST_FIRST + 2 * q));
  for (u32 m = 0; m < DATA_PAIRS; ++m) FieldPut(buf, EVEN_DATA_OFFSET + FIELD_BYTES * m, data_pair(m));
  // Both blocks of a pair must hold the same page, so block 67 also records the entry of block 66.
  FieldPut(buf, PARTNER_OFFSET, m_map.EntryGet(s, block & ~1u));
  FieldPut(buf, GOOD_BLOCKS_OFFSET, m_good_blocks[s]);
  FieldPut(buf, BAD_PAIRS_OFFSET, m_bad_pair_blocks[s]);
  // The signed comparison matters: with 256 pages per block the free-list pair is 235 - 384 =
  // -149, which no page pair may match.
  const bool free_list = pair == FREE_LIST_TABLE_PAIR && s64(f) == FreeListPairGet();
  if (!free_list) {
    // Codes are computed only after the last field is written, since they cover the fields.
    for (u32 k : EVEN_SECTORS) SectorCodeUpdate(buf, k);
    return;
  }
  FieldPut(buf, FREE_COUNT_OFFSET, m_free_pairs[s]);
  for (u32 j = 0; j < m_free_pairs[s]; ++j)
    FieldPut(buf, FREE_LIST_OFFSET + FIELD_BYTES * j, m_map.EntryGet(s, m_dev_blocks - m_free_blocks + 2 * j));
  // The free list varies in length and can cross sectors, so all sectors are coded again,
  // including those the earlier fields changed.
  for (u32 k = 0; k < m_mainarea_sz_bytes / SECTOR_BYTES; ++k) SectorCodeUpdate(buf, k);
}

void BBMgr_Skip_Partition_Table::FieldPut(u8* buf, u32 offset, u32 value) const {
  if (u64(offset) + FIELD_BYTES <= m_mainarea_sz_bytes) UpdateInfo(buf + offset, value);
}

void BBMgr_Skip_Partition_Table::UpdateInfo(u8* field, u32 value) {
  field[0] = u8(value);
  field[1] = u8(value >> 8);
  field[2] = 0;
  field[3] = 0;
}

void BBMgr_Skip_Partition_Table::SectorCodeUpdate(u8* buf, u32 sector) {
  // On a 4096-byte main area sector 2 has its slot at 4128, and its code at 4131 to 4143.
  const u64 spare = u64(m_mainarea_sz_bytes) + u64(SPARE_SLOT_BYTES) * sector;
  // A sector that the page lacks is skipped, which lets the caller pass the same sector list for
  // smaller pages.
  if (u64(SECTOR_BYTES) * (sector + 1) > m_mainarea_sz_bytes || spare + SPARE_SLOT_BYTES > m_page_sz_bytes) return;
  u8 input[ECC_INPUT_BYTES];
  std::memcpy(input, buf + SECTOR_BYTES * sector, SECTOR_BYTES);
  std::memcpy(input + SECTOR_BYTES, buf + spare, ECC_COVERED_SPARE);
  Ecc_13B_BCH(input, buf + spare + ECC_COVERED_SPARE, int(ECC_INPUT_BYTES));
}

void BBMgr_Skip_Partition_Table::Ecc_13B_BCH(const u8* data, u8* parity, int len) {
  // The length limit protects the stack buffer below, and the even sector length keeps the
  // pairwise exchange from reaching into the spare bytes.
  if (!data || !parity || len < int(ECC_COVERED_SPARE) || len > int(ECC_INPUT_BYTES) ||
      (len - int(ECC_COVERED_SPARE)) % 2) {
    ExcErrorMsg(EXC_ARG_RANGE, __LINE__, LM_SRC_FILE, "Ecc_13B_BCH: no buffer or a length other than a sector's");
    return;
  }
  // The controller's stream: the sector's bytes pair by pair exchanged, then the spare bytes
  // from the last to the first; the i.MX form takes bytes in order, least significant bit first.
  const u32 sector = u32(len) - ECC_COVERED_SPARE;
  u8 stream[ECC_INPUT_BYTES];
  for (u32 i = 0; i < sector; ++i) stream[i] = data[i ^ 1];
  // For 515 bytes this takes data[514], data[513] and data[512], which are spare bytes 2, 1 and 0.
  for (u32 i = 0; i < ECC_COVERED_SPARE; ++i) stream[sector + i] = data[u32(len) - 1 - i];
  u8 ecc[ECC_BYTES];
  BCH_ECC_IMX(m_flashapi_p).BCHx_ECCx(stream, u32(len), ECC_BYTES, ecc);
  // The i.MX form stores the remainder highest coefficient first, each byte bit-reversed; here
  // the coefficient of x^i is bit i mod 8 of byte i / 8.
  for (u32 k = 0; k < ECC_BYTES; ++k) parity[k] = bchdiv::Rev8(ecc[ECC_BYTES - 1 - k]);
}

BBM_REGISTER_SCHEME(BBMgr_Skip_Partition_Table::Construct, 183, "Skip in Partitions with Table",
                    "bbm/partition/BBMgr_Skip_Partition_Table.cpp")
