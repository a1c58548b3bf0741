#include "BBMgr_QuillMP.h"

#include "ose.h"

namespace {

const char* const BOOT_MAX = "QLP: BootCode Parition MaxBB";
const char* const TOKENS_MAX = "QLP: Tokens Parition MaxBB";
const char* const TOKENS_START = "QLP: Tokens Parition Physical Block starts";
const char* const OS_START = "QLP: OS Image Parition Physical Block starts";

}  // namespace

BBMgr_QuillMP::BBMgr_QuillMP(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) { dbgprintf("BBMgr_QuillMP: contruct\n"); }

BBMgr_QuillMP::~BBMgr_QuillMP() { dbgprintf("BBMgr_QuillMP: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_QuillMP)

void BBMgr_QuillMP::Initialize() {
  BadBlockMgr::Initialize();
  if (!BBM_REQUIRED_FEATURE(BOOT_MAX, &m_dwBootCodeMaxBB) || !BBM_REQUIRED_FEATURE(TOKENS_MAX, &m_dwTokensMaxBB))
    return;
  if (!m_flashapi_p->SFValueGet(TOKENS_START, &m_dwTokensPhyStartBlock)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Missed QLP: Tokens Parition Physical Block starts'");
    return;
  }
  if (!m_flashapi_p->SFValueGet(OS_START, &m_dwOSImagePhyStartBlock)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Missed QLP: OS Image Parition Physical Block starts'");
    return;
  }
  const u32 T = m_dwTokensPhyStartBlock;
  const u32 O = m_dwOSImagePhyStartBlock;
  if (T < m_dwBootCodeMaxBB) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "ERROR: m_dwBootCodeMaxBB>m_dwTokensPhyStartBlock");
    return;
  }
  // Compared without wrapping: an OS image start before the tokens start leaves no tokens blocks.
  if (O <= T || m_dwTokensMaxBB >= O - T) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE,
                "ERROR: m_dwTokensMaxBB>=m_dwOSImagePhyStartBlock-m_dwTokensPhyStartBlock");
    return;
  }
  // The windows are deselected by block number: both must lie in the device's blocks.
  if (O > m_dev_blocks) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "ERROR: m_dwOSImagePhyStartBlock>m_dev_blocks");
    return;
  }
  SectorSelRangeSet(1, T - m_dwBootCodeMaxBB, T, false);
  SectorSelRangeSet(1, O - m_dwTokensMaxBB, O, false);
  m_flashapi_p->SectorSelUpdate();
  dbgprintf("BBMgr_QuillMP::Initialize ()\n");
  dbgprintf("BCPMAXBB=#%d, TPMAXBB=#%d,TPBS=#%d,OPBS=#%d\n", int(m_dwBootCodeMaxBB), int(m_dwTokensMaxBB), int(T),
            int(O));
}

u32 BBMgr_QuillMP::NumBlocksProgGet() {
  // The reserve windows sit inside the logical range but hold no image data.
  const u32 fit = m_dev_blocks + m_dwTokensMaxBB + m_dwBootCodeMaxBB - m_blk_bad_max;
  return m_img_blocks < fit ? m_img_blocks : fit;
}

bool BBMgr_QuillMP::InReserveWindow(u32 block) const {
  const u32 T = m_dwTokensPhyStartBlock;
  const u32 O = m_dwOSImagePhyStartBlock;
  return (block < T && block >= T - m_dwBootCodeMaxBB) || (block < O && block >= O - m_dwTokensMaxBB);
}

u32 BBMgr_QuillMP::PartitionStartGet(u32 block) const {
  if (block < m_dwTokensPhyStartBlock) return 0;
  if (block < m_dwOSImagePhyStartBlock) return m_dwTokensPhyStartBlock;
  return m_dwOSImagePhyStartBlock;
}

u32 BBMgr_QuillMP::TopGoodBlockGet() const {
  // Each socket's highest good block at or below the candidate, until all sockets agree.
  SkipRule rule;
  rule.direction = SKIP_DOWN;
  u32 block = m_dev_blocks - 1;
  for (;;) {
    rule.start = block;
    u32 lowest = block;
    for (u32 s = 0; s < MAX_SOCKET_NUM && lowest != NO_BLOCK; ++s) {
      const u32 good = SkipBlockGet(s, block, rule);
      if (good == NO_BLOCK || good < lowest) lowest = good;
    }
    if (lowest == block || lowest == NO_BLOCK) return lowest;
    block = lowest;
  }
}

void BBMgr_QuillMP::BlockNumTranslate(u32 block, u32* phys) {
  if (InReserveWindow(block)) {
    const u32 top = TopGoodBlockGet();
    if (top == NO_BLOCK || top < NumBlocksProgGet()) {
      ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Too many BadBlocks ERROR: Please use another chip to load!");
      return;
    }
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = top;
    return;
  }
  SkipTranslateFrom(block, phys, PartitionStartGet(block));
}

int BBMgr_QuillMP::BadBlocksReadNotify() {
  const int base = BadBlockMgr::BadBlocksReadNotify();
  if (base) return base;
  const u32 T = m_dwTokensPhyStartBlock;
  const u32 O = m_dwOSImagePhyStartBlock;
  int result = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    const u32 boot = T ? BadBlocksInRange(s, 0, T - 1) : 0;
    const u32 tokens = BadBlocksInRange(s, T, O - 1);
    if (boot > m_dwBootCodeMaxBB)
      EvtLogPrintf("There are too many bad blocks#%u in bootcode partition on DUT%u \n", boot, s);
    else if (tokens > m_dwTokensMaxBB)
      EvtLogPrintf("There are too many bad blocks#%u in tokens partition on DUT%u \n", tokens, s);
    else
      continue;
    if (!SocketFail(s)) result = 1;
  }
  return result;
}

BBM_REGISTER_SCHEME(BBMgr_QuillMP::Construct, 93, "Quill MultiPartition", "bbm/partition/BBMgr_QuillMP.cpp")
