// Scheme 111: the PocketMory flash file system and its virtual flash layer (VFL). The device is
// split into up to four banks; in each the operator gives seven partitions (PocketMory 1 to 7) by
// start, end, used length and option, in blocks of the bank. Image blocks are mapped per socket
// partition by partition: identity, the first good block (TOC, partition 2), good block pairs
// (partition 3), a block of the reserve (partition 6) for a bad block of partitions 4 and 7, and
// the first good context-block candidate (partition 5). Per socket and bank a 2,012-byte VFL
// context records the bad blocks and the reserve; it is written into the context page, and its
// candidate status into the status page, each sector's parity (enc_reg) in the spare. Image pages
// that are entirely 0xFF are not programmed.
#ifndef BBMGR_SAM_POCKETMORY_H
#define BBMGR_SAM_POCKETMORY_H

#include "BBBlockMap.h"
#include "BBHostMem.h"
#include "BBSchemePages.h"
#include "BadBlockMgr.h"
#include "PartitionSettings.h"

class BBMgr_SAMSUNG_Pocketmory : public BadBlockMgr {
 public:
  static constexpr u32 PARTITIONS = 7;
  static constexpr u32 BANKS_MAX = 4;
  static constexpr u32 CONTEXT_BYTES = 2012;
  static constexpr u32 RESERVE_ENTRIES = 800;
  static constexpr u32 CANDIDATES = 4;  // context-block candidates, status bytes at 2,008
  static constexpr u32 STATUS_PAGE = 126;
  static constexpr u32 BITMAP_BLOCKS = 16384;  // 256 bytes, one bit per 8 blocks
  // Context offsets.
  static constexpr u32 CXT_BANK = 0;
  static constexpr u32 CXT_LIST = 4;  // 65 entries
  static constexpr u32 CXT_BLOCK_INDEX = 140;
  static constexpr u32 CXT_BAD_COUNT = 144;
  static constexpr u32 CXT_BAD_PER_PLANE = 150;
  static constexpr u32 CXT_RESERVE = 152;
  static constexpr u32 CXT_BITMAP = 1752;
  static constexpr u32 CXT_STATUS = 2008;
  // MakeSpareData types.
  static constexpr u32 SPARE_STATUS = 0;
  static constexpr u32 SPARE_CONTEXT = 1;

  BBMgr_SAMSUNG_Pocketmory(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { BlockMapTranslate(m_map, block, phys); }
  u32 NumBlocksProgGet() override { return m_img_blocks; }
  u32 NumBlocksReadGet() override { return m_img_blocks; }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_SAMSUNG_Pocketmory() override;

  // The contexts, then the block maps of every socket: 0, or 1 when the firmware refused a failure.
  int MapBlocks();
  void MakeVFLCxtLs();
  // The spare of a built page: type SPARE_STATUS or SPARE_CONTEXT.
  void MakeSpareData(u8* page, u8* spare, u32 type);
  // True when socket s does not list the block.
  bool CheckInitialBad(u32 block, u32 s) const { return BadBlocksInRange(s, block, block) == 0; }

  u8* ContextGet(u32 s, u32 bank) const { return m_contexts.Get() + (size_t(s) * BANKS_MAX + bank) * CONTEXT_BYTES; }

  u32 m_dwPad[PARTITIONS];
  u32 m_dwPartStart[PARTITIONS];
  u32 m_dwPartEnd[PARTITIONS];
  u32 m_dwPartLength[PARTITIONS];
  u32 m_dwPartOption[PARTITIONS];
  u32 m_dwBankPhysStart[BANKS_MAX];
  u32 m_dwBankLogStart[BANKS_MAX];
  u32 m_dwTotBankNum;
  u32 m_planes;
  u32 m_chip_blocks;                            // W
  u32 m_ReserveUsed[MAX_SOCKET_NUM][BANKS_MAX];  // reserve entries the bad blocks took

 private:
  friend struct PocketMoryState;  // what the host-side checks read of the remap
  bool LayoutRead();
  void BlocksSelect();
  u32 S(u32 k) const { return m_dwPartStart[k - 1]; }
  u32 E(u32 k) const { return m_dwPartEnd[k - 1]; }
  u32 Len(u32 k) const { return m_dwPartLength[k - 1]; }
  // Socket s fails (`message` with its socket number); false when the firmware refused.
  bool SocketFailPost(u32 s, const char* message);
  // Entry `logical` of socket s from steps that place blocks: a block that is bad or outside the
  // device fails the socket instead. False when the firmware refused.
  bool Place(u32 s, u32 logical, u32 phys, bool& failed);

  PartitionSettings m_parts;
  BBBlockMap m_map;
  BBSchemePages m_pages;         // a page per socket for the status and context pages
  BBHostArray<u8> m_contexts;    // 4 sockets × 4 banks
  BBHostArray<u8> m_blank;       // a page of 0xFF
  BBHostArray<u8> m_spare_block; // the 512 bytes whose parity covers the spare
};

#endif
