// The Monahans relocation table: what the boot ROM and flash driver of a Monahans system read from
// the last page of block 0 to keep bad blocks out of use, and the replacement rule behind it.
//
// The top N blocks form a reserved area that is not programmed. Every image block is programmed at
// its own number, except where it is bad on a socket: there it goes to the r-th block, counting
// down from R - 1 (R = the block above the replacement area, the device's end unless a setting
// moves it), that the socket does not list, r being the bad block's place in the socket's
// ascending list. The Boot Rom variant may count up from its area's first block S instead.
//
// Table page ("NR"), one per socket, the page's bytes little-endian on an 8-bit bus:
//   0  'N' 'R'      2  count L (16 bits)
//   4 + 4k          bad block of list entry k, 16 bits
//   6 + 4k          its replacement, 16 bits; FF FF for a bad block at or above R - N
//   4 + 4L .. 4N + 3  FF (room for the remaining entries)
//   4N + 4 ..       the image's own bytes of that page, spare area included, except the spare
//                   code of the scheme (SpareCodesSet)
// On a 16-bit bus the table is the same with every byte pair exchanged ('R' 'N', high bytes first).
//
// The family's schemes differ only in the code they write into the table page's spare area, the
// on-chip ECC they ask for, and (the Boot Rom scheme) the settings of the area.
#ifndef MONAHANSNR_H
#define MONAHANSNR_H

#include "BBHostMem.h"
#include "BadBlockMgr.h"

class MonahansNr : public BadBlockMgr {
 public:
  // `who`: the class the debug lines name.
  MonahansNr(BBM_CTOR_PARAMS, const char* who);

  // The "MON: " settings of the relocation-table schemes; the Boot Rom scheme has its own.
  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { BlockNumTranslate(block, phys, 0); }
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~MonahansNr() override;
  // The block itself, or its replacement on the sockets that list it. The third argument is not
  // used.
  virtual void BlockNumTranslate(u32 block, u32* phys, u32 start);

  static constexpr u32 TABLE_HEADER_BYTES = 4;
  static constexpr u32 TABLE_ENTRY_BYTES = 4;
  // The pages below the table page that "MON: Force filling FF to reserved bad block tables"
  // leaves unprogrammed.
  static constexpr u32 FORCE_FILL_PAGES = 23;
  static constexpr u32 SPARE_BYTES = 64;
  static constexpr u32 SECTOR_BYTES = 512;
  static constexpr u32 SECTOR_CODE_SPARE = 40;  // the 6-byte codes of the four sectors: spare 40..63
  static constexpr u32 SECTOR_CODE_BYTES = 6;

  u32 m_ReservedBlocks;     // N
  u32 m_ReservedAreaNext;   // R
  u32 m_ReservedAreaStart;  // S: where the Boot Rom scheme counts up from
  u8 m_UpdateEcc;           // the spare code is written into the table page
  u8 m_ForceFillFF;
  u8 m_CountDown;           // replacements counted down from R - 1, else up from S

 protected:
  // The scheme's code in the spare area of an assembled table page (only with m_UpdateEcc).
  virtual void SpareCodesSet(u8* page) = 0;

  // --- The spare codes the family shares.
  // Each 512-byte sector's 6-byte Monahans Hamming code at spare bytes 40 + 6j.
  void SpareHamming6Set(u8* page);
  // Spare bytes 8 + 16j .. 15 + 16j left FF for the device's on-chip ECC.
  void SpareOnChipSet(u8* page);
  // The boot ROM's BCH code of the first 2,080 bytes of `input` at spare bytes 32..61, last byte
  // first (on a 16-bit bus each pair exchanged).
  void SpareBootRomBchSet(u8* page, const u8* input);
  // Code j of `code` (6 bytes over sector j) at spare byte 40 + 6j, its byte pairs exchanged when
  // `swap`.
  template <class Code>
  void SectorCodesSet(u8* page, bool swap, Code code) {
    u8* spare = page + m_mainarea_sz_bytes;
    for (u32 j = 0; j < m_mainarea_sz_bytes / SECTOR_BYTES; ++j) {
      const u32 at = SECTOR_CODE_SPARE + SECTOR_CODE_BYTES * j;
      if (at + SECTOR_CODE_BYTES > m_spare_sz_bytes) break;
      code(page + SECTOR_BYTES * j, spare + at);
      if (swap) BytePairsSwap(spare + at, SECTOR_CODE_BYTES);
    }
  }

  // --- Initialize, in pieces for the Boot Rom scheme.
  // Error 553 unless a page has 64 spare bytes.
  bool SpareBytesCheck();
  // N from the required setting `key`: at most the device's blocks, and a table of at most
  // `table_room` bytes.
  bool ReservedBlocksRead(const char* key, u32 table_room);
  // The top N blocks and the replacement area out of programming, then one update.
  void AreaDeselect();
  void BuffersTake();

  // A bus of neither 8 nor 16 bits ends the power-up with error 553; else the table stays FF.
  u8 m_WidthFatal;

 private:
  void TableBuild(u32 s);
  u8* TablePageGet(u32 s) const { return m_NRPages.Get() + size_t(s) * m_page_sz_bytes; }
  u32 TableBytesGet() const { return TABLE_HEADER_BYTES + TABLE_ENTRY_BYTES * m_ReservedBlocks; }

  const char* m_who;
  u8 m_TableBuilt[MAX_SOCKET_NUM];  // replacements and table of the last power-up
  BBHostArray<u8> m_NRPages;        // the four table pages, one after the other
};

#endif
