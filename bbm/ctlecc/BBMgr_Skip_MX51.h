// Scheme 177, "Skip_MX51": the i.MX51 member of the boot-structure family, for devices with
// 4,096 + 224-byte pages (on any other page Initialize ends with error 40; this part's 2,048 + 64
// cannot run it). The boot structure is four pages of 4,320 bytes (0x4380) in chunks of 538 bytes
// (524 data bytes and a 14-byte BCH code); logical offsets above 512 lie 26 bytes further on. Each
// socket's copy takes fixed words at 40, 56, 60 besides the family's fields, and the codes of
// chunks 0 and 1 are recomputed. The structure also names the block of a bad-block list page
// ("BADT", the socket's count and blocks, a code over bytes 0..523), rebuilt per socket with bad
// blocks. A 200-entry special bad-block mark list.
#ifndef BBMGR_SKIP_MX51_H
#define BBMGR_SKIP_MX51_H

#include "BBImxBootScheme.h"
#include "BBSchemePages.h"

class BBMgr_Skip_MX51 : public BBImxBootScheme {
 public:
  static constexpr u32 AREA_BYTES = 0x4380;
  static constexpr u32 STRUCTURE_PAGES = 4;
  static constexpr u32 CHUNK_GAP = 26;
  static constexpr u32 CHUNK_BYTES = 538;
  static constexpr u32 CHUNK_CODE_AT = 524;
  static constexpr u32 CODED_CHUNKS = 2;
  static constexpr u32 MAIN_BYTES = 4096;
  static constexpr u32 SPARE_BYTES = 224;
  static constexpr u32 MARK_LIST_ENTRIES = 200;
  static constexpr u8 LIST_SIGNATURE[4] = {0x42, 0x41, 0x44, 0x54};  // "BADT"
  static constexpr u32 LIST_COUNT_AT = 4;
  static constexpr u32 LIST_BLOCKS_AT = 8;
  static constexpr u32 LIST_BLOCKS_MAX = 129;  // the u32 entries below byte 524

  BBMgr_Skip_MX51(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int HasSpecialBBmark() override { return 1; }
  u16* GetSpecialBBmark() override { return m_mark_list_p; }
  ~BBMgr_Skip_MX51() override;

  friend struct Mx51State;  // what the host-side checks read of the list page's block

 protected:
  void CopyFinish(u32 s, u8* copy) override;

 private:
  void MarkListBuild();
  // The list page of every socket in its buffer, from the image page at data[0].
  void ListPagesBuild(u8** data);

  u16* m_mark_list_p = nullptr;
  u32 m_bbt_block = NO_TABLE;
  BBSchemePages m_pages;
};

#endif
