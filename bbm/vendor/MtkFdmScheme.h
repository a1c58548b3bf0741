// What the MediaTek FDM schemes (file-transfer format, FDM 4.5, VRB/QD7/ZP3 and V306) share: the
// per-socket block map and page buffers, the operator's partition table, the code area skipped
// from block 0 or placed by reserved extents, the FMD 4 file-system regions, the fitness checks of
// a power-up and the page copies they patch.
//
// The FMD 4 file-system area: L logical blocks from logical block F, then R region header blocks,
// placed in R regions of 256 physical blocks from a physical start. Each region's first good block
// is its header; up to 244 less its bad blocks take data, the rest stays free for the target's
// file system. The image's remap table gives each logical block a running index v over the usable
// blocks: the block goes to the first region whose cumulative capacity exceeds v, onto the next
// good block after the region's header and the data placed there before it.
//
// A logical block the scheme does not place on a socket stays unmapped there: it translates to
// NO_BLOCK and its pages are null on that socket, so nothing of it is written anywhere; blocks no
// socket has are taken out of the job.
#ifndef MTKFDMSCHEME_H
#define MTKFDMSCHEME_H

#include "BBBlockMap.h"
#include "BBHostMem.h"
#include "BBMgr_Qualcomm.h"
#include "BBSchemePages.h"
#include "MtkSpare.h"
#include "PartitionSettings.h"

class MtkFdmScheme : public BBMgr_Qualcomm {
 public:
  static constexpr u32 PARTITIONS = 16;
  static constexpr u32 REGION_BLOCKS = 256;
  static constexpr u32 REGION_DATA_BLOCKS = 244;
  static constexpr u32 REGION_HEADER_EXTRA = 12;  // the header's figure: the region's bad blocks + 12
  static constexpr u32 NO_FIELD = 0xFFFFFFFFu;

  MtkFdmScheme(BBM_CTOR_PARAMS) : BBMgr_Qualcomm(BBM_CTOR_ARGS) {}

  u32 NumBlocksProgGet() override { return m_dev_blocks - m_blk_bad_max; }

  // --- State built by Initialize and every power-up.
  PartitionSettings m_parts;
  BBBlockMap m_map;
  BBSchemePages m_pages;
  BBHostArray<u32> m_region_bad[MAX_SOCKET_NUM];  // FMD 4: bad blocks of each region
  BBHostArray<u32> m_remap;                        // FMD 4: the remap table's L values
  u32 m_fs_start = 0;    // F: first logical block of the file-system area; N without one
  u32 m_fs_blocks = 0;   // L
  u32 m_regions = 0;     // R
  u32 m_fs_phys = 0;     // first physical block of the region area
  u8 m_has_fs = 0;
  u32 m_code_last = NO_BLOCK;  // the highest code block selected for programming
  u32 m_max_field = NO_FIELD;  // the partition field holding Max blocks

 protected:
  enum REGION_LINES_E { LINES_NONE, LINES_FTL, LINES_VRB };

  u32 PartStart(u32 k) const { return k < m_parts.Count() ? m_parts[k].start : PartitionSettings::UNUSED; }
  u32 PartSize(u32 k) const { return k < m_parts.Count() ? m_parts[k].size : 0; }
  u32 PartOther(u32 k, u32 field) const { return k < m_parts.Count() && field < 3 ? m_parts[k].other[field] : 0; }
  u32 PartMax(u32 k) const { return PartOther(k, m_max_field); }
  bool PartUsed(u32 k) const { return m_parts.IsPartitionUsed(k); }

  // The maps, the page buffers and (with a file-system area) the region counters; error 553 when
  // the host has no memory.
  void BuffersTake();
  // The region area at `phys` of the L logical blocks from F: error 553 when the regions cannot
  // hold L blocks or the area runs past the device.
  bool RegionAreaCheck();
  // The remap table's L values from raw image offset `offset` (`pair_swapped`: the image holds
  // 16-bit words byte-swapped): error 553 when the image does not hold them or they go down.
  bool RemapTableRead(u64 offset, bool pair_swapped = false);
  // m_code_last from the program selection below F.
  void CodeLastFind();
  // Selects or deselects [first, end) for programming.
  void BlocksSelect(u32 first, u32 end, bool selected);

  // --- Power-up.
  // The "Found too many bad blocks" checks of socket s (the FS area only when `fs_area`); false
  // when the firmware refused the failure.
  bool BadCountsCheck(u32 s, bool fs_area, int& result);
  // Logical blocks first .. first + count - 1 on the (k + 1)-th good blocks from block 0, for
  // k from k_first on.
  void CodeSkip(u32 s, u32 first, u32 count, u32 k_first);
  // Partitions from .. to - 1 each on successive good blocks from the end of the one before: one
  // past its last block, or its first block + its Max blocks when it has them. False, after the
  // socket's failure, when a partition outgrows its Max blocks or the device.
  bool CodePlace(u32 s, u32 from, u32 to, int& result);
  // The highest programmed code block against the first physical block of the file system
  // (`limit`): at or above it, the socket fails ("FS Image start after").
  bool CodeEndCheck(u32 s, u32 limit, int& result);
  // The region area of socket s. False, after the socket's failure, when a block has no place.
  bool RegionsMap(u32 s, REGION_LINES_E lines, int& result);
  // Posts the line and fails socket s (READ, address 0, value 1); result 1 when refused.
  void SocketFailPost(u32 s, int& result, const char* format, ...) __attribute__((format(printf, 4, 5)));

  // --- Jobs.
  // The sockets on which `block` is unmapped, as a mask; phys[s] the map's entries.
  u32 MapPhysGet(u32 block, u32* phys) const;
  // The base's image page, null on the sockets that do not have the block; the image page.
  u8* PageStart(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);
  // Socket s's page buffer holding a copy of `image`.
  u8* PageCopy(u32 s, const u8* image);
  // The spare area of a built page.
  void SpareSet(u8* page, const MtkSpareLayout& layout, bool large, bool header, u32 value);
  // The region header figure at main bytes 64 and 320.
  static void RegionHeaderPatch(u8* page, u32 value);
};

#endif
