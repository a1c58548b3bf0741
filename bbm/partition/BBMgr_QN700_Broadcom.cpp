#include "BBMgr_QN700_Broadcom.h"

#include <algorithm>

#include "ose.h"

namespace {

// Main areas of up to 128 MiB and up to 256 MiB start the view at these offsets.
constexpr u32 SMALL_DEVICE_BYTES = 0x8000000u;
constexpr u32 MEDIUM_DEVICE_BYTES = 0x10000000u;
constexpr u32 SMALL_DEVICE_OFFSET = 0x18000000u;
constexpr u32 MEDIUM_DEVICE_OFFSET = 0x10000000u;

}  // namespace

BBMgr_QN700_Broadcom::~BBMgr_QN700_Broadcom() { dbgprintf("BBMgr_QN700_Broadcom: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_QN700_Broadcom)

u32 BBMgr_QN700_Broadcom::PhysToView(u32 b) const {
  return (((b * BlockBytesGet()) ^ XOR_MASK) - m_dwStartOffset) / BlockBytesGet();
}

u32 BBMgr_QN700_Broadcom::ViewToPhys(u32 v) const {
  return ((v * BlockBytesGet() + m_dwStartOffset) ^ XOR_MASK) / BlockBytesGet();
}

void BBMgr_QN700_Broadcom::StartOffsetSet() {
  const u32 device_bytes = BlockBytesGet() * m_dev_blocks;
  if (device_bytes <= SMALL_DEVICE_BYTES)
    m_dwStartOffset = SMALL_DEVICE_OFFSET;
  else if (device_bytes <= MEDIUM_DEVICE_BYTES)
    m_dwStartOffset = MEDIUM_DEVICE_OFFSET;
}

void BBMgr_QN700_Broadcom::Initialize() {
  BadBlockMgr::Initialize();
  if (!PartitionsRead(BBPartition::QMP_FORM)) return;
  m_dwStartOffset = 0;
  StartOffsetSet();
  dbgprintf("m_dev_blocks = %d, m_dwStartOffset = 0x%4X\n", int(m_dev_blocks), unsigned(m_dwStartOffset));
  SelectionGaps();
  MapsTake(BBPartition::MAPS_FAIL);
  for (BBHostArray<u32>& list : m_bad_view_p)
    list.Take(m_flashapi_p, m_blk_bad_max, BB_ERROR(EXC_CONFIG, "Not enough memory for the bad block view lists"));
}

int BBMgr_QN700_Broadcom::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  StartOffsetSet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    // After the base check a socket lists at most m_blk_bad_max blocks, the size of its view list.
    const u32 count = std::min(m_BadBlkCnt[s], m_bad_view_p[s].CountGet());
    u32* view = m_bad_view_p[s].Get();
    for (u32 i = 0; i < count; ++i) view[i] = PhysToView(m_BadBlkTable_p[s][i].block);
    std::sort(view, view + count);
    m_bad_view_cnt[s] = count;
  }
  return MapBlocks() ? 0 : 1;
}

bool BBMgr_QN700_Broadcom::PartitionMap(u32 s, u32 n) {
  const Partition& p = m_parts[n];
  SkipRule rule;
  rule.start = p.start;
  rule.list = m_bad_view_p[s].Get();
  rule.list_count = m_bad_view_cnt[s];
  // The walk runs in view numbers; each entry then becomes the physical block of its view block.
  const bool go = PartitionSkipMap(s, n, p, rule, p.start, p.start);
  for (u32 b = p.start; b <= p.end; ++b) {
    const u32 v = m_map.EntryGet(s, b);
    if (v != BBBlockMap::UNMAPPED) m_map.EntrySet(s, b, ViewToPhys(v));
  }
  return go;
}

BBM_REGISTER_SCHEME(BBMgr_QN700_Broadcom::Construct, 86, "BroadCom XOR Remapping", "bbm/partition/BBMgr_QN700_Broadcom.cpp")
