// Scheme 232: MediaTek V310 targets whose image describes its own layout. Image block 0 is a dummy
// block holding the IM file (a 48-byte header, the boot image table, the code and FS image table
// and a control list of physical blocks); per socket the scheme places every boot, code and FS
// image block by those tables and reserves the highest usable block as the re-mark block, which
// receives logical block 0 as the re-mark page. The pages carrying the socket's block positions
// (boot layout, control block record, space and mapping-table pages, the FS groups' mapping
// tables with their replacements) are built per socket, and every page goes to the device in the
// controller's 528-byte sector layout, built pages with new 4-bit BCH parity.
//
// At power-up the scheme decides the bad blocks itself from a 16-bit indicator at byte 0x200 of
// page 0: 0xFFFF on a fresh block, GOOD_BI[1] on the re-mark block of a device it programmed.
#ifndef BBMGR_MTK_VRB_V310_H
#define BBMGR_MTK_VRB_V310_H

#include "BBBlockMap.h"
#include "BBHostMem.h"
#include "BBMgr_Qualcomm.h"
#include "BBSchemePages.h"
#include "MtkGroups.h"

class BBMgr_MTK_VRB_V310 : public BBMgr_Qualcomm {
 public:
  struct tImage {
    u32 start_block;
    u32 block_count;
    u32 flags;
    u32 region_blocks;  // 0: no region size
  };
  enum IMAGE_FLAG_E : u32 {
    IMG_MAPTABLE = 0x01,  // the first block holds a mapping table
    IMG_FS = 0x04,
    IMG_UIMAGE = 0x10,
    IMG_SHIFT = 0x20,     // the mapping table starts on page 1
    IMG_LAST_FIRST = 0x40,  // a mapping table, and the first block placed after the others
    IMG_BIMAGE = 0x80,
  };
  // Page numbers in position space (position x pages per block).
  struct ImageRange {
    u32 first;
    u32 end;   // boot ranges: exclusive; code ranges: inclusive
    u32 last;  // the last page of the blocks actually used
  };
  struct FsGroup {
    u32 disk;      // the FS image
    u32 start;     // image block R of the group
    u32 table_at;  // its physical table in m_fs_tables
    u32 map_at;    // its mapping table in each socket's m_fs_map copy
    MtkGroupHeader header;
    u32 MapBlocks(u32 block_main_bytes) const {
      return (header.MapTableBytes() + block_main_bytes - 1) / block_main_bytes;
    }
  };

  static u16 GOOD_BI[2];  // fresh, re-marked; [1] from "MTK: Rmark pattern BI", kept for later jobs
  static const u32 BI_OFFSET[2];
  static const char* const REMARK_PATTERN;
  static constexpr u32 SECTOR_BYTES = 528;
  static constexpr u32 MAIN_SECTOR = 512;
  static constexpr u32 SPARE_SECTOR = 16;
  static constexpr u32 MAX_GROUP_TAGS = 8;

  BBMgr_MTK_VRB_V310(BBM_CTOR_PARAMS) : BBMgr_Qualcomm(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks - m_blk_bad_max; }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) override;
  int BB_MarkAnalyzePageResult(int index, int block, u16* result) override;
  int BB_MarkGetNumPages(int block) override { return 2; }
  int BB_GetBadBlockInfo(u8* map) override;
  ~BBMgr_MTK_VRB_V310() override;

  // A u32 as the device holds it little-endian: x8 the low byte first; x16 two bus words, the low
  // half first, each in the processor's order (the page buffers hold x16 data as bus words).
  static void U32Put(u8* p, u32 value, u32 word_size);
  static u32 U32Get(const u8* p, u32 word_size);
  // The 528-byte sector layout of a page of `page_bytes`: 512 main bytes, then 16 spare bytes.
  static void ConvertFormat(u8* dst, const u8* src, u32 page_bytes, u32 main_bytes);

  // --- State.
  BBHostArray<u8> m_bi_result[2];
  bool m_bi_error = false;
  BBHostArray<char> m_rmark_pattern;
  BBBlockMap m_block_map;
  BBHostArray<u32> m_block_pos[MAX_SOCKET_NUM];
  BBHostArray<u8> m_block_used[MAX_SOCKET_NUM];
  BBSchemePages m_pages;       // the sockets' pages in sector layout
  BBHostArray<u8> m_page_work;  // a page being built
  BBHostArray<u8> m_page_image;  // the image page in sector layout, for every socket not built
  BBHostArray<u8> m_remark_page;
  BBHostArray<u8> m_blank_page;
  u8 m_im_header[48] = {};
  BBHostArray<tImage> m_bootImage;
  BBHostArray<tImage> mImage;
  u32 m_bootCnt = 0;
  u32 m_codeImageCnt = 0;
  u32 m_fsImageCnt = 0;
  int m_uImageIdx = -1;
  BBHostArray<u32> m_ctrlInfo;  // the control list's entries
  BBHostArray<ImageRange> m_bootRange_p[MAX_SOCKET_NUM];
  BBHostArray<ImageRange> m_codeRange_p[MAX_SOCKET_NUM];
  u32 m_brlytBootStart[MAX_SOCKET_NUM] = {};
  u32 m_bootAreaEnd[MAX_SOCKET_NUM] = {};
  u32 m_cbrPrevPos[MAX_SOCKET_NUM] = {};
  u32 m_cbrFirstPos[MAX_SOCKET_NUM] = {};
  u32 m_cbrLastPos[MAX_SOCKET_NUM] = {};
  u32 m_normalCBRBlockCount = 0;
  BBHostArray<FsGroup> m_fsGroups;  // every FS image's groups, in order
  BBHostArray<u32> m_fs_tables;
  BBHostArray<u8> m_fs_map[MAX_SOCKET_NUM];  // each socket's copy of every group's mapping table
  BBHostArray<u32> m_fsMapBytes_p[MAX_SOCKET_NUM];

 protected:
  bool GetImageData(u64 offset, u8* dest, u32 size, bool main_only);
  void EnableBlocks(u32 first, u32 end) { BlocksSelect(first, end, true); }
  void DisableBlocks(u32 first, u32 end) { BlocksSelect(first, end, false); }
  void BlocksSelect(u32 first, u32 end, bool selected);
  bool TableRead(u32 offset, u32 count, BBHostArray<tImage>& table);
  bool InitCodeData(u32 n);
  bool InitFSData(u32 n);
  bool ImagesCheck();

  // Power-up, socket s: 1 on success, else the result of the failure's MisCompare.
  int MakeLastGoodBlockTable(u32 s);
  int BadBlockOverNum(u32 s, const tImage& image);
  int MakeBootRemapTable(u32 s);
  int MakeCodeRemapTable(u32 s);
  int MakeFSRemapTable(u32 s);
  int ShortFail(u32 s);  // "Not enough blocks on SKT %d"

  bool Usable(u32 s, u32 block) const { return block < m_dev_blocks && !m_block_used[s][block]; }
  void MapSet(u32 s, u32 block, u32 phys) { m_block_map.EntrySet(s, block, phys); }
  u32 Map(u32 s, u32 block) const { return m_block_map.EntryGet(s, block); }

  // Pages.
  void MakeBRLYTPage(u8* page, u32 s);
  void MakeCBRPage(u8* page, u32 s);
  void MakeListPage(u8* page, u32 s);
  void MakeSpacePage(u8* page, u32 s);
  int MakeMappingTablePage(u8* page, u32 s, u32 j, u32 page_no);
  void SectorsBuild(u8* dst, const u8* src);
  void RemarkPageBuild();
  const tImage* CodeImage(u32 j) const { return j < m_codeImageCnt ? &mImage[j] : nullptr; }
  bool LastIsB() const { return m_codeImageCnt && (mImage[m_codeImageCnt - 1].flags & IMG_BIMAGE); }
};

#endif
