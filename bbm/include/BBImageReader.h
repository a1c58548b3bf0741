// Reads the data image for the schemes that parse headers, tables and image files out of it: by
// (block, page, column) of the raw image (pages of main and spare bytes), by raw byte offset, or
// as a stream of main-area bytes that passes over every page's spare bytes. Offsets are 64-bit.
//
// The bytes come from one of two sources: the whole image through FlashProgAPI::ImageDataGet,
// or a job's image window (ImagePageInfo), which a read may not leave: it is compared as offsets
// before any byte is touched, so no memory outside the window is read. A read that cannot be
// delivered whole - past the image, past the window, at a page or column outside the geometry -
// is the error the scheme gives the reader (its families use 553, 552 or 40 for it).
#ifndef BBIMAGEREADER_H
#define BBIMAGEREADER_H

#include "BBError.h"
#include "BadBlockMgr.h"
#include "KSAlgorithm.h"
#include "basetypes.h"

class BBImageReader {
 public:
  // The scheme's image through ImageDataGet, in its page geometry.
  BBImageReader(const BadBlockMgr& scheme, const BBError& fail);
  // The job window `window` only.
  BBImageReader(const BadBlockMgr& scheme, const ImagePageInfo& window, const BBError& fail);

  // `length` raw image bytes from `offset`.
  bool BytesRead(u64 offset, u8* dest, u32 length);
  // `length` raw bytes from column `column` of page `page` of image block `block`; the bytes may
  // run on into the next pages.
  bool PageRead(u32 block, u32 page, u32 column, u8* dest, u32 length);
  // `length` main-area bytes from main-area offset `main_offset`, spare bytes passed over.
  bool MainRead(u64 main_offset, u8* dest, u32 length);
  // As BytesRead without an error: what the image holds of the range, the rest 0xFF; the result
  // is the number of image bytes copied.
  u32 BytesReadPadded(u64 offset, u8* dest, u32 length);

  // The raw image offset of main-area offset `main_offset`.
  u64 RawOffsetOfMain(u64 main_offset) const {
    return main_offset / m_main_bytes * m_page_bytes + main_offset % m_main_bytes;
  }
  // The raw image offset of (block, page, column).
  u64 RawOffsetOf(u32 block, u32 page, u32 column) const {
    return (u64(block) * m_pages_per_blk + page) * m_page_bytes + column;
  }

 private:
  // Up to `length` bytes from `offset` into dest; the count delivered.
  u32 Fetch(u64 offset, u8* dest, u32 length);

  FlashProgAPI* m_api;
  bool m_from_window;
  ImagePageInfo m_window;
  u32 m_pages_per_blk;
  u32 m_page_bytes;
  u32 m_main_bytes;
  BBError m_fail;
};

#endif
