// Scheme 197, "Skip_iMX51_2Kpage": an i.MX51 system on 2,048-byte pages. Image blocks are placed
// by the skip rule over the whole device; the operator's partitions ("SMP Partition Number",
// "SMP Partition 1 Start" .., main-area byte addresses) only choose the blocks programmed. Page 0
// of the last two blocks carries the socket's 2-bit bad-block table: "1tbB" 01 FF FF FF on block
// n - 2, "Bbt0" 01 FF FF FF on block n - 1, at bytes 512..519 after the 512 body bytes (blocks
// 0..2,047), and the i.MX51 8-byte BCH-4 code of bytes 0..519 at 520..527; every other byte FF.
// The two table blocks map to themselves on every socket.
#ifndef BBMGR_SKIP_IMX51_2KPAGE_H
#define BBMGR_SKIP_IMX51_2KPAGE_H

#include "BBHostMem.h"
#include "BBPartitionScheme.h"
#include "BBSchemePages.h"

class BBMgr_Skip_iMX51_2Kpage : public BBPartitionScheme<BBMgr_Skip> {
 public:
  static constexpr u32 TABLE_BLOCKS = 2;
  static constexpr u32 BODY_BYTES = 512;
  static constexpr u32 SIGNATURE_AT = 512;
  static constexpr u32 ECC_AT = 520;
  static constexpr u32 PAGE_MAIN_BYTES = 2048;
  static constexpr u32 TABLE_AREA_BYTES = 0x4200;

  BBMgr_Skip_iMX51_2Kpage(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  ~BBMgr_Skip_iMX51_2Kpage() override;

  // Table page j (0: block n - 2, 1: block n - 1) of socket s.
  u8* TablePageGet(u32 s, u32 j) const { return m_table_p.Get() + (size_t(2) * s + j) * m_raw_page_bytes; }
  // The byte of `block` in the table body and the mask that clears its pair.
  static void ParseBlockNum(u32 block, u32* index, u8* mask);
  // The 8-byte code of 520 bytes.
  static void ECC_Skip_iMX51_8BYTE(const u8* data, u8* ecc);

  u32 m_main_bytes;
  u32 m_spare_bytes;
  u32 m_raw_page_bytes;
  u32 m_raw_block_bytes;

 protected:
  bool MapBlocks() override;

 private:
  void Selection();
  // The blank pages: signature, FF body, code.
  void TablesBlank();
  // False when the firmware ended the job.
  bool TableBlocksCheck(u32 s);

  BBHostArray<u8> m_table_p;
  BBSchemePages m_page_buf_p;
};

#endif
