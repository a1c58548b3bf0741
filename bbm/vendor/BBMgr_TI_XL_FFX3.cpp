#include "BBMgr_TI_XL_FFX3.h"

#include "ose.h"

namespace {

// Defaults of I1, I2, F, L1, L2.
constexpr u32 PRESETS[5] = {0, 53, 165, 52, 56};

// The partition's reserve as the BMP page states it: 3/128 of the partition.
u32 PartitionReserve(u32 blocks) { return u32((u64(blocks) * 3) >> 7); }

}  // namespace

const char* const BBMgr_TI_XL_FFX3::m_SFNames[5] = {
    "TI Parition: 1st Image Start Block", "TI Partition: 2nd Image Start Block", "TI Partition: FS Image Start Block",
    "TI Partition: 1st Image Code Size (blocks)", "TI Partition: 2nd Image Code Size (blocks)"};

BBMgr_TI_XL_FFX3::~BBMgr_TI_XL_FFX3() { dbgprintf("BBMgr_TI_XL_FFX3: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_TI_XL_FFX3)

void BBMgr_TI_XL_FFX3::Initialize() {
  BadBlockMgr::Initialize();
  u32* const values[5] = {&m_Image1Start, &m_Image2Start, &m_FSStart, &m_Image1Size, &m_Image2Size};
  for (u32 i = 0; i < 5; ++i) *values[i] = SFValueGetOptional(m_SFNames[i], PRESETS[i]);
  const u32 i1 = m_Image1Start, i2 = m_Image2Start, f = m_FSStart;
  EvtLogPrintf("1st ptn, start at blk #%d, total #%d blks\n", int(i1), int(m_Image1Size));
  EvtLogPrintf("2nd ptn, start at blk #%d, total #%d blks\n", int(i2), int(m_Image2Size));
  EvtLogPrintf("FFX ptn, start at blk #%d\n", int(f));
  if (!(i1 < i2 && i2 < f)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Image 1 followed by 2 then File System");
    return;
  }
  // Each image must end before the next region starts, and the regions index maps of N entries.
  if (u64(i1) + m_Image1Size > i2) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Image 1 runs into Image 2");
    return;
  }
  if (u64(i2) + m_Image2Size > f) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Image 2 runs into File System");
    return;
  }
  if (f >= m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "File System starts beyond the device");
    return;
  }
  m_Image1Pad = i2 - i1 - m_Image1Size;
  m_Image2Pad = f - i2 - m_Image2Size;
  m_UserFirst = f;

  m_ImageMap.Allocate(m_flashapi_p, m_dev_blocks, m_dev_blocks, BB_ERROR(EXC_CONFIG, "Malloc is not successful."));
  m_ImageMap.UnmappedFill();
  for (u32 b = i1 + m_Image1Size; b < i2; ++b) m_flashapi_p->SectorSelSet(1, b, false);
  for (u32 b = i2 + m_Image2Size; b < f; ++b) m_flashapi_p->SectorSelSet(1, b, false);

  for (u32& count : m_BadBlkCnt) count = 0;
  BuffersTake();
  AreasSet(m_blk_bad_max);
  // The header blocks follow the partition.
  if (f > m_HeaderLogBlock) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "File System starts above the BMP header blocks");
    return;
  }
  HeaderBlocksSelect();
}

void BBMgr_TI_XL_FFX3::BlockNumTranslate(u32 block, u32* phys) {
  if (block >= m_FSStart) {
    FlashFxBmp::BlockNumTranslate(block, phys);
    return;
  }
  m_ImageMap.PhysGet(block, phys);
}

void BBMgr_TI_XL_FFX3::MapBlocks() {
  struct Region {
    u32 start;
    u32 blocks;
  } const regions[] = {{0, m_Image1Start}, {m_Image1Start, m_Image1Size}, {m_Image2Start, m_Image2Size}};
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    m_ImageMap.UnmappedFill(s);
    // Each region from its own first block up, past every bad block at or above it.
    for (const Region& r : regions) {
      SkipRule rule;
      rule.start = r.start;
      BlockMapSkipSet(m_ImageMap, s, r.start, r.blocks, r.start, rule);
    }
  }
}

int BBMgr_TI_XL_FFX3::BadBlocksReadNotify() {
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  int result = 0;
  u8 failed = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 n1 = BadBlocksInRange(s, 0, m_Image2Start);
    const u32 n2 = BadBlocksInRange(s, m_Image2Start + 1, m_FSStart);
    const int skt = int(SocketNumChange(s + 1));
    if (n1 > m_Image1Pad)
      EvtLogPrintf("There are too many bad blocks in Image 1 on the device need:%d blocks of padding on DUT%d \n",
                   int(m_Image1Pad), skt);
    else if (n2 > m_Image2Pad)
      EvtLogPrintf("There are too many bad blocks in Image 2 on the device need:%d blocks of padding on DUT%d \n",
                   int(m_Image2Pad), skt);
    else
      continue;
    failed |= u8(1u << s);
    if (!SocketFail(s)) result = 1;
  }
  if (result) return 1;
  MapBlocks();
  result = BMPBufferGenerate();
  // A socket whose images do not fit their padding keeps neither maps nor pages.
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (failed & (1u << s)) {
      SocketPagesDrop(s);
      m_ImageMap.UnmappedFill(s);
    }
  return result;
}

FlashFxBmp::BmpFields BBMgr_TI_XL_FFX3::BmpFieldsGet() const {
  const u32 partition = m_dev_blocks - m_FSStart;
  const u32 reserve = PartitionReserve(partition);
  BmpFields f{};
  f.user_blocks = partition - reserve;
  InsertParityBit(f.user_blocks, 1, 31);
  // Bus words per block, not bytes.
  f.block_code = u16(m_page_size * m_pages_per_blk);
  InsertParityBit(f.block_code, 1, 15);
  f.reserve = u16(reserve);
  InsertParityBit(f.reserve, 1, 15);
  return f;
}

u32 BBMgr_TI_XL_FFX3::ReplacedEntryGet(u32 block) const {
  u32 entry = block - m_FSStart;
  InsertParityBit(entry, 1, 31);
  return entry;
}

BBM_REGISTER_SCHEME(BBMgr_TI_XL_FFX3::Construct, 141, "TI X-Loader and FFX3.0", "bbm/vendor/BBMgr_TI_XL_FFX3.cpp")
