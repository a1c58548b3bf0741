// Scheme 184, "Multiple Partition Uboot": the generic partition scheme (116) whose devices also
// carry the boot loader's bad-block tables in page 0 of their last two blocks, the main table
// ("Bbt0") in the last block and its mirror ("1tbB") in the block before, both in the i.MX NAND
// controller's page layout (BBTablePage::NFC_LAYOUT: four 528-byte segments, each with its
// parity); the other pages of both blocks are written FFh. The two blocks are their own physical
// blocks on every socket; a socket with a bad block among the last four is failed.
//
// The scheme also offers the page-check style of bad-block detection: the scan reads page 0 of
// every block and a block is bad on the sockets where bytes 512, 517 and 2048 all read other than
// FFh (a page that reads 00h throughout, not the factory mark alone).
//
// Only the large page of this part, 2,048 + 64 bytes on an 8-bit bus, is laid out so; other pages
// are refused at Initialize.
#ifndef BBMGR_MPF_UBOOT_H
#define BBMGR_MPF_UBOOT_H

#include "BBMgr_GenericMPF.h"
#include "BBHostMem.h"
#include "BBSchemePages.h"
#include "BBTablePage.h"
#include "BBTableReadBack.h"

class BBMgr_MPF_Uboot : public BBMgr_GenericMPF {
 public:
  // The table blocks: the last two of the device; the table area checked: the last four.
  static constexpr u32 TABLE_BLOCKS = 2;
  static constexpr u32 TABLE_AREA_BLOCKS = 4;
  // The bytes of page 0 that the page check reads.
  static constexpr u32 CHECK_BYTES[3] = {512, 517, 2048};

  BBMgr_MPF_Uboot(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  using BBMgr_GenericMPF::BlockNumTranslate;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int index, int block, int& page, u16* expect, u16* mask) override;
  int BB_MarkAnalyzePageResult(int index, int block, u16* result) override;
  int BB_MarkGetNumPages(int block) override { return 1; }
  int BB_GetBadBlockInfo(u8* map) override { return m_bad_map.MapCopy(map) ? 1 : 0; }
  ~BBMgr_MPF_Uboot() override;

  // Image mode, every socket the blank page.
  virtual void GetBlankPage(DATA_MODE_E& mode, u8** ptrs);
  // Scheme mode, every socket its table page from its list: type 1 the main table, 2 the mirror.
  virtual void GetBBTable(int type, DATA_MODE_E& mode, u8** ptrs);

  const BBTableReadBack& BadMapGet() const { return m_bad_map; }

 private:
  BBHostArray<u8> m_blank_page;
  BBSchemePages m_tables;
  BBHostArray<u16> m_mark_expect;
  BBHostArray<u16> m_mark_mask;
  BBTableReadBack m_bad_map;
};

#endif
