#include "BBMgr_MODE4.h"

#include "ose.h"

const char* const BBMgr_MODE4::m_spec_func_offset = "device blocks offset";
// Count + 1 in byte 16 alone, bytes 17 and 18 zero, the entries from byte 19.
const BBMgr_ListPageSkip::Layout BBMgr_MODE4::LAYOUT = {"NAND128MMODE4", 1, 19, false, false, m_spec_func_offset};

BBMgr_MODE4::~BBMgr_MODE4() { dbgprintf("BBMgr_MODE4: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_MODE4)

BBM_REGISTER_SCHEME(BBMgr_MODE4::Construct, 53, "Brisco Mode4 style", "bbm/BBMgr_MODE4.cpp")
