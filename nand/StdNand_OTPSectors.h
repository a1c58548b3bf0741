// The walks over the part's OTP sector table that every OTP operation makes: the pages of a job's
// sector range with their place in the image window, and the pages a blank check covers.
#ifndef STDNAND_OTPSECTORS_H
#define STDNAND_OTPSECTORS_H

#include <cstdint>

#include "stdnand.h"

namespace otp_sectors {

constexpr int SECTORS_STOP = -1;  // a step's answer: no further sector, no failure

// A zero entry ends the table.
inline bool TableEnd(const NAND_OTP_Sector& e) { return !e.sector && !e.block && !e.page && !e.column; }

}  // namespace otp_sectors

template <class F>
int StdNand::OTPSectorsRun(ImagePageInfo& info, bool all, F step) {
  FlashProgAPI* api = m_FlashProgAPI_p;
  u64 base = 0;
  u32 size = 0;
  const u64 first = info.start_sector, end = first + info.num_sectors;
  const NAND_OTP_Sector* e = m_OTPInfo_p ? m_OTPInfo_p->otp_sectors_p : nullptr;
  for (u32 i = 0; e && i < m_OTPInfo_p->num_otp_sectors; ++i, ++e) {
    if (otp_sectors::TableEnd(*e)) break;
    if (e->sector < first || e->sector >= end || (!all && !api->SectorSelGet(1, e->sector))) continue;
    u64 at = 0;
    if (!SectorAddressGet(info.start_sector, &base, &size) || !SectorAddressGet(e->sector, &at, &size)) {
      Fail(EXC_RANGE, __LINE__, "OTP sector lies beyond the part's address map");
      return ALG_READ_FAIL;
    }
    // The page must lie wholly inside the image window.
    const u64 offset = (at - base) * m_DataWidth / 8;
    const u32 bytes = size * m_DataWidth / 8;
    const std::uintptr_t beg = reinterpret_cast<std::uintptr_t>(info.beg_data_p);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(info.end_data_p);
    const u64 window = last >= beg ? u64(last - beg) + 1 : 0;
    if (offset + bytes > window) {
      Fail(EXC_RANGE, __LINE__, "OTP sector lies outside the image window");
      return ALG_READ_FAIL;
    }
    const int result = step(i, *e, info.beg_data_p + size_t(offset), size * 8 / m_DataWidth);
    if (result) return result;
  }
  return ALG_OK;
}

template <class F>
int StdNand::OTPBlankSectorsRun(F step) {
  FlashProgAPI* api = m_FlashProgAPI_p;
  const NAND_OTP_Sector* e = m_OTPInfo_p ? m_OTPInfo_p->otp_sectors_p : nullptr;
  for (u32 i = 0; e && i < m_OTPInfo_p->num_otp_sectors; ++i, ++e) {
    if (otp_sectors::TableEnd(*e)) break;
    if (!m_bForceOTPBlankCheck && !api->SectorSelGet(1, e->sector)) continue;
    u64 at = 0;
    u32 size = 0;
    if (!SectorAddressGet(e->sector, &at, &size)) {
      Fail(EXC_RANGE, __LINE__, "OTP sector lies beyond the part's address map");
      return ALG_BLANK_FAIL;
    }
    const int result = step(i, *e, size * 8 / m_DataWidth);
    if (result) return result;
  }
  return ALG_OK;
}

#endif
