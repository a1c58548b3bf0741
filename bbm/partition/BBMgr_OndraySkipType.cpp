#include "BBMgr_OndraySkipType.h"

#include "ose.h"

namespace {

const char* const FS_LENGTH = "Ondray FileSystem Partition Length";

}  // namespace

BBMgr_OndraySkipType::BBMgr_OndraySkipType(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {
  dbgprintf("BBMgr_OndraySkipType: construct\n");
}

BBMgr_OndraySkipType::~BBMgr_OndraySkipType() { dbgprintf("BBMgr_OndraySkipType: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_OndraySkipType)

void BBMgr_OndraySkipType::Initialize() {
  BuildBannerPrint();
  BadBlockMgr::Initialize();
  m_part_start[0] = 0;
  m_part_end[0] = BOOT_BLOCKS - 1;
  m_part_length[0] = BOOT_IMAGE_BLOCKS;
  m_part_max_bad[0] = BOOT_BLOCKS - BOOT_IMAGE_BLOCKS;
  m_part_start[1] = BOOT_BLOCKS;
  m_part_end[1] = m_dev_blocks - 1;
  m_part_length[1] = SFValueGetOptional(FS_LENGTH, m_dev_blocks - m_blk_bad_max - BOOT_BLOCKS);
  // A length beyond the partition would leave it a reserve below zero (and the default one when
  // the maximum of bad blocks fills the device).
  const u32 size = m_dev_blocks > BOOT_BLOCKS ? m_dev_blocks - BOOT_BLOCKS : 0;
  if (m_part_length[1] > size) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Invalid setting for \"Ondray FileSystem Partition Length\"");
    return;
  }
  const u32 reserve = size - m_part_length[1];
  m_part_max_bad[1] = reserve < SMALL_RESERVE ? reserve : m_blk_bad_max;

  const u32 image_end = BOOT_IMAGE_BLOCKS + m_part_length[1];
  SectorSelRangeSet(1, 0, image_end, true);
  SectorSelRangeSet(1, image_end, m_dev_blocks, false);
  m_flashapi_p->SectorSelUpdate();
  m_blk_map.Allocate(m_flashapi_p, m_dev_blocks, m_dev_blocks, BB_ERROR(EXC_CONFIG, "No enough memory for the block maps"));
  m_blk_map.UnmappedFill();
  if (m_dev_word_size == 2)
    m_flashapi_p->Post2EvtLog(
        "Warning: Mixed style for 16bit device has not been implemented yet. Only support remapping function under "
        "16bit mode.\n");
}

int BBMgr_OndraySkipType::BadBlocksReadNotify() {
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_blk_map.UnmappedFill(s);
    u32 logical = 0;
    for (u32 i = 0; i < PARTS; ++i) {
      const u32 start = m_part_start[i];
      const u32 end = m_part_end[i];
      m_part_bad_cnt[s][i] = BadBlocksInRange(s, start, end);
      if (m_part_bad_cnt[s][i] > m_part_max_bad[i]) {
        EvtLogPrintf("Not enough blocks in partition %u on skt %u \n", i, SocketNumChange(s + 1));
        SocketFail(s);
      }
      if (end >= m_dev_blocks) {
        ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: endPart < m_dev_blocks");
        return 0;
      }
      // Logical blocks from the partition's first one up to its last block number take the
      // partition's good blocks in order; those left without one stay unmapped.
      SkipRule rule;
      rule.start = start;
      BlockMapSkipSet(m_blk_map, s, logical, end - logical + 1, start, rule);
      logical += m_part_length[i];
    }
  }
  return 0;
}

BBM_REGISTER_SCHEME(BBMgr_OndraySkipType::Construct, 203, "Mixed style Multiple Partition",
                    "bbm/partition/BBMgr_OndraySkipType.cpp")
