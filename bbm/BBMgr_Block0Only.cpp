#include "BBMgr_Block0Only.h"

#include "ose.h"

BBMgr_Block0OnlyType::BBMgr_Block0OnlyType(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS) {
  dbgprintf("BBMgr_Block0OnlyType: construct\n");
}

BBMgr_Block0OnlyType::~BBMgr_Block0OnlyType() { dbgprintf("BBMgr_Block0OnlyType: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Block0OnlyType)

void BBMgr_Block0OnlyType::Initialize() {
  BuildBannerPrint();
  BadBlockMgr::Initialize();
  m_flashapi_p->SectorSelSet(1, 0, true);
  // The last block too: the count covers every block, and a selected last block would be skipped
  // past the device's end on any socket with a bad block.
  SectorSelRangeSet(1, 1, m_dev_blocks, false);
  m_flashapi_p->SectorSelUpdate();
}

BBM_REGISTER_SCHEME(BBMgr_Block0OnlyType::Construct, 209, "Block 0 Only", "bbm/BBMgr_Block0Only.cpp")
