// Scheme 39: the skip scheme whose page 15 of logical block 0 carries, on each socket, a list of
// that socket's bad blocks framed by two fixed words and protected by a CRC-32 in the spare area.
// A socket with three or more bad blocks among blocks 0 to 3 fails.
//
// List page, main area: CE FA AD BA; the count n (4 bytes, little-endian); n entries of 4 bytes,
// little-endian, the socket's listed bad blocks (low 16 bits) in list order; AF DE FE CA; FF to
// the end of the main area. Spare area FF but for the CRC of the main area (ecc_crc::
// ListPageCrc32), little-endian, at spare bytes 1-4 - or, when the marker offset is not 0 (parts
// without 2,048 main bytes), at spare bytes 0-3.
#ifndef BBMGR_SKIP_TESSALY_H
#define BBMGR_SKIP_TESSALY_H

#include "BBSchemePages.h"
#include "BadBlockMgr.h"

class BBMgr_Skip_Tessaly : public BadBlockMgr {
 public:
  static constexpr u32 LIST_BLOCK = 0;
  static constexpr u32 LIST_PAGE = 15;
  static constexpr u32 LIST_HEAD = 0xCEFAADBA;  // stored as the bytes CE FA AD BA
  static constexpr u32 LIST_TAIL = 0xAFDEFECA;
  static constexpr u32 EARLY_BLOCKS = 4;      // blocks 0 to 3 ...
  static constexpr u32 EARLY_BAD_LIMIT = 3;   // ... of which this many bad fail the socket

  BBMgr_Skip_Tessaly(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { SkipTranslateFrom(block, phys, 0); }
  BBM_SKIP_COUNTS
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Skip_Tessaly() override;

  // Takes each socket's list for the page and fails the sockets with too many early bad blocks.
  void MapBlocks();

  u32 m_list_head = 0;
  u32 m_list_tail = 0;
  u32 m_list_cnt[MAX_SOCKET_NUM] = {};
  BBSchemePages m_list_pages;

 private:
  void ListPageBuild(u32 s);
};

#endif
