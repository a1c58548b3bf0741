// Scheme 118, "Kelvar Bad Block Management": the flash file system's three fixed drives in the
// first 2,047 blocks - blocks 0..383 (boot and DMSS code), 384..1023 (data 1) and 1024..2046
// (data 2) - each skip-mapped from its first block onto the socket's good blocks, every bad block
// passed on the way entered in that drive's bad-block list. Block 0 pages 0..7 carry, per socket,
// the file system's system block: 16 KiB of drive parameters, the three lists and signatures,
// written as eight 2,112-byte pages of four 528-byte sectors with the six-symbol Reed-Solomon code
// of SysBlockRs.h.
//
// System block (all fields 32-bit little-endian, every other byte FFh): the version text
// "OKNFS_SYS_FAT_100S" and its zero byte at 0x0000 and 0x3E00; 3, 13, 11 at 0x0200; per drive d
// its parameters (0x10001, its first block x 16, its blocks x 16; drive 0 from block 1) at
// 0x0210 + 0xA4 d; its list at 0x0A00 + 0x800 d: "OKNFS1S0", the count, the entries (bad block x 16) from
// 0x0A0C, and "OKNFS1S0" again at 0x11F8.
//
// Page p of the image holds system block bytes 2048 p .. 2048 p + 2047 in its four work sectors
// (512 bytes each, then 8 spare bytes FFh); on pages 0 and 1 the chunk's bytes 2000..2003 move to
// sector 0's spare bytes 0..3 and read FFh in their own place.
#ifndef BBMGR_KELVARQ4_SKIP_H
#define BBMGR_KELVARQ4_SKIP_H

#include "BBBlockMap.h"
#include "BBHostMem.h"
#include "BadBlockMgr.h"

class BBMgr_KelvarQ4_Skip : public BadBlockMgr {
 public:
  static constexpr u32 DRIVES = 3;
  static constexpr u32 AREA_END_BLOCK = 2047;
  static constexpr u32 SYS_BLOCK_BYTES = 0x4000;
  static constexpr u32 SYS_PAGES = 8;
  static constexpr u32 SYS_PAGE_BYTES = 2112;
  static constexpr u32 SYS_IMAGE_BYTES = SYS_PAGES * SYS_PAGE_BYTES;  // 0x4200
  static constexpr u32 LIST_BYTES = 0x800;    // a drive's list area
  static constexpr u32 LIST_FIRST = 0x0A00;   // drive 0's list header
  static constexpr u32 LIST_ENTRIES = (0x11F8 - 0x0A0C) / 4;  // entries before the trailer

  BBMgr_KelvarQ4_Skip(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  BBM_SKIP_COUNTS
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_KelvarQ4_Skip() override;

  // Per socket: the system block, the maps and its lists, the image; false when the firmware
  // ended the job.
  bool BMPBufferGenerate();
  // The drive a block lies in.
  static u32 getLogicalPartion(u32 block);
  // The image sector (528 bytes) of a work sector (520 bytes).
  static void shm_gen_ecc520(const u8* data, u8* out);
  // `value` in little-endian byte order, as the file system reads it.
  static void SwapEndian(u8* field, u32 value);


  u32 m_area_start[DRIVES] = {0, 384, 1024};
  u32 m_area_end_blk = AREA_END_BLOCK;
  u32 m_boot_size = 0;
  u32 m_data1_size = 0;
  u32 m_data2_size = 0;

  static const char* const m_sBootDMSSSize;
  static const char* const m_sData1Size;
  static const char* const m_sData2Size;
  static const char* const m_nand_nfs_id;
  static const char* const m_OKNFS_SYS_VER;

 private:
  friend struct KelvarState;  // what the host-side checks read of the system blocks
  void init_system_block(u8* sys);
  // The walks of the three drives on socket s, their lists in `sys`; false when the firmware
  // ended the job.
  bool MapBlocks(u32 s, u8* sys);
  // Entry `count` of drive d's list; false when the list is full.
  bool add_bad_block(u8* sys, u32 drive, u32 block);
  void gen_nand_system_block_image(const u8* sys, u8* image);
  // Socket s's system page as a hex dump on the debug console.
  static void PageDump(u32 s, const u8* page);

  BBBlockMap m_map;
  BBHostArray<u8> m_sys_block_p;  // the four sockets' system blocks
  BBHostArray<u8> m_sys_image_p;  // their eight-page images, block 0 pages 0..7
};

#endif
