// Scheme 249, "Multi bad block scheme multi partition style" (the BCH-4 table variant): up to 16
// partitions ("ALG_MBBS: Partition %d Start|Length|Size", blocks) in two strategies: partitions
// 0 .. "ALG_MBBS: BBS 0 partition" keep every good block at its own address, checked in groups of
// G blocks ("MBBS BCH4: Blocks Group for U-Boot"; a group without a good block fails the socket);
// the later ones are skip-mapped from their Start. A versioned 2-bit bad-block table ("Bbt0" on
// logical n - 1, mirror "1tbB" on n - 2) goes into page 0 of the first two good blocks searched
// downward from "BB-Table location" over "BB-Table reserved block number" blocks.
//
// Table page, logical layout: body bytes 0 .. n/4 - 1 (block b in byte b / 4, pair 2 (b mod 4)),
// FF to 2047; at 2048 + 8k the 8 BCH-4 check bytes of main quarter k; 2104..2107 the signature,
// 2108 the version. Device layout (programmed): quarter k at 520k, its checks at 520k + 512, bytes
// 2080..2111 as in the logical layout. At power-up the tables are read back: a socket with a table
// keeps its bits and gets the version raised by one; the others get a new table (version FF, or
// the operator's "MBBS BCH4: BB-Table Init Version").
#ifndef BBMGR_MBBS_MPF_BCH4_H
#define BBMGR_MBBS_MPF_BCH4_H

#include "BBHostMem.h"
#include "BBPartitionScheme.h"
#include "BBSchemePages.h"

class BBMgr_MBBS_MPF_BCH4 : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 SLOTS = 16;
  static constexpr u32 QUARTERS = 4;
  static constexpr u32 QUARTER_BYTES = 512;
  static constexpr u32 CHECK_BYTES = 8;
  static constexpr u32 CHECKS_AT = 2048;     // logical layout
  static constexpr u32 DEVICE_QUARTER = 520;  // device layout stride
  static constexpr u32 TAIL_AT = 2080;
  static constexpr u32 MAGIC_AT = 2104;
  static constexpr u32 VERSION_AT = 2108;
  static constexpr u32 LARGE_PAGE_BYTES = 2048;
  static constexpr u8 EXIST_NONE = 0xF0;
  static const char* const m_sTableMagic[2];
  static const u8 m_saBBMark[4];

  BBMgr_MBBS_MPF_BCH4(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BBMDisturbBlankCheck() override { return 1; }
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16** data) override;
  int BB_TableGetNumPages() override { return int(m_bbt_reserved); }
  int BB_GetBadBlockInfo(u8* map) override;
  ~BBMgr_MBBS_MPF_BCH4() override;

  void ConvertLogicPageToPhysicalPage(const u8* logic, u8* phys) const;
  void ConvertPhysicalPageToLogicPage(const u8* phys, u8* logic) const;
  bool IsPartitionUsed(u32 n) const { return m_parts.IsPartitionUsed(n); }
  u8* LogicPageGet(u32 s) const { return m_bbt_logic.BufferGet(s); }

  u32 m_bbs_part = 0;
  u32 m_bbt_location;
  u32 m_bbt_reserved = 4;
  u32 m_uboot_group = 3;
  u32 m_bbt_init_version = 0;
  u8 m_bbt_reset = 0;
  u8 m_BBTExist = 0;

 protected:
  bool MapBlocks() override;

 private:
  bool MapBlocks_Branch1(u32 s);
  bool MapBlocks_Branch2(u32 s);
  bool MapBlocks_BBT(u32 s);
  void CreateBBT();
  bool Bad(u32 s, u32 block) const { return m_bad_map_p[s][block] != 0; }

  BBHostArray<u8> m_bad_map_p[MAX_SOCKET_NUM];  // 1 = listed bad
  BBHostArray<u8> m_good_req_p;                 // 1 = required good
  BBSchemePages m_bbt_logic;
  BBSchemePages m_bbt_phys;
};

#endif
