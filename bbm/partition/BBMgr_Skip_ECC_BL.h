// Scheme 261, "Skip ECC BL": scheme 26's partitions and mapping, without a mark list or a page-size
// check, whose block 0 page 0 carries on each socket a map of logical blocks 1 to 32: byte 8 + i
// holds the low byte of the physical block of logical block i + 1 on that socket, and the spare
// area holds the 3-byte SmartMedia ECC of every 256-byte chunk of the main area (the code's bytes
// 2, 1, 3 at spare bytes 4j .. 4j + 2; every other spare byte FFh).
#ifndef BBMGR_SKIP_ECC_BL_H
#define BBMGR_SKIP_ECC_BL_H

#include "BBHostMem.h"
#include "BBPartitionScheme.h"
#include "BBSchemePages.h"

class BBMgr_Skip_ECC_BL : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 MAP_BYTES = 34;          // logical blocks 1 to 33, and a last byte kept FFh
  static constexpr u32 MAP_PAGE_OFFSET = 8;     // where the map starts in page 0
  static constexpr u32 MAP_PAGE_BLOCKS = 32;    // logical blocks 1 to 32 go into page 0
  static constexpr u32 ECC_CHUNK_BYTES = 256;
  static constexpr u32 ECC_SLOT_BYTES = 4;      // spare bytes per chunk: three of code, one FFh

  BBMgr_Skip_ECC_BL(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_SKT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_ECC_BL() override;
  void ImageMarkPageGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  bool OwnMarkPageQuery(u32 block, u32 page) override;
  bool OwnMarkPageCheck(u32 block, u32 page, const u8* bytes) override;

 private:
  // The chunks whose code fits the spare area, and chunk j's code in the order it is stored.
  u32 CodeChunksGet() const;
  static void ChunkCodeGet(const u8* main, u32 j, u8* code);

  BBHostArray<u8> m_map_page_p;  // the four sockets' map bytes, MAP_BYTES each
  BBSchemePages m_boot_page_p;   // the four sockets' block 0 page 0
};

#endif
