// The EFS schemes' settings, checks, maps and translation.
#include "BBEfsScheme.h"

#include "BBPartitionScheme.h"

const BBEfsScheme::Check BBEfsScheme::CHECK_TOO_MANY_ROW = {
    CHECK_TOO_MANY, "Found too many bad blocks: %d, on DUT%d, max allowed is %d \n", VALUE_BAD};
const BBEfsScheme::Check BBEfsScheme::CHECK_FS_START_ROW = {CHECK_FS_START_BAD, "Device FS Start block is bad on DUT %d.",
                                                           VALUE_NONE};
const BBEfsScheme::Check BBEfsScheme::CHECK_PADDING_ROW = {
    CHECK_PADDING,
    "There are too many bad blocks before the FS start on the device need:%d blocks of padding on DUT%d \n",
    VALUE_PADDING};

void BBEfsScheme::Initialize() {
  BadBlockMgr::Initialize();
  m_dev_fs_start = SFValueGetOptional(m_sDevFsStart, m_dev_fs_start);
  m_img_fs_start = SFValueGetOptional(m_sImgFsStart, m_img_fs_start);
  m_code_size = SFValueGetOptional(m_sCodeSize, m_code_size);
  if (m_img_fs_start > m_dev_fs_start) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Device FS start is less than the Image FS start.");
    return;
  }
  // The FS partition starts inside the device, and the code partition ends before the gap (else
  // the padding would count backwards and the partitions overlap).
  if (m_dev_fs_start >= m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Device FS start lies beyond the device.");
    return;
  }
  if (m_code_size > m_img_fs_start) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Boot/Code Partition Size exceeds the Image FS start.");
    return;
  }
  m_fs_padding = m_dev_fs_start - m_code_size;
  m_map.Allocate(m_flashapi_p, m_dev_blocks, m_dev_blocks, BB_ERROR(EXC_CONFIG, BBPartition::MAPS_FAIL));
  if (!m_map.Ready()) return;
  m_map.UnmappedFill();
  SectorSelRangeSet(1, m_code_size, m_img_fs_start, false);
}

void BBEfsScheme::BlockNumTranslate(u32 block, u32* phys) {
  m_map.PhysGet(block, phys);
  if (block >= m_img_fs_start && block < NumBlocksProgGet()) return;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (phys[s] == BBBlockMap::UNMAPPED) phys[s] = m_map.EntryGet(s, m_img_fs_start - 1);
}

bool BBEfsScheme::CheckApplies(const Check& check, u32 s) const {
  const u32 n = m_BadBlkCnt[s];
  switch (check.condition) {
    case CHECK_TOO_MANY: return n > m_blk_bad_max;
    case CHECK_FS_START_BAD: return BadBlocksInRange(s, m_dev_fs_start, m_dev_fs_start) != 0;
    case CHECK_PADDING: return BadBlocksInRange(s, 0, m_dev_fs_start) > m_fs_padding;
    case CHECK_RESERVE: return n > m_blk_bad_max || n > m_fs_padding;
  }
  return false;
}

int BBEfsScheme::BadBlocksReadNotify() {
  int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  u8 failed = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const int dut = int(SocketNumChange(s + 1));
    for (u32 i = 0; i < m_check_count; ++i) {
      const Check& check = m_checks_p[i];
      if (!CheckApplies(check, s)) continue;
      if (check.value == VALUE_NONE)
        EvtLogPrintf(check.message, dut);
      else
        EvtLogPrintf(check.message, int(check.value == VALUE_BAD ? m_BadBlkCnt[s] : m_fs_padding), dut,
                     int(m_blk_bad_max));
      failed = u8(failed | 1u << s);
      if (!SocketFail(s)) result = 1;
      break;
    }
  }
  if (result == 0 && !MapBlocks(failed)) result = 1;
  return result;
}

bool BBEfsScheme::MapBlocks(u8 failed) {
  if (!m_map.Ready()) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: block maps taken");
    return false;
  }
  bool go = true;
  const u32 prog = NumBlocksProgGet();
  const u32 fs_blocks = prog > m_img_fs_start ? prog - m_img_fs_start : 0;
  SkipRule fs;
  fs.start = m_dev_fs_start;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_map.UnmappedFill(s);
    BlockMapSkipSet(m_map, s, 0, m_code_size, 0, CodeRule());
    GapMap(s);
    const u32 short_blocks = BlockMapSkipSet(m_map, s, m_img_fs_start, fs_blocks, m_dev_fs_start, fs);
    if (short_blocks == 0 || (failed & (1u << s))) continue;
    EvtLogPrintf("Not enough blocks for the FS partition on DUT%d", int(SocketNumChange(s + 1)));
    if (!SocketFail(s)) go = false;
  }
  return go;
}
