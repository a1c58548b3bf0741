#include "BBMgr_MODE5.h"

#include "ose.h"

const char* const BBMgr_MODE5::m_spec_func_offset = "device blocks offset";
// Count + 1 in bytes 16-17, bytes 18 and 19 zero, the entries from byte 20.
const BBMgr_ListPageSkip::Layout BBMgr_MODE5::LAYOUT = {"NAND002GMODE5", 2, 20, true, true, m_spec_func_offset};

BBMgr_MODE5::~BBMgr_MODE5() { dbgprintf("BBMgr_MODE5: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_MODE5)

BBM_REGISTER_SCHEME(BBMgr_MODE5::Construct, 72, "Brisco Mode5 style", "bbm/BBMgr_MODE5.cpp")
