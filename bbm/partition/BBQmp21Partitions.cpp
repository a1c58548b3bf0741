/*
 * Turns the operator's table and data offset into a program selection, block maps and a bad-block
 * mark list for images that begin early. Initialize converts the offset from words to whole blocks
 * and refuses partitions without room for the shift before any selection changes. At each power-up
 * the inherited MapBlocks calls PartitionMap, which uses that same block offset, so selection and
 * placement agree.
 */
#include "BBQmp21Partitions.h"

#include <cstdio>

namespace {

using PS = PartitionSettings;

const PS::Form QMP21_FORM = {"QMP Partition ", 0, 0, PS::QMP_FIELDS, BBPartition::END_CHECKS, BBPartition::ORDER_CHECKS,
                             PS::UNIT_BLOCKS, PS::COUNT_KEY, "QMP Max Partitions", PS::KEY_REQUIRED,
                             "Image Error: Number of Partitions set to 0."};

constexpr u32 SMALL_PAGE_WORDS = 512;
constexpr u32 SMALL_PAGE_MARK_WORD = 5;

}  // namespace

void BBQmp21Partitions::Initialize() {
  BadBlockMgr::Initialize();
  u32 count = 0;
  if (!BBM_PARTITION_COUNT_GET(QMP21_FORM, &count)) return;
  if (!BBM_REQUIRED_SETTING("QMP Data Offset", &m_data_offset)) return;
  const u32 block_words = m_pages_per_blk * (m_page_size + m_spare_sz);
  // The zero test guards the remainder and the division below. With 64 pages of 2048 + 64 words a
  // block has 135168 words, so an offset of 270336 gives 2 blocks.
  if (block_words == 0 || m_data_offset % block_words) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "This algorithm only supports data beginning at a block offset.");
    return;
  }
  m_data_offset_blocks = m_data_offset / block_words;
  if (!PartitionsReadCount(QMP21_FORM, count)) return;
  // A shifted image part that reaches past End would take blocks the partition's pass never maps.
  for (u32 n = 0; n < m_parts.Count(); ++n) {
    // With room for 20 blocks and Length 15, an offset of 5 passes and 6 is refused.
    if (!m_parts.IsPartitionUsed(n) || u64(m_data_offset_blocks) + m_parts[n].length <= ImageRoomGet(n)) continue;
    char msg[96];
    std::snprintf(msg, sizeof msg, "QMP Data Offset (%u blocks) exceeds the reserve of partition %u.",
                  m_data_offset_blocks, n);
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, msg);
    return;
  }
  SelectionOffset(m_data_offset_blocks);
  MapsTake(BBPartition::MAPS_FAIL);
  MarkListBuild();
}

void BBQmp21Partitions::MarkListBuild() {
  if (m_bb_mark_list_p) return;
  const u32 p0 = m_page_size == SMALL_PAGE_WORDS && m_dev_word_size == 1 ? SMALL_PAGE_MARK_WORD : 0;
  const u32 p = SFValueGetOptional("BB Mark position", p0);
  SpecialBBMarkCode codes[2];
  if (m_dev_word_size == 1) {
    codes[0] = {p0, BBMARK_LOW};
    codes[1] = {p, BBMARK_LOW};
  } else if (m_dev_word_size == 2) {
    codes[0] = {p0, BBMARK_WORD};
    // A byte position is halved to its word: byte 10 names word 5.
    codes[1] = {m_position_in_words ? p : p / 2, BBMARK_WORD};
  } else {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, ErrMsgDataWidth);
    return;
  }
  MarkListFromWords(MARK_LIST_ENTRIES, codes, 2, "BB Mark position");
}

bool BBQmp21Partitions::PartitionMap(u32 s, u32 n) {
  // The walk starts D blocks below Start; listed blocks below Start are not stepped over, so image
  // block Start + D + i lands on the i-th good block from Start.
  const Partition& p = m_parts[n];
  SkipRule rule;
  rule.start = p.start;
  // With Start 10 and an offset of 2, logical 10 and 11 get blocks 8 and 9, and logical 12, where
  // the image part begins, gets block 10 if it is good.
  return PartitionSkipMap(s, n, p, rule, s64(p.start) - m_data_offset_blocks, p.start + m_data_offset_blocks);
}
