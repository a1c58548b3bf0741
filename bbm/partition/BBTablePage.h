// The bad-block table page that boot loaders and flash drivers read back, mostly through the i.MX
// NAND controller: a 2-bit body (BBBlockBitmap: block b in body byte b / 4 at bit pair
// 2 x (b mod 4), 11 good, 00 bad), a 16-byte descriptor (signature "Bbt0" for the main table,
// "1tbB" for the mirror, version 01h, FFh filler) and sector codes, laid out in the page as its
// reader expects.
//
// Where the pieces lie is a layout record, so that every writer is data over one engine:
// - The page is cut into segments (the controller's 528-byte segments: 512 data bytes and a
//   16-byte spare slot), or taken whole as one segment. Each segment carries the next `body_bytes`
//   bytes of the body from its byte 0: body byte i lies in segment i / body_bytes.
// - Fields place descriptor bytes into chosen segments; codes compute a sector code over bytes of
//   a segment and store it in the same segment.
// - The start state is the whole page FFh, or only the body FFh (the rest keeps the image page the
//   scheme copied in first).
// - A 16-bit bus is handled one of three ways: the descriptor written with the bytes of each word
//   exchanged, or the whole page exchanged after the body and descriptor (codes computed over the
//   exchanged page, stored as computed), or the whole page exchanged after the codes.
// Segments are chosen by a mask, or by the blocks they describe: those holding a device block, or
// those whose first block is at most the device's count (the map pages' reader reads those).
//
// Reading is the same record the other way: a reader walks its segments in order, each must carry
// the checked descriptor bytes (and, where the layout says, its codes), and the bad blocks of the
// segments that passed are visited; the first segment that fails ends the page. The caller gives
// the page as the device's byte stream with a 16-bit bus's words already put back in order
// (BadBlockMgr::BBTable_Flexmemcpy, then BBMgr_SwapEndian).
//
// A page object only describes a buffer it does not own (a scheme's page in host memory); it is a
// few words and is built where it is used.
#ifndef BBTABLEPAGE_H
#define BBTABLEPAGE_H

#include <cstddef>

#include "BBBlockBitmap.h"
#include "BadBlockMgr.h"
#include "PartitionSettings.h"
#include "basetypes.h"

class BBTablePage {
 public:
  static constexpr u32 DESCRIPTOR_BYTES = 16;
  static constexpr u32 SIGNATURE_BYTES = 4;
  static constexpr u8 VERSION = 0x01;
  static const u8 SIGNATURE_MAIN[SIGNATURE_BYTES];    // 42 62 74 30, "Bbt0"
  static const u8 SIGNATURE_MIRROR[SIGNATURE_BYTES];  // 31 74 62 42, "1tbB": the main one reversed
  // The controller's segment and its data part.
  static constexpr u32 NFC_SEGMENT_BYTES = 528;
  static constexpr u32 NFC_SEGMENT_DATA = 512;
  static constexpr u32 CODE_BYTES_MAX = 16;

  enum TABLE_E { TABLE_MAIN, TABLE_MIRROR };

  enum SEGMENTS_E {
    SEGMENTS_MASK,     // bit s of the mask: segment s
    SEGMENTS_HOLDING,  // segments whose first block lies below the device's blocks
    SEGMENTS_REACHED,  // segments whose first block is at most the device's blocks
  };
  struct Segments {
    SEGMENTS_E rule;
    u32 mask;
  };
  static constexpr Segments SEGMENT_0 = {SEGMENTS_MASK, 1};
  static constexpr Segments ALL_SEGMENTS = {SEGMENTS_MASK, 0xFFFFFFFFu};

  // Descriptor bytes first .. first + count - 1 at segment byte `offset` of the chosen segments;
  // a checked field must read so for a reader to take the segment.
  struct Field {
    u32 offset;
    u32 first;
    u32 count;
    Segments where;
    bool checked;
  };

  // A sector code: `data_bytes` bytes from segment byte `data_offset` in, `code_bytes` bytes (in
  // stored order) out, stored from segment byte `code_offset`.
  typedef void (*Encoder)(const u8* data, u8* code);
  struct Code {
    Encoder encode;
    u32 data_offset;
    u32 data_bytes;
    u32 code_offset;
    u32 code_bytes;
    Segments where;
  };

  enum RESET_E {
    RESET_PAGE,  // the page starts all FFh
    RESET_BODY,  // only the body starts FFh; every other byte is the buffer's
  };
  enum SWAP_E {
    SWAP_NONE,          // a 16-bit bus changes nothing
    SWAP_DESCRIPTOR,    // the descriptor's bytes are written with those of each word exchanged
    SWAP_BEFORE_CODES,  // the whole page exchanged before the codes, which are stored as computed
    SWAP_AFTER_CODES,   // the whole page exchanged last
  };

  // A constant array and its length.
  template <class T>
  using List = PartitionSettings::List<T>;

  struct Layout {
    u32 segment_bytes;  // 0: the page is one segment
    u32 body_bytes;     // body bytes of each segment, from its byte 0
    List<Field> fields;
    List<Code> codes;
    RESET_E reset;
    SWAP_E swap;        // on a 16-bit bus
    Segments read;      // the segments a reader reads, in order
    bool mirror_read;   // a mirror signature passes a reader's check as the main one does
    bool codes_read;    // a reader recomputes the codes of each segment it reads
  };

  // The page as the i.MX NAND controller stores it: body bytes 512s .. 512s + 511 in bytes 0..511 of
  // segment s, the descriptor's bytes 0..6 ("Bbt0" or "1tbB", 01h, FFh, FFh) at bytes 512..518 of
  // segment 0 (FFh in the other segments), and each segment's nine Reed-Solomon parity bytes
  // (ComputeNFC_ECC of its bytes 0..518) at 519..527; the page starts all FFh. Its reader takes a
  // page whose bytes 512..517 hold the main descriptor and reads the segments that hold device
  // blocks. A 16-bit bus changes nothing.
  static const Field NFC_FIELDS[2];
  static const Code NFC_CODES[1];
  static const Layout NFC_LAYOUT;

  // `page_bytes` bytes at `page` on a bus of `width` bits; the body begins with `first_block`.
  BBTablePage(const Layout& layout, u8* page, u32 page_bytes, u32 width = 8, u32 first_block = 0);

  // The segments of the page and the blocks its body describes.
  u32 SegmentsGet() const { return m_segments; }
  static u32 BlocksPerPage(const Layout& layout, u32 page_bytes);
  // The 16 descriptor bytes of the main or the mirror table.
  static void DescriptorGet(TABLE_E table, u8* descriptor);

  // --- Writing: Start, Clear for each bad block, Finish; or Build.
  void Start();
  // Marks the block bad; false, nothing written, for a block the page does not describe.
  bool Clear(u32 block);
  // The descriptor fields, the 16-bit exchange and the codes; `blocks` = the device's blocks.
  void Finish(TABLE_E table, u32 blocks);
  // The whole page from `count` listed blocks: the number of them the page does not describe.
  u32 Build(const BadBlockMgr::BadBlkTable* list, u32 count, TABLE_E table, u32 blocks);

  // --- Reading.
  // Every block below `blocks` whose pair is not 11, ascending.
  template <class V>
  void Bad(u32 blocks, V&& visit) const {
    for (u32 s = 0; s < m_segments; ++s) SegmentBad(s, blocks, visit);
  }
  // What a reader's check of a segment found.
  enum CHECK_E { CHECK_PASSED, CHECK_DESCRIPTOR, CHECK_CODE };
  // The reader's walk: segment by segment, the checks, then the bad blocks of a segment that
  // passed. False when a segment failed (the walk ended there; `why` tells which check).
  template <class V>
  bool Read(u32 blocks, V&& visit, CHECK_E* why = nullptr) const {
    for (u32 s = 0; s < m_segments; ++s) {
      if (!InSet(m_layout.read, s, blocks)) continue;
      const CHECK_E verdict = SegmentVerdict(s, blocks);
      if (why) *why = verdict;
      if (verdict != CHECK_PASSED) return false;
      SegmentBad(s, blocks, visit);
    }
    return true;
  }
  // The checks of one segment alone.
  bool SegmentCheck(u32 s, u32 blocks) const { return SegmentVerdict(s, blocks) == CHECK_PASSED; }
  CHECK_E SegmentVerdict(u32 s, u32 blocks) const;

 private:
  u8* SegmentGet(u32 s) const { return m_page + size_t(s) * m_segment_bytes; }
  u32 SegmentFirstBlock(u32 s) const;
  BBBlockBitmap BodyGet(u32 s) const;
  bool InSet(const Segments& where, u32 s, u32 blocks) const;
  bool Fits(u32 offset, u32 bytes) const { return u64(offset) + bytes <= m_segment_bytes; }
  u8 DescriptorByte(const u8* descriptor, u32 i) const;
  void PairsSwap();
  template <class V>
  void SegmentBad(u32 s, u32 blocks, V& visit) const {
    const BBBlockBitmap body = BodyGet(s);
    const u64 first = SegmentFirstBlock(s);
    const u64 end = first + u64(m_body_bytes) * BBBlockBitmap::BLOCKS_PER_BYTE;
    for (u64 b = first; b < end && b < blocks; ++b)
      if (body.BadGet(u32(b))) visit(u32(b));
  }

  const Layout& m_layout;
  u8* m_page;
  u32 m_page_bytes;
  u32 m_segment_bytes;
  u32 m_segments;
  u32 m_body_bytes;  // of each segment, within it
  bool m_x16;
  u32 m_first;
};

#endif
