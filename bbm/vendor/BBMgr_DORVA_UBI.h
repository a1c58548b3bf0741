// Scheme 250: an image that carries its own partition table (image block 0, never programmed;
// up to 15 partitions) is placed per socket, each partition's image blocks on the good blocks of
// its physical range. UBI partitions also get their free erase blocks prepared: each block of the
// partition the image does not fill (the partition's blank range, logical blocks after the real
// image), and each image block whose page 0 is blank, receives a UBI erase-counter header in page
// 0 and nothing else. The header page's 32-bit words are byte-reversed against the UBI layout and
// its spare carries a BCH code over GF(2^14) per 512-byte sector.
//
// Image header (raw image offsets, little-endian): the partition count at 4; partition p at
// 512 + 16p as {LStart, LSize, PStart, PSize} (image blocks LStart + 1 .. LStart + LSize, device
// blocks PStart .. PStart + PSize - 1); IsUBIFS of partition p at 752 + p (1 = UBI).
#ifndef BBMGR_DORVA_UBI_H
#define BBMGR_DORVA_UBI_H

#include "BBBlockMap.h"
#include "BBHostMem.h"
#include "BBMgr_Qualcomm.h"

class BBMgr_DORVAUBI : public BBMgr_Qualcomm {
 public:
  static constexpr u32 MAX_PARTITIONS = 15;
  static constexpr u32 COUNT_OFFSET = 4;
  static constexpr u32 TABLE_OFFSET = 512;
  static constexpr u32 UBIFS_OFFSET = 752;
  static constexpr u32 SEQ_OFFSET = 24;  // the image sequence bytes in a partition's first image block
  static constexpr u32 HEADER_BYTES = 64;
  static constexpr u32 CRC_OFFSET = 60;
  static constexpr u32 SECTOR_BYTES = 512;
  static constexpr u32 BCH_OFFSET = 9;  // in each 16-byte spare group
  static constexpr u32 BCH_BYTES = 7;

  struct Partition {
    u32 LStart;
    u32 LSize;
    u32 PStart;
    u32 PSize;
  };
  struct BlankRange {
    u32 start;
    u32 end;  // exclusive
  };

  BBMgr_DORVAUBI(BBM_CTOR_PARAMS) : BBMgr_Qualcomm(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  // The image page, except for a block that a socket does not place (the header block, the blocks
  // after the blank ranges, a blank-range block beyond its partition's good blocks): the sockets
  // read together, and there is nothing to read there on that socket.
  void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_DORVAUBI() override;
  using BBMgr_Skip::BlockNumTranslate;

  // The block maps of every socket; 1 when a socket's failure report was refused.
  int MapBlocks();
  // The BCH code of each 512-byte sector of the page's main area into the spare groups.
  void CalculateSpareData(const u8* page, u8* spare);
  bool IsUbi(u32 p) const { return IsUBIFS[p] == 1; }

  BBBlockMap m_dwBlockMap;
  BBHostArray<u8> m_ec_pages;  // one erase-counter header page per partition in use
  Partition m_part[MAX_PARTITIONS] = {};
  BlankRange m_Blank_info[MAX_PARTITIONS] = {};
  u32 m_num_partitions = 0;
  u32 m_used = 0;  // the partitions in use: those before the first with LSize 0
  u32 m_tot_img_blks = 0;
  u32 m_tot_real_img_blks = 0;
  u8 IsUBIFS[MAX_PARTITIONS] = {};
  // The page-0 state of one block: currentblocknum's page 0 is blank when blankdatacheck is 1.
  u32 blankdatacheck = 0;
  u32 currentblocknum = 0;
  u32 m_hdr_blocks = 1;

 private:
  u8* HeaderPageGet(u32 p) const { return m_ec_pages.Get() + size_t(p) * m_page_sz_bytes; }
  void HeaderPageBuild(u32 p, const u8* seq);
  // `count` logical blocks from `first` on socket s onto the good blocks of partition p from
  // `phys_first` (counted from the partition's start); a block beyond the partition stays unplaced.
  void PartitionPlace(u32 s, u32 p, u32 first, u32 count, u32 phys_first);
  // Whether page 0 of image block `block` is blank (all FF), remembered for the block.
  bool Page0Blank(u32 block, u32 page, const u8* page_data, ImagePageInfo& info);
};

#endif
