// Steps shared by the block jobs: status polls, a job page from the scheme with the sockets that
// receive it, the block range of a pass, error-bit allowances and the part's sector addresses.
#include "NandCommands.h"
#include "stdnand.h"

namespace {

constexpr u32 RESERVED4_STATUS_EVERY_POLL = 1u << 1;
constexpr u32 SMALL_PAGE_MAIN_WORDS = 1024;
constexpr u32 DEV_OP_READ_JOB = 13;  // the firmware's operation code of a read job

}  // namespace

void StdNand::ProgStatusCompareLoad() {
  CmpValueSet(ProgStatusValue());
  CmpMaskSet(u16(~(m_ReadyMask | 0x81)));
}

u8 StdNand::GangPoll(u32 polls, u32 spin, bool resend) {
  const bool again = resend && (m_DevParms_p->reserved4 & RESERVED4_STATUS_EVERY_POLL);
  u8 mask = 0;
  for (u32 i = 0; i < polls; ++i) {
    if (i > 0 && again) CmdWrite(nandcmd::STATUS);
    mask = GangRead();
    if (!mask) return 0;
    Spin(spin);
  }
  return mask;
}

bool StdNand::JobPageGet(ImagePageInfo& info, u32 block, u32 page, JobPage& pg, DEV_OP_E op) {
  pg = JobPage();
  pg.words = m_bb_mgr_p->NumWordsProgPerPageGet(block, page);
  if (pg.words > m_PageWords) {
    Fail(EXC_ASSERT, __LINE__, "assert failed: words per page <= m_PageWords");
    return false;
  }
  m_bb_mgr_p->PageDataGet(block, page, pg.mode, pg.data, info);
  if (pg.mode != BadBlockMgr::DATA_MODE_IMAGE && pg.mode != BadBlockMgr::DATA_MODE_SCHEME) {
    Fail(EXC_CONFIG, __LINE__, "unknown data mode of the scheme's page");
    return false;
  }
  pg.sockets = WindowGuard(op, block, page, pg.mode, pg.data, CheckDutlife(pg.mode, pg.data), pg.stop);
  return pg.sockets != 0 && !pg.stop;
}

void StdNand::ImageMarkCheck(ImagePageInfo& info, const JobPage& pg, u32 block, u32 page) {
  if (!m_bCheckBBMarkInData || m_bImageChecked) return;
  const int pages = GetBBMarkPages(int(block));
  for (int i = 0; i < pages; ++i) {
    if (u32(GetRealBBMarkPage(int(block), i)) != page) continue;
    const u16* codes = nullptr;
    if (m_bb_mgr_p->HasSpecialBBmark())
      codes = m_bb_mgr_p->GetSpecialBBmark();
    else if (m_DataWidth == 16 && m_MainWords < SMALL_PAGE_MAIN_WORDS)
      codes = default_BBmark_16bitsmallpage;
    // The data file's page: a page whose spare bytes the scheme writes itself is checked as the
    // image holds it.
    BadBlockMgr::DATA_MODE_E mode = pg.mode;
    u8* data[MAX_SOCKET_NUM];
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) data[k] = pg.data[k];
    m_bb_mgr_p->ImageMarkPageGet(block, page, mode, data, info);
    CheckImageBadBlkmark(pg.words, data, mode, block, page, codes);
    return;
  }
}

u32 StdNand::VerifyWordsGet(u32 block, u32 page, bool skipSpare) {
  const u32 words = m_bb_mgr_p->NumWordsProgPerPageGet(block, page);
  if (words > m_PageWords) {
    Fail(EXC_ASSERT, __LINE__, "assert failed: words per page <= m_PageWords");
    return 0;
  }
  return skipSpare && words > m_MainWords ? m_MainWords : words;
}

void StdNand::PageAllowanceSet(u32 block) {
  const u32 scheme = m_bb_mgr_p->ErrorBitsAllowedPerPage(int(block));
  m_ErrBitsAllowedPage = scheme < m_ErrBitsPerPageLimit ? scheme : m_ErrBitsPerPageLimit;
}

u32 StdNand::JobEndGet(const ImagePageInfo& info, u32 limit) {
  const u64 end = u64(info.start_sector) + info.num_sectors;
  return end < limit ? u32(end) : limit;
}

u32 StdNand::VerifyEndGet(const ImagePageInfo& info) {
  const bool read = m_FlashProgAPI_p->DevOpGet() == DEV_OP_READ_JOB;
  return JobEndGet(info, read ? m_bb_mgr_p->NumBlocksReadGet() : m_bb_mgr_p->NumBlocksProgGet());
}

bool StdNand::SectorAddressGet(u32 sector, u64* start, u32* size) {
  if (m_DevSectors_p) {
    if (sector >= m_DevParms_p->num_sectors) return false;
    *start = m_DevSectors_p[sector].start;
    *size = m_DevSectors_p[sector].size;
    return true;
  }
  u32 first = 0;
  for (const DEVSECTORGROUPS* g = m_DevSectorGroups_p; g && (g->sector_size || g->sector_count); ++g) {
    if (sector - first < g->sector_count) {
      *start = g->start + u64(sector - first) * g->sector_size;
      *size = g->sector_size;
      return true;
    }
    first += g->sector_count;
  }
  return false;
}
