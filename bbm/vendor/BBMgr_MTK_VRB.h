// Scheme 178, the VRB/QD7/ZP3 style of the MediaTek FDM family, and the master of scheme 185.
//
// Code partitions at known physical blocks, and a file-system area in one of two layouts: FMD 4
// (256-block regions from an operator-given physical start, the remap table at "Map Table
// Offset") or FMD 5 (the image's groups, each with its physical table, reserved replacement blocks
// and a mapping table). "Feature set" & 3 chooses one of four layouts of the code area and of the
// pages the scheme builds: 0 plain, 1 (FOTA with an extended header and 4 partitions before the
// placed ones), 2 (FOTA) and 3 (partition map page). With FMD 5 the code partitions take their
// blocks from the image's block table at "Map Table Offset" + 4, and the pages carry the indexes
// of that table instead of physical blocks.
#ifndef BBMGR_MTK_VRB_H
#define BBMGR_MTK_VRB_H

#include "MtkFdmScheme.h"
#include "MtkGroups.h"

class BBMgr_MTK_VRB : public MtkFdmScheme {
 public:
  // What the later revision (scheme 185) changes.
  struct Style {
    const char* name;  // ctor and dtor lines; null: none
    bool debug;
    // B-images, the U-image's index, block tables by bit 6 too, one extended header patched in
    // place while pages are served, replacement records reset for every new set of devices.
    bool v306;
  };
  static const Style VRB;

  static constexpr u32 FMD5 = 0x500;
  static constexpr u32 EX_HEADER_BYTES = 128;
  enum ATTRIBUTE_E : u32 {
    ATTR_TABLE = 1u << 0,   // a block table and "ENFB"
    ATTR_RESB = 1u << 1,
    ATTR_FS = 1u << 2,      // mode 1: the first file-system partition
    ATTR_ENTRY0 = 1u << 3,  // its value also into the map page's first entry
    ATTR_UIMAGE = 1u << 4,
    ATTR_SHIFT = 1u << 5,   // mode 1: its block table starts on page 1
    ATTR_TABLE2 = 1u << 6,  // V306, mode 1: a block table as bit 0
    ATTR_BIMAGE = 1u << 7,  // V306
  };

  // A replacement of an FMD 5 data block on one socket.
  struct RemapRec {
    u8 group;  // counted over every group of every file-system partition
    u8 unused0;
    u16 index;  // the data block in its group
    u8 tag;
    u8 unused1;
    u16 row_next;
    u16 row;  // the reserved entry's index / GroupNum
  };
  // An FMD 5 group as MakeFSData found it.
  struct Group {
    u32 first;     // logical block of the group header
    u32 table_at;  // its physical table in m_group_tables
    u32 area;      // the file-system area it lies in
    MtkGroupHeader header;
    u32 RemapBlock() const { return first + header.BlocksBefore(); }
  };

  BBMgr_MTK_VRB(BBM_CTOR_PARAMS) : BBMgr_MTK_VRB(BBM_CTOR_ARGS, VRB) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_MTK_VRB() override;

  u32 m_EccVersion = 0;
  u32 m_FmdVersion = 0;
  u32 m_Feature = 0;
  u32 m_MapTableOffset = 0;
  u32 m_UImageIdx = NO_FIELD;  // V306, mode 1
  u32 m_num_code_partitions = 0;
  u32 m_num_fs_partitions = 0;
  u32 m_HeaderBlocks = 0;
  u32 m_FS_PhysBlocks = 0;
  u32 m_ex_header0 = 0;
  u32 m_ex_header1 = 0;
  u32 m_ex_addr = 0;
  BBHostArray<u32> m_RemapIdx[MAX_SOCKET_NUM];  // FMD 5: the block table index of each code block
  BBHostArray<u32> m_block_table;               // FMD 5: the image's block table
  BBHostArray<u8> m_pattern_data;               // FMD 4: the model of the region header pages
  BBHostArray<u8> m_ExHeader;                   // mode 1: one header a socket (V306: one for all)
  BBHostArray<RemapRec> m_RemapRec[MAX_SOCKET_NUM];
  u32 m_rec_count[MAX_SOCKET_NUM] = {};
  BBHostArray<Group> m_groups;       // FMD 5: R groups
  BBHostArray<u32> m_group_tables;   // their physical tables, one after the other

 protected:
  BBMgr_MTK_VRB(BBM_CTOR_PARAMS, const Style& style);
  void NewDevicesNotifyRecords();

  u32 Mode() const { return m_Feature & 3; }
  bool Fmd5() const { return m_FmdVersion == FMD5; }
  u32 Attr(u32 k) const { return PartOther(k, 0); }
  u32 Ncp() const { return m_num_code_partitions; }
  u32 LastCode() const { return Ncp() ? Ncp() - 1 : NO_FIELD; }
  bool LastHas(u32 attr) const { return Ncp() && (Attr(LastCode()) & attr); }
  // The value a page carries for logical block x: the block table index (FMD 5) or the block.
  u32 Value(u32 s, u32 x) const;
  const MtkSpareLayout& Layout() const;
  bool LargePage() const { return m_mainarea_sz_bytes == 2048; }

  // --- Initialize.
  // A little-endian u32 of the image (16-bit devices: each 16-bit word's bytes exchanged first).
  u32 ImageWord(const u8* p) const;
  bool SettingsRead();
  bool MakeFSData();
  // The file-system areas MakeFSData walks: in mode 1 the partitions after the code partitions,
  // else one area (F, L). FsAreaGet is false for an unused partition.
  u32 FsAreasGet() const;
  bool FsAreaGet(u32 a, u32* start, u32* blocks) const;
  // The debug lines of area a's walk, when it is used.
  void FsAreaLinesPrint(u32 a) const;
  bool BlockTableRead();

  // --- Power-up.
  bool FMD4MapBlocks(u32 s, int& result);
  bool FMD5MapBlocks(u32 s, int& result);
  bool FMD5GroupsMap(u32 s, int& result);
  // The entry of a group's remap block: the last usable tag-0 entry above the tag-0 cursor
  // `next0`, searched from the table's end; MtkTagCursors::NO_ENTRY when none is.
  template <class Usable>
  u32 RemapEntryFind(const u32* table, u32 entries, u32 next0, Usable usable) const;
  void ExHeaderRead(u8* header);
  void ExHeaderPatch(u8* header, u32 s) const;

  // --- Pages: each patches socket s's copy; false when the page stays the image's.
  void BootPagePatch(u32 s, u8* buf);
  void ListHeaderPatch(u8* buf) const;
  void SpacePagePatch(u32 s, u8* buf) const;
  void ListPagePatch(u32 s, u8* buf) const;
  bool BlockTablePatch(u32 s, u8* buf, u32 block, u32 page) const;
  bool ExHeaderPagePatch(u32 s, u8* buf, u32 block, u32 page);
  void MappingTablePatch(u32 s, u8* buf, u32 group, u32 page) const;
  // The FMD 5 group whose remap block is `block`, or NO_FIELD.
  u32 GroupAt(u32 block) const;
  // The pages of the extended header in its blocks: the first, and whether it runs into the next.
  u32 ExPage() const { return m_ex_addr / m_mainarea_sz_bytes; }
  u32 ExColumn() const { return m_ex_addr % m_mainarea_sz_bytes; }
  bool ExCrosses() const { return ExColumn() + EX_HEADER_BYTES > m_mainarea_sz_bytes; }

  const Style& m_style;
};

#endif
