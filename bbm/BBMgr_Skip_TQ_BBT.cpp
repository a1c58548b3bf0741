#include "BBMgr_Skip_TQ_BBT.h"

#include "ose.h"

BBMgr_TQ_BBT::BBMgr_TQ_BBT(BBM_CTOR_PARAMS)
    : BBMgr_TQ_Table(BBM_CTOR_ARGS, BB_ERROR(EXC_CONFIG, "Not supported NAND GEOMETRY ")) {}

BBMgr_TQ_BBT::~BBMgr_TQ_BBT() { dbgprintf("BBMgr_TQ_BBT: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_TQ_BBT)

void BBMgr_TQ_BBT::Initialize() {
  BadBlockMgr::Initialize();
  m_hw_ecc = 0;
  if (!BBM_REQUIRED_SETTING("Hardware ECC", &m_hw_ecc)) return;
  char text[100];
  TableInitialize(text, sizeof text);
  const u32 n = m_dev_blocks;
  m_flashapi_p->SectorSelSet(1, n - 1, true);
  m_flashapi_p->SectorSelSet(1, n - 2, true);
  // Nothing is mapped between the data area and the table blocks.
  SectorSelRangeSet(1, DataBlocksGet(), n - 2, false);
  m_flashapi_p->SectorSelUpdate();
  WorkSpaceTake(text, sizeof text, __LINE__, LM_SRC_FILE);
}

int BBMgr_TQ_BBT::BadBlocksReadNotify() {
  const int result = BadBlockMgr::BadBlocksReadNotify();
  if (result) return result;
  m_log2phys.UnmappedFill();
  SkipRule from_0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) BlockMapSkipSet(m_log2phys, s, 0, DataBlocksGet(), 0, from_0);
  TableBlocksPlace();
  int failed = 0;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
    if (!TableBlocksCheck(s, 0, DataBlocksGet())) failed = 1;
  TablePagesBuild();
  return failed;
}

BBM_REGISTER_SCHEME(BBMgr_TQ_BBT::Construct, 227, "Skip_TQ_BBT", "bbm/BBMgr_Skip_TQ_BBT.cpp")
