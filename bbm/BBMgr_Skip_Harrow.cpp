#include "BBMgr_Skip_Harrow.h"

#include <iterator>

#include "ose.h"

namespace {

// x8: the target's flash driver finds the mark in spare bytes 5, 21, 37 and 53.
constexpr BadBlockMgr::SpecialBBMarkCode MARKS_X8[] = {
    {5, BadBlockMgr::BBMARK_LOW_OR}, {21, BadBlockMgr::BBMARK_LOW_OR},
    {37, BadBlockMgr::BBMARK_LOW_OR}, {53, BadBlockMgr::BBMARK_LOW_OR}};
constexpr BadBlockMgr::SpecialBBMarkCode MARKS_X16[] = {{0, BadBlockMgr::BBMARK_WORD}};

}  // namespace

BBMgr_Skip_Harrow::~BBMgr_Skip_Harrow() {
  dbgprintf("BBMgr_Skip_Harrow: dtor\n");
  SpecialBBMarkListFree(m_bb_mark_list_p);
}

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_Harrow)

void BBMgr_Skip_Harrow::Initialize() {
  dbgprintf("BBMgr_QuillMP::Initialize ()\n");
  BadBlockMgr::Initialize();
  if (!LargePageCheck()) return;
  m_req_good_start = 0;
  m_req_good_count = REQUIRED_GOOD_BLOCKS;
  SpecialBBMarkListBuild(m_bb_mark_list_p, {m_spare_sz, MARKS_X8, u32(std::size(MARKS_X8)), MARKS_X16,
                                            u32(std::size(MARKS_X16)),
                                            ErrMsgDataWidth, false});
}

int BBMgr_Skip_Harrow::ReportBadBlock(u16 sockets, u32 block) {
  return ReportBadBlockOutsideArea(sockets, block, m_req_good_start, m_req_good_count, "BBMgr_Skip_Harrow");
}

BBM_REGISTER_SCHEME(BBMgr_Skip_Harrow::Construct, 88, "Skip_Harrow", "bbm/BBMgr_Skip_Harrow.cpp")
