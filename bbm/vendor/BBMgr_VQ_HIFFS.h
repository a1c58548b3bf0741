// Scheme 214: every image block on its own block, a bad one replaced, per socket, by a block taken
// from the top of a reserve area of m_blk_bad_max + 2 blocks at the device's end. The replacements
// are recorded in a 512-byte BBM map sector, written per socket into page 0 of the two map blocks
// (the two lowest good blocks of the reserve), once with version 1 and once with version 0. The
// image leaves the two logical blocks that take the map sectors empty; the rest of the reserve is
// not programmed from the image.
#ifndef BBMGR_VQ_HIFFS_H
#define BBMGR_VQ_HIFFS_H

#include "BBHostMem.h"
#include "BadBlockMgr.h"

class BBMgr_VQ_HIFFS : public BadBlockMgr {
 public:
  static constexpr u32 BAD_MAX = 120;  // the sector has entries for 120 reserve blocks
  static constexpr u32 SECTOR_BYTES = 512;
  static constexpr u32 VERSION_OFFSET = 4;
  static constexpr u32 ENTRY_OFFSET = 12;
  static constexpr u32 ENTRIES = 120;
  static constexpr u32 ZERO_OFFSET = 492;  // 16 zero bytes up to the checksum
  static constexpr u32 CHECKSUM_OFFSET = 508;
  // Entry values (little-endian u32); otherwise the bad image block replaced, byte 3 zero.
  static constexpr u32 ENTRY_GOOD = 0x00FFFFFF;
  static constexpr u32 ENTRY_MAP = 0x00FFFFFC;
  static constexpr u32 ENTRY_BAD = 0x00FFFFF9;
  static constexpr u32 ENTRY_NONE = 0xFFFFFFFF;  // beyond the reserve

  BBMgr_VQ_HIFFS(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_VQ_HIFFS() override;

  u32 m_Map_Blk_1 = 0;  // logical block of the version-0 copy
  u32 m_Map_Blk_2 = 0;  // logical block of the version-1 copy
  u32 m_rsv_start = 0;
  u32 m_Map_PhyBlk_1[MAX_SOCKET_NUM];
  u32 m_Map_PhyBlk_2[MAX_SOCKET_NUM];
  // Eight pages: the version-0 copy of sockets 0..3, then the version-1 copy of sockets 0..3.
  BBHostArray<u8> m_map_pages;

  u8* MapPageGet(u32 copy, u32 s) const { return m_map_pages.Get() + size_t(copy * MAX_SOCKET_NUM + s) * m_page_sz_bytes; }

 private:
  // Socket s's version-1 sector; false when a bad image block finds no replacement it can record.
  bool SectorBuild(u32 s, u8* sector);
};

#endif
