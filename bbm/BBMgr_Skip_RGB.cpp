#include "BBMgr_Skip_RGB.h"

#include <iterator>

#include "ose.h"

namespace {

constexpr BadBlockMgr::SpecialBBMarkCode MARKS_X8[] = {{5, BadBlockMgr::BBMARK_LOW}};
constexpr BadBlockMgr::SpecialBBMarkCode MARKS_X16[] = {{0, BadBlockMgr::BBMARK_WORD}};

}  // namespace

BBMgr_Skip_RGB::~BBMgr_Skip_RGB() {
  dbgprintf("BBMgr_Skip_RGB: dtor\n");
  SpecialBBMarkListFree(m_bb_mark_list_p);
}

BBM_SCHEME_CONSTRUCT(BBMgr_Skip_RGB)

void BBMgr_Skip_RGB::Initialize() {
  dbgprintf("BBMgr_QuillMP::Initialize ()\n");
  // The base reads the same two settings as its own required-good area and refuses one that ends
  // beyond the device, so the area below lies inside it.
  BadBlockMgr::Initialize();
  if (!LargePageCheck()) return;
  if (!BBM_REQUIRED_FEATURE(m_spec_func_needed_good_blk_start, &m_req_good_start)) return;
  if (!BBM_REQUIRED_FEATURE(m_spec_func_needed_good_blk_size, &m_req_good_count)) return;
  dbgprintf("RequiredGood Block start=#%d, Number of Required good block=#%d\n", int(m_req_good_start),
            int(m_req_good_count));
  SpecialBBMarkListBuild(m_bb_mark_list_p, {m_spare_sz, MARKS_X8, u32(std::size(MARKS_X8)), MARKS_X16,
                                            u32(std::size(MARKS_X16)),
                                            ErrMsgDataWidth, false});
}

int BBMgr_Skip_RGB::ReportBadBlock(u16 sockets, u32 block) {
  return ReportBadBlockOutsideArea(sockets, block, m_req_good_start, m_req_good_count, "BBMgr_Skip_RGB");
}

BBM_REGISTER_SCHEME(BBMgr_Skip_RGB::Construct, 94, "Skip with Required Good Blocks", "bbm/BBMgr_Skip_RGB.cpp")
