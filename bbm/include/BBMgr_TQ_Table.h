// What the two TQ table schemes (227 and the partition scheme 244) share: the skip scheme's
// mapping kept in per-socket block maps, and the TQ_BBTable of every device, a main copy and a
// mirror, each in pages 0 and 1 of one of the two highest good blocks (logical N-1 and N-2).
//
// TQ_BBTable, one copy: the header page - "BBT", the copy number (00 main, 01 mirror) at byte 8,
// 02 at byte 13, the socket's count of listed bad blocks (u32 little-endian) at 16, bytes 0..30
// otherwise 00, the rest FF - and the bitmap page: two bits per block (11 good, 00 bad), block b
// in byte b / 4 at bit pair 2 (b mod 4). With "Hardware ECC" = 0 each page's spare bytes 2k, 2k + 1
// hold the 16-bit code of its main bytes 256k .. 256k + 255, low byte first; else they stay FF.
// The four page images of each socket live in the host work space, socket s from
// s x 4 x page bytes: main header, main bitmap, mirror header, mirror bitmap.
#ifndef BBMGR_TQ_TABLE_H
#define BBMGR_TQ_TABLE_H

#include "BBBlockMap.h"
#include "BBError.h"
#include "BBMgr_Skip.h"
#include "BBSchemePages.h"

class BBMgr_TQ_Table : public BBMgr_Skip {
 public:
  static constexpr u32 PAGE_IMAGES = 4;
  static constexpr u32 TABLE_MAIN_WORDS = 2048;
  static constexpr u32 BBMARK_OFFSET_2K = 48;
  static constexpr u32 CHUNK_BYTES = 256;
  static constexpr u32 HEADER_ZERO_BYTES = 31;
  static constexpr u32 COPY_OFFSET = 8;
  static constexpr u32 VERSION_OFFSET = 13;
  static constexpr u8 VERSION = 0x02;
  static constexpr u32 COUNT_OFFSET = 16;

  void BlockNumTranslate(u32 logical, u32* phys) override { BlockMapTranslate(m_log2phys, logical, phys); }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override {
    PageDataGetPages(block, page, mode, data, info, m_table_places);
  }
  void NewDevicesNotify() override;
  using BBMgr_Skip::BlockNumTranslate;

  // One 16-bit code per 256 bytes of `data` into out (low byte first), `length` a multiple of 256.
  static void NAND_m_Ecc1Calculate(const u8* data, u8* out, u32 length);
  // Marks `block` bad in the bitmap at work-space offset `offset` and in the mirror's bitmap.
  void SetMarkerInBBT0_and_BBT1(u32 block, u32 offset);
  void PutWordIntoWorkspace(u32 value, u32 offset);

  u32 m_bbt_main_bytes;
  u32 m_bbt_spare_bytes;
  u32 m_bbt_page_bytes;
  u32 m_bbt_block_bytes;
  u32 m_hw_ecc = 0;
  u8* m_ws_p = nullptr;

 protected:
  // Only parts with 2,048 main words per page (the marker then at spare byte 48); else `geometry`.
  BBMgr_TQ_Table(BBM_CTOR_PARAMS, const BBError& geometry);

  // After "Hardware ECC" is read: its event-log text into text[0..size) and the maps.
  void TableInitialize(char* text, u32 size);
  // The work space for the four sockets' page images; too small: error 545 with `text` followed
  // by the scheme's words.
  void WorkSpaceTake(char* text, u32 size, u16 line, const char* file);
  // Logical N-1 (main copy) on each socket's highest good block, N-2 (mirror) on the next below.
  void TableBlocksPlace();
  // A socket whose data blocks [first, first + count) land on a table block fails; false when the
  // firmware ends the job.
  bool TableBlocksCheck(u32 s, u32 first, u32 count);
  // Both copies of every socket from its list, with the software codes when asked.
  void TablePagesBuild();

  BBBlockMap m_log2phys;

 private:
  u8* PageImageGet(u32 s, u32 image) const { return m_ws_p + (size_t(s) * PAGE_IMAGES + image) * m_bbt_page_bytes; }
  void PageImagesReset(u32 s);

  BBSchemePages m_table_places;
};

#endif
