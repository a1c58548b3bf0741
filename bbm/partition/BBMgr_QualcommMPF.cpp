#include "BBMgr_QualcommMPF.h"

#include "ose.h"

namespace {

constexpr u32 PAGE_BYTES_SUPPORTED[] = {512, 2048, 4096, 8192};

}  // namespace

BBMgr_QualcommMPF::~BBMgr_QualcommMPF() { dbgprintf("BBMgr_QualcommMPF: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_QualcommMPF)

void BBMgr_QualcommMPF::Initialize() {
  if (!QmpInitialize(BBPartition::QMP_FORM) || !PageSizeCheck()) return;
  QmpMarkListBuild(m_spare_sz_bytes, false, ErrMsgDataWidth);
}

bool BBMgr_QualcommMPF::PageSizeCheck() {
  for (u32 bytes : PAGE_BYTES_SUPPORTED)
    if (m_mainarea_sz_bytes == bytes) return true;
  ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Page Size is not supported");
  return false;
}

BBM_REGISTER_SCHEME(BBMgr_QualcommMPF::Construct, 26, "Qualcomm Multiple Partition style",
                    "bbm/partition/BBMgr_QualcommMPF.cpp")
