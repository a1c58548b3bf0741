#include "BBMgr_Skip_MLC3.h"

#include <cstring>
#include <new>

#include "ose.h"

BBMgr_Skip_MLC3::BBMgr_Skip_MLC3(BBM_CTOR_PARAMS)
    : BadBlockMgr(BBM_CTOR_ARGS), m_ff_page_p(new (std::nothrow) u8[m_page_sz_bytes]) {
  if (!m_ff_page_p) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "No enough memory for the erased page");
    return;
  }
  std::memset(m_ff_page_p, 0xFF, m_page_sz_bytes);
}

BBMgr_Skip_MLC3::~BBMgr_Skip_MLC3() {
  dbgprintf("BBMgr_Skip_MLC3: dtor\n");
  delete[] m_ff_page_p;
  m_ff_page_p = nullptr;
}

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_MLC3)

void BBMgr_Skip_MLC3::PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) {
  PageDataGetErased(block, page, mode, data, info, m_ff_page_p);
}

BBM_REGISTER_SCHEME(BBMgr_Skip_MLC3::Construct, 139, "Skip bad blocks MLC3", "bbm/BBMgr_Skip_MLC3.cpp")
