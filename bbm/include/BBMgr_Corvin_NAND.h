// Scheme 174: every good block of the data area stays in place and each listed bad block is
// replaced by a block of the reserved area that starts at N - M - 5 (counting upward). Five table
// blocks at the top of the device carry, per socket, a replacement map (BBM: one 16-bit index per
// block, replacement - (N - M - 5), FFFF = none) in two copies and a 2-bit bad-block bitmap (BBT)
// in two copies and the NFI block; each table page served carries 3-byte Hamming codes of its
// 512-byte sectors at spare bytes 40 + 3k, and page 0 of each table block spare byte 1 = 00 and a
// 4-character marker in the last four spare bytes. The scheme has its own factory mark list.
//
// Logical table blocks (D = image blocks - M): D-1 BBM copy 1 on the 5th good block from the top,
// D-2 BBM copy 0 on the 4th, D-3 BBT copy 1 on the 3rd, D-4 BBT copy 0 on the 2nd, D-5 the NFI
// block (BBT content) on the highest good block.
#ifndef BBMGR_CORVIN_NAND_H
#define BBMGR_CORVIN_NAND_H

#include <memory>

#include "BBHostMem.h"
#include "BBSchemePages.h"
#include "BadBlockMgr.h"

class BBMgr_Corvin_NAND : public BadBlockMgr {
 public:
  static constexpr u32 TABLE_BLOCKS = 5;
  static constexpr u32 MARK_LIST_ENTRIES = 64;
  static constexpr u32 CODE_SPARE_OFFSET = 40;
  static constexpr u32 SECTOR_BYTES = 512;
  static constexpr u32 MAX_BLOCKS = 8192;  // the BBM table fits one block
  static const char BBM1_MARKER[];
  static const char BBM0_MARKER[];
  static const char BBT1_MARKER[];
  static const char BBT0_MARKER[];
  static const char NFI_MARKER[];

  BBMgr_Corvin_NAND(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return SkipBlocksProgGet(); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int HasSpecialBBmark() override { return 1; }
  u16* GetSpecialBBmark() override { return m_special_mark_p; }
  ~BBMgr_Corvin_NAND() override;

  // Builds both tables of every socket; non-zero when the firmware ends the job after a socket
  // failed for want of replacement blocks.
  virtual int MapTableGenerate();
  // The (index + 1)-th block the socket does not list, counting up from N - M - 5, below the
  // socket's lowest table block; NO_BLOCK when none is left.
  virtual u32 FindReplacement(u32 block, u16 index, int socket);
  virtual void UPDATE_BBT(u32 block, u8* bbt);
  virtual void UPDATE_BBM(u32 block, u8* bbm, u32 replacement);
  virtual void InsertTableMarker(u32 logical, u8* page);

  u16 m_marker_len;
  u32 m_last_data_blk;  // N - M - 1
  u32 m_bbt_pages = 0;
  u32 m_bbm_pages = 0;
  u16* m_special_mark_p = nullptr;

 private:
  u32 DataBlocksGet() const { return m_img_blocks > m_blk_bad_max ? m_img_blocks - m_blk_bad_max : 0; }  // D
  u32 ReservedStartGet() const { return m_dev_blocks - m_blk_bad_max - TABLE_BLOCKS; }
  // The k-th (from 0) good block of socket s counting down from the device's last block.
  u32 TableBlockGet(u32 s, u32 k) const;
  void MarkListBuild();
  void SectorCodesSet(u8* page) const;

  std::unique_ptr<u8[]> m_blank_page_p;
  BBHostArray<u8> m_bbm_p[MAX_SOCKET_NUM];
  BBHostArray<u8> m_bbt_p[MAX_SOCKET_NUM];
  BBSchemePages m_out_pages;          // the table page served, with its codes and marker
  u32 m_table_low[MAX_SOCKET_NUM] = {};  // the lowest table block per socket
};

#endif
