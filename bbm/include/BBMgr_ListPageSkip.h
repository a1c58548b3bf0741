// The list-page skip schemes (53, 72): the first good block of each device holds a page that
// lists the device's bad blocks, and the image follows in the good blocks after it. "device
// blocks offset" moves the image further in by that many skip positions; the list block is then
// not written. The members differ in the page's header and in whether the list block takes the
// place of the image's last block.
//
// Layout of one socket with offset 0: skip position 0 (the first good block) is the list block,
// every page of it the list page; image block b is at skip position b + 1. With offset n > 0,
// image block b is at skip position b + n + 1 and positions 0 to n are left alone.
#ifndef BBMGR_LISTPAGESKIP_H
#define BBMGR_LISTPAGESKIP_H

#include "BBMgr_Skip.h"
#include "BBSchemePages.h"

class BBMgr_ListPageSkip : public BBMgr_Skip {
 public:
  // Where a member's list page differs. Bytes 0-12 hold the text, 13 is 00, 14-15 FF FF; from
  // byte 16 the count of listed bad blocks + 1 (little-endian), zeros up to the first entry, then
  // each listed block in list order as 2 bytes, low byte first; FF to the end of the whole page.
  struct Layout {
    const char* text;          // 13 ASCII characters
    u32 count_bytes;           // bytes of the count at byte 16
    u32 first_entry;           // byte of the first entry
    bool list_in_image;        // the list block counts only when the image fills the capacity
    bool list_block_selected;  // Initialize selects the list block for erase and program
    const char* offset_setting;
  };
  static constexpr u32 TEXT_BYTES = 13;
  static constexpr u32 COUNT_AT = 16;

  BBMgr_ListPageSkip(BBM_CTOR_PARAMS, const Layout& layout) : BBMgr_Skip(BBM_CTOR_ARGS), m_layout(&layout) {}

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  using BBMgr_Skip::BlockNumTranslate;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;

  // Skip positions left for the image: the device less the offset and the maximum of bad blocks.
  u32 CapacityGet() const { return m_dev_blocks - m_blk_offset - m_blk_bad_max; }
  // The logical block written with the list pages (none with an offset).
  bool IsListBlock(u32 block) { return m_blk_offset == 0 && u64(block) + 1 == NumBlocksProgGet(); }
  // Socket s's list page (valid after a power-up).
  const u8* ListPageGet(u32 s) const { return m_list_pages.BufferGet(s); }

  const Layout* m_layout;
  u32 m_blk_offset = 0;
  BBSchemePages m_list_pages;

 private:
  void ListPagesBuild();
};

#endif
