// Scheme 222: the top blocks of the device form a reserved area. The bad block of rank k (the
// k-th lowest listed block) is replaced by block X - k, X a host-given block at the reserved
// area's top; a replacement that is itself listed is followed to its own replacement. The
// (bad, replacement) pairs are written into logical block 0 of the image: a header in page 0 and
// the pair list in the table page (page 63 of 2,048-byte pages, from main byte 1024; page 30 of
// 512-byte pages, from byte 0), each page with a 32-bit bit-address code and a CRC byte of a
// 512-byte window in the spare area. At power-up the scheme can read its table back instead of
// the factory marks (scan style 2), and it narrows the error-bit budgets by host settings.
//
// 32-bit header fields follow the swap mode: 2 little-endian, 1 bytes of bits 16-23, 24-31, 0-7,
// 8-15, any other big-endian. A pair is the bad block in bits 16-31 and its replacement in bits
// 0-15, so in mode 2 it reads replacement (LE16) then bad block (LE16).
#ifndef BBMGR_ZEPHINE_RBA_H
#define BBMGR_ZEPHINE_RBA_H

#include "BBHostMem.h"
#include "BBSchemePages.h"
#include "BadBlockMgr.h"

class BBMgrZephineRBA : public BadBlockMgr {
 public:
  static constexpr u32 SWAP_LITTLE = 2;
  static constexpr u32 SWAP_HALVES = 1;
  static constexpr u32 TABLE_STATE_UNREAD = 0xFFFFFFFFu;
  static constexpr u32 WINDOW_BYTES = 512;
  static constexpr u32 GROUP_BYTES = 4;  // the window's bytes are coded in groups of four, reversed
  // Table page image fields, at these offsets in the swap mode's byte order.
  static constexpr u32 ID_OFFSET = 68;
  static constexpr u32 BLOCK_WORDS_OFFSET = 72;
  static constexpr u32 DEVICE_WORDS_OFFSET = 76;
  static constexpr u32 BAD_MAX_OFFSET = 104;
  static constexpr u32 LIST_OFFSET_OFFSET = 108;
  static constexpr u32 PAGE_BYTES_OFFSET = 132;
  static constexpr u32 PAIRS_OFFSET = 176;
  static constexpr u32 PAIR_BYTES = 4;

  BBMgrZephineRBA(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { BlockNumTranslate(block, phys, 0); }
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_TABLE; }
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16** data) override;
  int BB_TableGetNumPages() override { return 1; }
  int BB_GetBadBlockInfo(u8* map) override;
  u32 ErrorBitsAllowedPerSector(int block) override;
  u32 TotallyErrorBitsAllowedInBlock(int block) override { return m_max_error_bits; }
  ~BBMgrZephineRBA() override;

  // Each socket follows listed blocks to their replacements; a chain that does not end within the
  // list's length fails the socket. `start` is not used.
  virtual void BlockNumTranslate(u32 block, u32* phys, u32 start);

  // The code and CRC byte of 512 bytes: code bits 0-11 = P1(0..11), bits 16-27 = P0(0..11); the
  // CRC byte is the low byte of the reflected CRC-16 (0x8408, preset FFFF, no final inversion).
  static void GenerateECCandCRC_512(const u8* data, u32* code, u8* crc);

  u32 m_reserved_blocks = 0;  // R
  u32 m_next_reserved = 0;    // X
  u32 m_swap_mode = SWAP_LITTLE;
  u32 m_manufacturer_id = 0xFF;
  u32 m_device_id = 0xFF;
  u32 m_list_offset = 0;  // the pair list's main-area offset in block 0
  u32 m_max_error_bits = NO_LIMIT;
  u32 m_no_error_start = 0;
  u32 m_no_error_count = 0;
  u32 m_table_state[MAX_SOCKET_NUM] = {};

 private:
  // Where the table lies in block 0 for the part's page size.
  struct Layout {
    u32 main_bytes;
    u32 table_page;
    u32 list_column;   // the pair list's first main byte in the table page (also its code window)
    u32 table_spare;   // the spare byte of the table page's code and CRC
  };
  static const Layout LAYOUTS[2];

  u8* TablePageGet(u32 s) const { return m_table_pages.Get() + size_t(s) * m_page_sz_bytes; }
  void FieldPut(u8* at, u32 value) const;
  void TablePageBuild(u32 s);
  // The code and CRC of a page's 512-byte window, three times each into its spare bytes.
  void PageCodeSet(u8* page, u32 window, u32 spare) const;

  const Layout* m_layout = nullptr;
  u32 m_pairs_max = 0;                  // the pairs the table page holds
  u32 m_pairs[MAX_SOCKET_NUM] = {};     // pairs written per socket (0 for a failed socket)
  bool m_failed[MAX_SOCKET_NUM] = {};   // failed by this scheme: no block is handed out for it
  BBHostArray<u8> m_table_pages;        // the four table page images
  BBSchemePages m_out_pages;            // pages 0 and the table page as programmed
  BBHostArray<u8> m_BadBlockInfo_p;     // read-back: bit s of block b = listed in socket s's table
};

#endif
