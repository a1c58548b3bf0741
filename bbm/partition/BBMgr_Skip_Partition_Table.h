// Scheme 183, "Skip in Partitions with Table": a table partition and a data partition whose blocks
// go in aligned pairs - a pair (j, j + 1) is used only when both blocks are good, else the next
// good pair takes its place. Partition 0 (blocks 0 up to the table start) and partition 1 (the
// table start up to the free area, "SPWT:Free Block Numer" blocks at the device's end) are
// pair-mapped from their own starts; the pairs after partition 1 that still fit the device are
// the free pairs. Blocks before the table start are not programmed.
//
// The image holds the table partition's pages. In its first eight blocks (four table pairs, both
// blocks of a pair alike) the scheme patches, per socket, the physical blocks of the data pairs
// and some counts into the image page, and recomputes the 13-byte BCH code of every sector it
// changed. Table pair P, page pair f (pages 2f and 2f + 1) lists 8 data pairs: E(m) = the map
// entry of block D + 16 (f + (pages per block / 2) P) + 2m, m = 0..7 (D = "SPWT:Data Partition
// Start Block"). Value fields are 4 bytes: the low 16 bits little-endian, then two zero bytes.
// - Odd page: E(m) at 16 + 4m; the code of sector 0.
// - Even page: the entries of blocks 64 + 2q at 12 + 4q (q = 0..23), E(m) at 1208 + 4m, the entry
//   of the block's even partner at 1804, the socket's good blocks and bad pair blocks at 3284 and
//   3288; the codes of sectors 0, 2, 3 and 6 (those that exist).
// - The free-list page (even page of pair f = 235 - 3 (pages per block / 2) in the last table
//   pair): also the free pair count at 2256 and the entries of the free area's pairs at 2260 + 4j;
//   the codes of all sectors. Blocks S + 6 and S + 7 are patched only up to that pair.
// A field is written only where it lies in the main area: on pages below 4 KiB the fields from
// 2256 on stay the image's.
//
// The sector code (Ecc_13B_BCH): binary BCH over GF(2^13) on x^13 + x^4 + x^3 + x + 1, t = 8, the
// generator of degree 104 the product of the minimal polynomials of α, α^3, .., α^15. The input is
// the sector's 512 bytes with the two bytes of every pair exchanged (1, 0, 3, 2, ..), then spare
// bytes 2, 1, 0 of its 16-byte slot (at main area + 16k), each byte least significant bit first,
// the first bit the highest coefficient. The parity, M(x)·x^104 mod g(x), goes to spare bytes
// 3..15: the coefficient of x^i at bit i mod 8 of byte i / 8. Nothing is inverted.
#ifndef BBMGR_SKIP_PARTITION_TABLE_H
#define BBMGR_SKIP_PARTITION_TABLE_H

#include "BBBlockMap.h"
#include "BBSchemePages.h"
#include "BadBlockMgr.h"

class BBMgr_Skip_Partition_Table : public BadBlockMgr {
 public:
  static constexpr u32 PARTITIONS = 2;
  static constexpr u32 TABLE_BLOCKS = 8;
  static constexpr u32 TABLE_START_DEFAULT = 64;
  static constexpr u32 TABLE_LENGTH_DEFAULT = 3776;
  static constexpr u32 DATA_START_DEFAULT = 112;
  static constexpr u32 FREE_BLOCKS_DEFAULT = 208;
  static constexpr u32 FIELD_BYTES = 4;
  static constexpr u32 SECTOR_BYTES = 512;
  static constexpr u32 SPARE_SLOT_BYTES = 16;
  static constexpr u32 ECC_COVERED_SPARE = 3;  // spare bytes 0..2 are protected with the sector
  static constexpr u32 ECC_BYTES = 13;         // at spare bytes 3..15
  static constexpr u32 ECC_INPUT_BYTES = SECTOR_BYTES + ECC_COVERED_SPARE;

  BBMgr_Skip_Partition_Table(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { m_map.PhysGet(block, phys); }
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_Partition_Table() override;

  // All four maps rebuilt from the current lists; false when the firmware ended the job.
  bool MapBlocks();
  // The parity of `len` bytes (always 515: a sector and spare bytes 0..2) into parity[0..12].
  void Ecc_13B_BCH(const u8* data, u8* parity, int len);
  // A value field: the low 16 bits of `value` little-endian, then two zero bytes.
  static void UpdateInfo(u8* field, u32 value);


  u32 m_dwDevPartitionSt[PARTITIONS] = {};   // partition 0 at block 0, the table partition
  u32 m_dwDevPartitionLen[PARTITIONS] = {};  // partition 0 empty, the table partition's blocks
  u32 m_data_part_start = 0;
  u32 m_free_blocks = 0;
  u32 m_good_blocks[MAX_SOCKET_NUM] = {};
  u32 m_bad_pair_blocks[MAX_SOCKET_NUM] = {};
  u32 m_free_pairs[MAX_SOCKET_NUM] = {};

 private:
  // True after error 553 naming `setting` when blocks [first, first + count) do not all lie in
  // the device (and its maps).
  bool SettingRangeBad(const char* setting, u64 first, u64 count);
  // Logical k and k + 1 on the pair walk's next good pair from j; the j after it.
  u32 PairMap(u32 s, u32 k, u32 j);
  // The free-list page's page pair; negative when a block has none.
  s64 FreeListPairGet() const { return s64(235) - 3 * s64(m_pages_per_blk / 2); }
  void TablePagePatch(u32 s, u32 block, u32 page, u8* buf);
  // A field at `offset` when it lies in the main area.
  void FieldPut(u8* buf, u32 offset, u32 value) const;
  void SectorCodeUpdate(u8* buf, u32 sector);

  BBBlockMap m_map;
  BBSchemePages m_pages;
};

#endif
