// Scheme 237, "Skip MPF KWPS" (class BBMgr_MPF_KWSP): up to 16 QMP partitions with Attribute
// ("QMP Partition 1 Start" .. "QMP Partition 16 Attribute", all required; the attribute is read
// and not used), each skip-mapped per socket from its Start; only each partition's first Length
// blocks and block 0 are programmed. Block 0 of every device carries the device's own bad-block
// list: pages 0..2 the list page, page 3 the status page, each with a CRC-16 (0x8005, preset
// 0x4F4E, most significant bit first, stored low byte first) and the 13 check bytes of the BCH-8
// code over GF(2^13) of each 512-byte quarter at spare bytes 4 + 14k.
//
// List page: BA DD B1 0C, the count c (big-endian u16), the c listed blocks (big-endian u16), the
// CRC of bytes 0 .. 5 + 2c, FF. Status page: "STAT", c, 00 01, 00 01, six 00, FF up to 1265, four
// 00 at 1266, FF up to 2019, the CRC of bytes 0..2019 at 2020, FF. Block 0 always translates to
// physical block 0. The pages are built in the host work space (two pages a socket).
#ifndef BBMGR_SKIP_MPF_KWPS_H
#define BBMGR_SKIP_MPF_KWPS_H

#include "BBPartitionScheme.h"

class BBMgr_MPF_KWSP : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 LIST_PAGES = 3;
  static constexpr u32 STATUS_PAGE = 3;
  static constexpr u32 QUARTERS = 4;
  static constexpr u32 QUARTER_BYTES = 512;
  static constexpr u32 CHECK_BYTES = 13;
  static constexpr u32 CHECK_FIRST = 4;  // spare byte of quarter 0's check bytes
  static constexpr u32 CHECK_STRIDE = 14;

  BBMgr_MPF_KWSP(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_MPF_KWSP() override;

  // Socket s's list page and status page in the work space.
  u8* ListPageGet(u32 s) const { return m_workspace_p + size_t(2 * s) * m_page_sz_bytes; }
  u8* StatusPageGet(u32 s) const { return ListPageGet(s) + m_page_sz_bytes; }

  // The 13 check bytes of 512 data bytes.
  static void bch_compute_checks(const u8* data, u8* check);

  u32 m_main_bytes;
  u32 m_spare_bytes;
  u32 m_raw_page_bytes;
  u32 m_raw_block_bytes;
  u8* m_workspace_p = nullptr;

 protected:
  void MapFill(u32 s) override;

 private:
  void PagesBuild(u32 s);
  void SpareChecksPut(u8* page) const;
};

#endif
