#include "BBMgr_MTK_MTD_MP.h"

#include "ose.h"

namespace {

using PS = PartitionSettings;

// "Partition 0 Physical Start", "Partition 0 Data Size", ...: byte counts, both optional, read
// as given and turned into blocks by the scheme (both rounded down; a partition without a start is
// not used, one without a data size holds no image data).
const PS::Field MTD_FIELDS[] = {{"Physical Start", PS::ROLE_START, PS::KEY_OPTIONAL, PS::UNUSED},
                                {"Data Size", PS::ROLE_OTHER, PS::KEY_OPTIONAL, 0}};
const PS::Form MTD = {"Partition ", 0, BBMgr_MTK_MTD_MP::PARTS, MTD_FIELDS};

}  // namespace

BBMgr_MTK_MTD_MP::BBMgr_MTK_MTD_MP(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) { dbgprintf("BBMgr_MTK_MTD_MP: ctor\n"); }

BBMgr_MTK_MTD_MP::~BBMgr_MTK_MTD_MP() { dbgprintf("BBMgr_MTK_MTD_MP: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_MTK_MTD_MP)

void BBMgr_MTK_MTD_MP::Initialize() {
  BadBlockMgr::Initialize();
  dbgprintf("BBMgr_MTK_MTD_MP::Initialize()\n");
  if (!BBM_PARTITIONS_READ(m_parts, MTD)) return;
  const u32 block_bytes = m_mainarea_sz_bytes * m_pages_per_blk;
  for (u32 n = 0; n < PARTS; ++n) {
    const PS::Partition& p = m_parts[n];
    m_part_phys_start[n] = p.start == PS::UNUSED ? UNUSED : p.start / block_bytes;
    m_part_data_size[n] = p.other[0] / block_bytes;
    m_part_data_start[n] = n == 0 ? 0 : m_part_data_start[n - 1] + m_part_data_size[n - 1];
    if (IsPartitionUsed(n))
      EvtLogPrintf("Partition #%u: PhyStartBlock#%u, DataStartBlock#%u, DataBlocks#%u\n", n, m_part_phys_start[n],
                   m_part_data_start[n], m_part_data_size[n]);
  }
  m_parts.Release();
  for (u32 b = 0, end = NumBlocksProgGet(); b < end; ++b)
    if (m_flashapi_p->SectorSelGet(1, b) && PartitionOfBlock(b) == PARTS) m_flashapi_p->SectorSelSet(1, b, false);
  m_flashapi_p->SectorSelUpdate();
  m_flashapi_p->Post2EvtLog("Please note data blocks should be continuously allocated, NO padding data!!!!\n");
  m_flashapi_p->Post2EvtLog("Please note FW >= 5.35.00 required!!!!\n");
}

u32 BBMgr_MTK_MTD_MP::PartitionOfBlock(u32 block) const {
  for (u32 n = 0; n < PARTS; ++n)
    if (IsPartitionUsed(n) && block >= m_part_data_start[n] && block - m_part_data_start[n] < m_part_data_size[n])
      return n;
  return PARTS;
}

void BBMgr_MTK_MTD_MP::BlockNumTranslate(u32 block, u32* phys) {
  const u32 n = PartitionOfBlock(block);
  if (n == PARTS) {
    dbgprintf("blk = #%d, doesn't belongs to any partition!\n", int(block));
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
  const u32 start = m_part_phys_start[n];
  BlockNumTranslate_Skip(block - m_part_data_start[n] + start, phys, start);
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (phys[s] < m_dev_blocks) continue;
    dbgprintf("blk = #%d, dut = #%d, translated_block_nums#%d OVER RANGE as >= #%d blcks\n", int(block), int(s),
              int(phys[s]), int(m_dev_blocks));
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, nullptr);
    return;
  }
}

BBM_REGISTER_SCHEME(BBMgr_MTK_MTD_MP::Construct, 213, "MTK_MTD_MP", "bbm/partition/BBMgr_MTK_MTD_MP.cpp")
