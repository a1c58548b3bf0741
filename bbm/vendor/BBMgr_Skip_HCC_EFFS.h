// Scheme 166: the skip scheme, with the bad-block table page of the HCC EFFS file system in the
// last page of block 0 of each socket (little-endian fields):
//   0     42 23 1A BB                  2048  FF FF FF FF (spare bytes 0..3)
//   4     CRC of bytes 8..2047         2052  spare check word of bytes 0..2047
//   8     count L (16 bits)            2056  53 74 98 78
//   10+2k bad block k (16 bits)        2060  FF to the page's end
//   10+2L FF up to byte 2047
#ifndef BBMGR_SKIP_HCC_EFFS_H
#define BBMGR_SKIP_HCC_EFFS_H

#include "BBHostMem.h"
#include "BBMgr_Skip.h"

class BBMgr_Skip_HCC_EFFS : public BBMgr_Skip {
 public:
  BBMgr_Skip_HCC_EFFS(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS), m_PageBytes(m_page_sz_bytes) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_HCC_EFFS() override;

  static constexpr u32 TABLE_BYTES = 2048;  // the table and what its CRC and check word cover
  static constexpr u32 CRC_OFFSET = 4;
  static constexpr u32 COUNT_OFFSET = 8;
  static constexpr u32 LIST_OFFSET = 10;
  static constexpr u32 CHECK_OFFSET = 2052;
  static constexpr u32 SIGNATURE2_OFFSET = 2056;
  static constexpr u32 PAGE_BYTES_MIN = 2060;

  u32 m_PageBytes;

 private:
  // The check word of `length` bytes of `data`, stored little-endian at `out`.
  static void CalculateECC_SpareArea(u8* out, const u8* data, u32 length);
  // The table CRC of `length` bytes of `data`, stored little-endian at `out`; returns it.
  static u32 CalculateECC_Page63_CRC32(u8* out, const u8* data, u32 length);
  void TableBuild(u32 s);
  u8* TablePageGet(u32 s) const { return m_BBTPages.Get() + size_t(s) * m_PageBytes; }

  BBHostArray<u8> m_BBTPages;  // the four table pages, one after the other
};

#endif
