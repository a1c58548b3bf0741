#include "BBMgr_SkipMPF_MLC.h"

#include <cstring>
#include <new>

#include "ose.h"

BBMgr_SkipMPF_MLC::BBMgr_SkipMPF_MLC(BBM_CTOR_PARAMS)
    : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT), m_ff_page_p(new (std::nothrow) u8[m_page_sz_bytes]) {
  if (!m_ff_page_p) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Not enough memory for the erased page");
    return;
  }
  std::memset(m_ff_page_p, 0xFF, m_page_sz_bytes);
}

BBMgr_SkipMPF_MLC::~BBMgr_SkipMPF_MLC() {
  dbgprintf("BBMgr_SkipMPF_MLC: dtor\n");
  delete[] m_ff_page_p;
  m_ff_page_p = nullptr;
}

BBM_SCHEME_CONSTRUCT(BBMgr_SkipMPF_MLC)

void BBMgr_SkipMPF_MLC::Initialize() {
  if (QmpInitialize(BBPartition::QMP_FORM)) QmpMarkListBuild(MARK_LIST_ENTRIES, false, ErrMsgDataWidth);
}

void BBMgr_SkipMPF_MLC::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  PageDataGetErased(block, page, mode, data, info, m_ff_page_p);
  PageDataUnmappedDrop(block, mode, data);
}

BBM_REGISTER_SCHEME(BBMgr_SkipMPF_MLC::Construct, 153, "Multiple Parition Skip for MLC",
                    "bbm/partition/BBMgr_SkipMPF_MLC.cpp")
