#include "BBMgr_Skip_MPF_OMAP.h"

#include "ose.h"

namespace {

// Mark-list entries by main-area bytes; another page size takes one entry per spare byte.
struct ListLength {
  u32 main_bytes;
  u32 entries;
};
constexpr ListLength LIST_LENGTHS[] = {{512, 16}, {2048, 64}, {4096, 224}};

}  // namespace

BBMgr_Skip_MPF_OMAP::~BBMgr_Skip_MPF_OMAP() { dbgprintf("BBMgr_Skip_MPF_OMAP: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_MPF_OMAP)

void BBMgr_Skip_MPF_OMAP::Initialize() {
  if (!QmpInitialize(BBPartition::QMP_FORM)) return;
  u32 entries = m_spare_sz_bytes;
  for (const ListLength& l : LIST_LENGTHS)
    if (l.main_bytes == m_mainarea_sz_bytes) entries = l.entries;
  QmpMarkListBuild(entries, false, ErrMsgDataWidth);
}

BBM_REGISTER_SCHEME(BBMgr_Skip_MPF_OMAP::Construct, 217, "Qualcomm Multiple Partition style",
                    "bbm/partition/BBMgr_Skip_MPF_OMAP.cpp")
