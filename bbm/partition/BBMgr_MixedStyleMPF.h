// Scheme 156, "Mixed style Multiple Partition": up to 16 partitions ("QMP Partition 1 Start" ..,
// all keys optional), each with its own style:
//   0 none: the image block on its own block, a socket's bad block left unprogrammed;
//   1 skip: skip-mapped upward from Start;
//   2 BB map with skip: the image part is the partition's top Length blocks, skip-mapped downward
//     from End, and page 0 of each of them carries a map page;
//   3 BB map without skip: as style 0, with map pages.
// A map page describes the socket's bad blocks over the whole device: in each of its 528-byte
// sectors a 2-bit body of 2,048 blocks, the signature "Bbt0" (in the device's last block) or
// "1tbB" at bytes 514..517, 01h at byte 512 of sector 1 and the 10-bit Reed-Solomon parity of the
// sector's 512 bytes at 518..527; the other bytes are the image page's. A later power-up with
// "bad block detection" reads the map pages back (table style) and takes the bad blocks from them.
//
// A partition is in use when its Start is given and its Length is neither 0 nor 0xFFFFFFFF. Its
// style and its maximum of bad blocks come from "... Style" and "... maxBB", else from
// "... Attribute" (bits 0-6 style, bit 7 NO PADDING, bits 16-31 maximum; low byte FFh: no style,
// high half FFFFh: no maximum), else style 1 and a maximum by style. NO PADDING: the image holds
// no data for the partition's reserve, so the image of every later partition begins that much
// earlier; image blocks are found in their partition by their device position.
//
// While programming, logical block 0 and the last map block exchange places, so that a map block
// is written first.
#ifndef BBMGR_MIXEDSTYLEMPF_H
#define BBMGR_MIXEDSTYLEMPF_H

#include "BBHostMem.h"
#include "BBSchemePages.h"
#include "BBTablePage.h"
#include "BBTableReadBack.h"
#include "BadBlockMgr.h"
#include "PartitionSettings.h"

class BBMgr_MixedStyleMPF : public BadBlockMgr {
 public:
  static constexpr u32 PARTITIONS = 16;
  static constexpr u32 NO_PARTITION = PARTITIONS;
  enum STYLE_E { STYLE_NONE = 0, STYLE_SKIP = 1, STYLE_MAP_SKIP = 2, STYLE_MAP = 3 };
  // The map pages' layout (the descriptor's signature in every sector the reader reads).
  static const BBTablePage::Layout MAP_LAYOUT;

  BBMgr_MixedStyleMPF(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks < m_img_blocks ? m_dev_blocks : m_img_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int BBMDisturbBlankCheck() override;
  int BB_QueryStyle() override;
  int BB_InitialHandleBBMark() override;
  int BB_TableQueryPage(int index, int& block, int& page) override;
  int BB_TableAnalyzeResult(int index, u16** data) override;
  int BB_TableGetNumPages() override { return int(m_BBTablepages); }
  int BB_GetBadBlockInfo(u8* map) override;
  ~BBMgr_MixedStyleMPF() override;

  // The translation of style 2: per socket from `block` downward, the socket's bad blocks in
  // [result, end] stepped over; a result past the device on an active socket is error 40.
  void Skip_Rev(u32 block, u32* phys, u32 end);

  // The first partition in use that holds image block `block`, NO_PARTITION when none does.
  u32 FindPartition(u32 block) const;
  bool IsPartitionUsed(u32 n) const;

  struct Part {
    u32 datafile_start;  // the partition's first image block
    u32 start;
    u32 end;
    u32 length;
    u32 style;
    u32 max_bb;
    bool no_padding;
  };
  u32 TablePagesPerBlockGet() const { return m_BBTablepagesPerBlock; }

 private:
  friend struct MixedStyleState;  // what the host-side checks read of the placement

  bool PartitionsRead();
  // The device position of image block `block` in partition n.
  u32 DevicePosition(u32 n, u32 block) const { return block - m_part[n].datafile_start + m_part[n].start; }
  // The image block at device position `position` of partition n.
  u32 ImageBlock(u32 n, u32 position) const { return position - m_part[n].start + m_part[n].datafile_start; }
  // The first partition in use of style 2 or 3; NO_PARTITION when none is.
  u32 MapPartitionGet() const;
  // True while a program job runs with a map block to exchange with block 0.
  bool ExchangeActive() const;
  u32 Exchanged(u32 block) const;
  // Socket s's map page `page` (of any block) over the image page in its buffer.
  void MapPageBuild(u32 s, u32 page, u32 position);

  Part m_part[PARTITIONS];
  PartitionSettings m_parts;
  BBSchemePages m_maps;
  BBHostArray<u8> m_swap_page;
  BBTableReadBack m_readback;  // the state of a socket: the last map page index read whole
  u32 m_BBTablepages;
  u32 m_BBTablepagesPerBlock;
  u32 m_bbmark_location;
  u32 m_bbmarkmask;
  u32 m_bbmap_block;  // NO_BLOCK: none
};

#endif
