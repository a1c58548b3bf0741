#include "BBMgr_QualcommSkipEFS.h"

#include "ose.h"

namespace {

const BBEfsScheme::Check CHECKS[] = {BBEfsScheme::CHECK_TOO_MANY_ROW, BBEfsScheme::CHECK_PADDING_ROW};

}  // namespace

BBMgr_QualcommSkipEFS::BBMgr_QualcommSkipEFS(BBM_CTOR_PARAMS) : BBEfsScheme(BBM_CTOR_ARGS, CHECKS, 2) {}

BBMgr_QualcommSkipEFS::~BBMgr_QualcommSkipEFS() { dbgprintf("BBMgr_QualcommSkipEFS: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_QualcommSkipEFS)

void BBMgr_QualcommSkipEFS::GapMap(u32 s) {
  for (u32 k = m_code_size; k < m_img_fs_start; ++k) {
    const u32 phys = SkipBlockGet(s, k, CodeRule());
    if (phys < m_dev_fs_start) {
      m_map.EntrySet(s, k, phys);
      continue;
    }
    m_flashapi_p->SectorSelSet(0, k, false);
    m_map.EntrySet(s, k, BBBlockMap::UNMAPPED);
  }
}

BBM_REGISTER_SCHEME(BBMgr_QualcommSkipEFS::Construct, 43, "Qualcomm MSM EFS Skip", "bbm/partition/BBMgr_QualcommSkipEFS.cpp")
