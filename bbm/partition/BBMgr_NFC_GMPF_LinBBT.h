// Scheme 160, "Multi-Partition w NFC an BBT": up to 16 QMP partitions in blocks ("QMP Partition 1
// Start" .. "QMP Partition 16 Length", all required; Start 0xFFFFFFFF = unused), each skip-mapped
// per socket from its own Start, with only the image part of each partition selected for
// programming. Page 0 of every block of the last partition in use carries the socket's bad-block
// table page instead of the image page (BBTablePage::NFC_LAYOUT, main table only), so that a boot
// loader reading through the i.MX NAND controller finds the device's bad blocks; with one partition
// no block carries it. The tables are rebuilt from the bad-block lists at every power-up.
//
// The body runs on in the later segments of the controller's page (as a 2 KiB page's reader takes
// it), so the bad blocks of every block of the device have their pair, and every segment gets its
// parity; for a device of up to 2,048 blocks only segment 0 holds pairs and the page is the one
// with the body in the first 512 bytes. A 16-bit bus gets the descriptor with the bytes of each
// word exchanged.
#ifndef BBMGR_NFC_GMPF_LINBBT_H
#define BBMGR_NFC_GMPF_LINBBT_H

#include "BBPartitionScheme.h"
#include "BBSchemePages.h"
#include "BBTablePage.h"

class BBMgr_NFC_GMPF_LinBBT : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MARK_LIST_ENTRIES = 64;

  BBMgr_NFC_GMPF_LinBBT(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int FillBadBlocksWithZeros() override { return 1; }
  ~BBMgr_NFC_GMPF_LinBBT() override;

  // Socket s's table page as built at the last power-up.
  const u8* TablePageGet(u32 s) const { return m_tables.BuffersReady() ? m_tables.BufferGet(s) : nullptr; }

 protected:
  bool MapBlocks() override;

 private:
  friend struct LinBbtState;  // what the host-side checks read of the table placement
  void TablesBuild();

  BBSchemePages m_tables;
  u32 m_table_start;
};

#endif
