// The "dBBM5.00" bad-block manager header of the later flash drivers (schemes 206, 208, 263).
//
// The top R blocks are the reserve ("BB: max allowed", else a share of the device). Per socket the
// header goes to one of the two highest good blocks and names the other; every bad block of the
// data area takes a replacement from the reserve, counted down from the top past both header
// blocks and every listed block, and a bad reserved block stands for itself. The header (HS =
// 4 (R + 2) + 48 bytes, little-endian, CRC-32 protected) lists every replacement; it is the main
// area of the first pages of logical block L, whose other bytes are the image's. Image blocks N - R
// .. N - 1 other than L are not programmed.
//
// Header bytes: 0 "dBBM5.00"; 8 serial number; 12 the value 12; 16 pages per block (2); 18 log2 of
// the main bytes (1); 19 0; 20 A = R + 2 (2); 22 0 (2); 24 N - A; 28 A; 32 1; 36 the other header
// block (3); 39 0; 40 0; 44 the CRC-32 of the HS bytes taken with 44..47 zero; 44 + 4k (k = 1..A)
// the entry of block N - k: FFFFFFFFh unused, a bad block's number for its replacement (or for
// itself), 10000000h + block for the two header blocks. On a 16-bit bus every byte pair of the
// header is stored exchanged.
//
// A socket that cannot be placed is failed (operation 6) and gets no header: its header block is
// NO_BLOCK, its bad blocks translate to NO_BLOCK and its header pages are null.
#ifndef FLASHFXDBBM_H
#define FLASHFXDBBM_H

#include "BadBlockMgr.h"
#include "FlashFxPages.h"

class FlashFxDbbm : public BadBlockMgr {
 public:
  static constexpr u8 SIGNATURE[8] = {'d', 'B', 'B', 'M', '5', '.', '0', '0'};
  static constexpr u32 HEADER_FIXED_BYTES = 48;
  static constexpr u32 HEADER_CRC_OFFSET = 44;
  static constexpr u32 HEADER_BLOCKS = 2;
  static constexpr u32 ENTRY_BLOCK_MASK = 0x0FFFFFFF;
  static constexpr u32 ENTRY_HEADER = 0x10000000;  // + block: a header block
  static constexpr u32 SECTOR_BYTES = 512;
  static constexpr u32 SECTOR_ECC_BYTES = 3;

  // What the members set apart.
  struct Layout {
    u32 reserve_share;      // the reserve without a setting: (N x share) >> 10
    u32 header_from_end;    // L = I - header_from_end
    bool header_highest;    // the header on the highest good block, naming the next one down
  };

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}

  // Writes the headers of the sockets placed; 0.
  virtual int BMPBufferGenerate();

  u32 m_HeaderBytes = 0;                       // HS
  u8* m_HeaderBuf_p[MAX_SOCKET_NUM] = {};      // HS + P bytes each, FF beyond the header
  u8* m_PageBuf_p[MAX_SOCKET_NUM] = {};        // a header page as handed out
  u32 m_ReservedAreaBlocks = 0;                // A
  u32 m_SerialNumber = 0;
  u32 m_HeaderPhyBlock[MAX_SOCKET_NUM];        // the block that receives the header
  u32 m_HeaderPhyBlockNext[MAX_SOCKET_NUM];    // the other header block, named in the header
  u32 m_Reserve = 0;                           // R
  u32 m_HeaderLogBlock = 0;                    // L

 protected:
  FlashFxDbbm(BBM_CTOR_PARAMS, const Layout& layout);

  // 263: its required setting, read before the serial number.
  virtual void EccPositionRead() {}
  // A header page as built from the image page and the header (stored byte order), for the
  // members that add to its spare area.
  virtual void HeaderPageFinish(u8* page) {}
  // The complemented software ECC of every 512-byte sector of the page's main area at spare byte
  // from + 3u (the page in 8-bit order); error 32 when they would pass the spare area.
  void SectorEccsPut(u8* page, u32 from);
  // The spare bytes at `at` .. `at` + n - 1 of the page; error 32 beyond the spare area.
  u8* SpareGet(u8* page, u32 at, u32 n);

 private:
  // Socket s's header blocks and replacements; the failure message, or null.
  const char* SocketPlace(u32 s);
  void HeaderWrite(u32 s);

  const Layout& m_layout;
  u8 m_NoHeader = 0;  // sockets without a header
  FlashFxHeapPages m_Pages;
};

#endif
