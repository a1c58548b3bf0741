// Scheme 16: the Windows CE style replacement table (BBFI). Every image block keeps its own block
// unless it is bad; a bad block is replaced by a good block taken from the top of the device
// downwards, below the table block, the device's last good block. The table block's first page
// is the image's first page (a header programmed nowhere else); its other pages hold the count and
// one 16-bit entry per device block. Every other image page moves up one page: device page p of a
// block receives image page p + 1, and its last page the next block's first.
//
// Table pages: a page's main area holds main bytes / 2 words (the count and the first entries,
// then the next entries page by page), followed by the spare area of the image's first page with
// make_ecc_512 of the page's first 512 bytes at spare bytes 8..10; the last, partly filled page
// keeps an erased spare. Entries are 0xFFFF for a good block, else the replacement's low 16 bits.
#ifndef BBMGR_SAMMS_H
#define BBMGR_SAMMS_H

#include "BBHostMem.h"
#include "BadBlockMgr.h"

class BBMgr_SamMS : public BadBlockMgr {
 public:
  static constexpr u16 GOOD_ENTRY = 0xFFFF;

  BBMgr_SamMS(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return SkipBlocksProgGet(); }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_SamMS() override;

  // The address of block j's entry in a socket's table.
  u8* GetPointerToBlockInBBFI(u8* table, u32 j) const;
  // The table block's logical number: the last logical block.
  u32 TableLogicalGet() const { return m_dev_blocks - m_blk_bad_max - 1; }
  u8* TableGet(u32 s) const { return m_BBFITable.Get() + size_t(s) * m_BBFITableBytes; }

  u32 m_TableBlk[MAX_SOCKET_NUM];
  u32 m_ReplCount[MAX_SOCKET_NUM];
  u32 m_NextRepl[MAX_SOCKET_NUM];
  u32 m_BBFITableBytes;  // (pages per block - 1) pages
  u32 m_SpareBytes;

 private:
  void TableBuild(u32 s);
  bool Bad(u32 s, u32 block) const { return BadBlocksInRange(s, block, block) != 0; }
  // Completes table page n: the template spare with the page's ECC.
  void TablePageSpareWrite(u8* table, u32 n);
  // The image page at byte `offset` into `page`; what the host does not have of it reads 0xFF.
  void ImagePageFetch(u64 offset, u8* page);

  BBHostArray<u8> m_BBFITable;  // four tables
  BBHostArray<u8> m_HeaderPage;  // the image's first page
  BBHostArray<u8> m_NextPage;    // an image page fetched for the last page of a job's last block
  BBHostArray<u8> m_SpareTemplate;
};

#endif
