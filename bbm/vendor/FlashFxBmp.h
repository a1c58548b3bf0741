// The reserve map and BMP header pages of the flash driver's 3.x schemes (76, 142, 141, and 210
// and 212 through 76).
//
// The top of the device is a reserved block area of R blocks. Per socket it holds two copies of
// the BMP page (page 0 of two adjacent header blocks) and one replacement block for each bad block
// of the user area; user blocks are programmed at their own numbers, a bad one into its
// replacement on that socket. The BMP page: a signature, the user area, block and page size and
// the reserve (32-bit words with odd parity in bit 31, 16-bit ones in bit 15), then the map - one
// 32-bit entry per reserved block, entry k for block N - 1 - k - and an all-FF spare area. Fields
// are little-endian; on a 16-bit bus every byte pair of the header and map is stored exchanged.
//
// Logical view of the jobs: blocks 0 .. H - 1 are image blocks, H and H + 1 the two header copies
// (programmed, not verified). The members differ in data: how the header pair and the replacements
// are placed (WALK_E), the field values (BmpFieldsGet), the replacement's map entry, and what a
// member adds to the spare area (BmpSpareWrite). The page buffers come from the module's heap, the
// map work area from host memory.
//
// A socket that cannot be placed (too many bad blocks, no header pair in the reserve, no good block
// left for a replacement) is failed and gets no pages and no replacements: its blocks translate to
// NO_BLOCK and its page pointers are null.
#ifndef FLASHFXBMP_H
#define FLASHFXBMP_H

#include "BBHostMem.h"
#include "BadBlockMgr.h"
#include "FlashFxPages.h"

class FlashFxBmp : public BadBlockMgr {
 public:
  // Map entries.
  static constexpr u32 BMP_FREE = 0xFFFFFFFFu;      // good reserved block, unused
  static constexpr u32 BMP_BAD = 0x7FFFFFFEu;       // bad reserved block
  static constexpr u32 BMP_HEADER = 0x7FFFFFFFu;    // one of the two header blocks
  static constexpr u32 BMP_REPLACED = 0x80000000u;  // + b: replaces user block b
  static constexpr u32 BMP_MAP_OFFSET = 32;         // header bytes before the map
  static constexpr u32 HEADER_COPIES = 2;
  static constexpr u8 SIGNATURE[8] = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C};
  // The reserve of the 3.0 driver: 24/1024 of the device.
  static constexpr u32 RESERVE_SHARE = 24;
  // Spare words (x16) of the special bad-block mark list: 18 bytes, the mark in the low byte of
  // spare words 0 and 2.
  static constexpr u32 MARK_LIST_ENTRIES = 9;

  // Where the header pair and the replacement blocks go in the reserve.
  enum WALK_E {
    // The first pair of free blocks from the top; replacements from the top down around it.
    WALK_FREE_PAIR,
    // The highest two adjacent good blocks; replacements directly below them, skipping bad blocks.
    WALK_TOP_PAIR,
  };

  // The field values of a BMP page, parity bits inserted.
  struct BmpFields {
    u32 user_blocks;  // offsets 8 and 16
    u16 block_code;   // offsets 12 and 20
    u16 reserve;      // offsets 26 and 28
  };

  // The 3.0 initialisation: reserve, buffers, header blocks selected, the x16 mark list.
  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_HeaderLogBlock + HEADER_COPIES; }
  u32 NumBlocksReadGet() override { return m_HeaderLogBlock; }
  u32 NumWordsProgPerPageGet(u32 block, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 block, u32 page) override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  int HasSpecialBBmark() override { return m_SpecialBBMark_p != nullptr; }
  u16* GetSpecialBBmark() override { return m_SpecialBBMark_p; }
  ~FlashFxBmp() override;

  // Builds every socket's map and BMP pages; 1 when the firmware refused a socket failure.
  virtual int BMPBufferGenerate();
  // The WALK_FREE_PAIR map of socket `socket` into `map` and the replacements into its list;
  // returns the block of header copy 1, or NO_BLOCK when the reserve has no free pair.
  virtual u32 BlockMapGenerate(int socket, u32* map, bool fromTop);

  // Odd parity (odd = 1) or even parity in bit `bit`: the stored word has an odd (even) number of
  // one bits. A bit beyond the word is error 553.
  static void InsertParityBit(u16& value, int odd, int bit);
  static void InsertParityBit(u32& value, int odd, int bit);

  u32 m_RBAStartBlock = 0;   // N - R
  u32 m_RBABlocks = 0;       // R
  u32 m_UBAStartBlock = 0;   // always 0
  u32 m_HeaderLogBlock = 0;  // H
  u32 m_PageBytes = 0;       // main + spare bytes of every page buffer
  u8* m_BMPBuf_p[MAX_SOCKET_NUM][HEADER_COPIES] = {};
  u8* m_FFPage_p = nullptr;
  u16* m_SpecialBBMark_p = nullptr;
  u32 m_LastBlock;                        // N - 1
  u32 m_BMPPhyBlock[MAX_SOCKET_NUM] = {};  // header copy 0; copy 1 on the block above

 protected:
  FlashFxBmp(BBM_CTOR_PARAMS, WALK_E walk)
      : BadBlockMgr(BBM_CTOR_ARGS), m_LastBlock(dev_blocks - 1), m_walk(walk) {}

  // --- Pieces of Initialize.
  // The nine page buffers (kept by a second Initialize), filled as when new.
  void BuffersTake();
  // The areas for a reserve of `reserve` blocks and H, with their checks (error 553).
  void AreasSet(u32 reserve);
  // H and H + 1 selected for programming, then the selections applied.
  void HeaderBlocksSelect();

  // --- The members' deltas.
  virtual BmpFields BmpFieldsGet() const;
  // The map entry of the block that replaces user block `block`.
  virtual u32 ReplacedEntryGet(u32 block) const { return BMP_REPLACED + block; }
  // Called on each built page (in its stored byte order) after the spare area is set to FF.
  virtual void BmpSpareWrite(u8* page) {}

  static const SpecialBBMarkLayout MARK_LAYOUT;

  // The first block of the user area that gets replacements (141: its file system partition).
  u32 m_UserFirst = 0;

  // Page 0 of a header block (PageDataGet hands out the socket's BMP page there).
  bool HeaderPageIs(u32 block, u32 page) const { return block >= m_HeaderLogBlock && page == 0; }
  // The socket keeps no pages and no replacements.
  void SocketPagesDrop(u32 s);
  u32 MapEntriesGet() const { return (m_mainarea_sz_bytes - BMP_MAP_OFFSET) / 4; }

 private:
  // The socket's bad-block count against the reserve and the map (the two failure messages); true
  // when it fits. `result` becomes 1 when the firmware refused a failure.
  bool SocketFits(u32 s, int& result);
  // The WALK_TOP_PAIR map and replacements; the message of a failed placement, or null.
  const char* TopPairWalk(u32 s, u32* map);
  void BmpPagesWrite(u32 s, const u32* map);
  void MapSet(u32* map, u32 block, u32 entry) const;

  WALK_E m_walk;
  u8 m_NoPages = 0;  // sockets without pages
  FlashFxHeapPages m_Pages;
  BBHostArray<u32> m_Map;
};

#endif
