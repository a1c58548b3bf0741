// What the ICERA loader schemes share (152 with a 14-bit code per stretch, 240 with a 52-bit code
// and a fifth boot-copy word): the device areas, their placement, the header and bitmap pages of
// the header blocks, the area checks at power-up and the bitmap read-back.
//
// Areas (logical blocks): 0 .. H - 1 the header blocks (not translated); H .. F - 1 the boot area,
// K copies of B blocks from H, then F - (H + B x K) spare blocks (left out of the job); from F up
// to five file-system partitions, each its data blocks and behind them the bad blocks it
// tolerates. Each area is skipped from its own first block, so a bad block moves only its own
// area's blocks.
//
// Header page (page 0 of header block h, from the image's page, little-endian): 0..3 the checksum
// of bytes 4..59, 16..19 the device's blocks, 20..23 h, 24..39 the physical blocks of the first
// blocks of boot copies 0..3 on this socket. Bitmap page (page 1): bit b mod 8 of byte b / 8 set
// for each listed bad block, the rest of the main area 0, the spare FF. Both pages carry a code per
// 528-byte stretch j = 0..3 of the raw page at spare bytes 8.. of spare group j, filled in
// stretch order. On a 16-bit bus the page is taken with the bytes of each word exchanged.
//
// A scheme supplies its texts and three hooks: the extra header fields, the codes of a page and
// their check on a page read back.
#ifndef BBICERASCHEME_H
#define BBICERASCHEME_H

#include "BBHostMem.h"
#include "BBSchemePages.h"
#include "BadBlockMgr.h"

class BBIceraScheme : public BadBlockMgr {
 public:
  static constexpr u32 PARTITIONS = 5;
  static constexpr u32 STRETCHES = 4;
  static constexpr u32 STRETCH_BYTES = 528;
  static constexpr u32 PAGE_BYTES = STRETCHES * STRETCH_BYTES;
  static constexpr u32 SPARE_GROUP_BYTES = 16;
  static constexpr u32 CODE_AT = 8;  // in the spare group
  static constexpr u32 HEADER_PAGE = 0;
  static constexpr u32 BITMAP_PAGE = 1;
  static constexpr u32 CHECKSUM_FIRST = 4;
  static constexpr u32 CHECKSUM_BYTES = 56;
  static constexpr u32 BLOCKS_FIELD = 16;
  static constexpr u32 COPY_FIELD = 20;
  static constexpr u32 BOOT_FIELDS = 24;
  static constexpr u32 BOOT_COPIES_NAMED = 4;

  // The scheme's own texts.
  struct Texts {
    const char* initialize;  // the debug line that opens Initialize
    const char* summary;     // the first debug line of the summary
  };

  BBIceraScheme(BBM_CTOR_PARAMS, const Texts& texts);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return SkipBlocksProgGet(); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BBMDisturbBlankCheck() override { return m_dwMaxBBallowedWithinHeaderArea != 0; }
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16** data) override;
  int BB_TableGetNumPages() override { return int(m_dwNumHeaderCpy); }
  int BB_GetBadBlockInfo(u8* map) override;

  // Index 0..4 of the partition in use whose data blocks hold the block, else -1.
  int FindFSPartition(u32 block) const;
  bool PartitionUsed(u32 i) const { return m_fs_start[i] < SkipBlocksProgGet() && m_fs_blocks[i] != 0; }
  // The checksum of the header words: over len / 4 groups d0 d1 d2 d3 the sum of (d0 << 8) +
  // (d1 << 16) + d2, its carries above 16 bits folded in once, complemented.
  static u32 CalculateChecksumI4(const u8* buffer, u32 len);

  int m_last_table_page = -1;
  BBHostArray<u8> m_BadBlockInfo_p;  // bit s of block b: the bitmap read from socket s marks b bad
  u32 m_dwNumHeaderCpy = 4;
  u32 m_dwMaxBBallowedWithinHeaderArea = 0;
  u32 m_dwBootCodeBlocks = 1;
  u32 m_dwBootCodeCopies = 4;
  u32 m_dwImageFSStartBlock = 16;
  u32 m_fs_start[PARTITIONS] = {};
  u32 m_fs_blocks[PARTITIONS] = {};
  u32 m_fs_bb_max[PARTITIONS] = {};
  u32 m_boot_spare = 0;

 protected:
  // Socket s's header fields after the boot copies' words, before the checksum (240's fifth word).
  virtual void HeaderExtraPut(u32 s, u8* page) {}
  // The codes of the STRETCHES stretches of the page, in stretch order.
  virtual void PageCodesPut(u8* page) = 0;
  // The page as read back carries the codes it was built with; false posts the mismatch.
  virtual bool PageCodesValid(u8* page, int index, u32 s) = 0;

  // The 16-bit view of a page: the bytes of each word exchanged on a 16-bit bus, else nothing.
  void WordView(u8* page) const;

  const Texts& m_texts;
  BBSchemePages m_hdr;
  BBSchemePages m_map;
  BBSchemePages m_ecc;

 private:
  bool SettingsRead();
  bool PartitionsRead();
  void HeaderBuild(u32 h, const u8* image, u8* const* pages);
  void BitmapBuild(u32 s, u8* page) const;
  // The checks of one socket's areas; false when the firmware ended the job.
  bool AreasCheck(u32 s, bool& go_on);
  bool Fail(u32 s, const char* text);
};

#endif
