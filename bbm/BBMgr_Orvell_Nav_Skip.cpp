#include "BBMgr_Orvell_Nav_Skip.h"

#include <iterator>

#include "ose.h"

namespace {

constexpr BadBlockMgr::SpecialBBMarkCode MARKS_X8[] = {{5, BadBlockMgr::BBMARK_LOW}};

}  // namespace

BBMgr_Orvell_Nav_Skip::~BBMgr_Orvell_Nav_Skip() {
  dbgprintf("BBMgr_Orvell_Nav_Skip: dtor\n");
  SpecialBBMarkListFree(m_bb_mark_list_p);
}

BBM_SCHEME_CONSTRUCT(BBMgr_Orvell_Nav_Skip)

void BBMgr_Orvell_Nav_Skip::Initialize() {
  // 8-bit parts only: a 16-bit bus is refused with the message of the other widths.
  SpecialBBMarkListBuild(m_bb_mark_list_p, {MARK_LIST_ENTRIES, MARKS_X8, u32(std::size(MARKS_X8)), nullptr, 0,
                                            ErrMsgDataWidth, true});
  BadBlockMgr::Initialize();
}

BBM_REGISTER_SCHEME(BBMgr_Orvell_Nav_Skip::Construct, 150, "Orvell Navigation large blocks", "bbm/BBMgr_Orvell_Nav_Skip.cpp")
