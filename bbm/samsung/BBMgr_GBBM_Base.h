// The master of the GBBM family (schemes 33, 28, 262, 95, 112, 77 and 172): a device split into a
// user area from the UBA start (a locked area, then the unlocked area) and a reserved block area
// (RBA) at the device's end. Every listed bad block gets a replacement from the RBA - locked-area
// blocks from the top front (down from the device's last block), unlocked-area blocks from the
// bottom front (up from the RBA start) - kept in the `reserved` word of its list entry; the first
// good blocks of each front are the scheme's special blocks, which carry the control pages the
// target's flash manager reads: "ULOCKPCH"/"LOCKPCHD" headers, replacement maps, the partition
// page and the EPIA record, with their spare layouts.
//
// A scheme of the family states a Layout: its special blocks, settings order and checks, its
// page kinds and the placement of its pages for each page geometry as constant rows. The master
// serves them all; a scheme overrides only what it does differently.
//
// Logical blocks 0 .. N - 1 are the image's ordinary blocks, N .. N + specials - 1 the special
// blocks, bottom front first. Kind buffers are whole pages (main then spare), built per socket at
// every power-up and handed out by PageDataGet.
#ifndef BBMGR_GBBM_BASE_H
#define BBMGR_GBBM_BASE_H

#include "BBHostMem.h"
#include "BBSchemePages.h"
#include "BadBlockMgr.h"
#include "PartitionSettings.h"

class BBMgr_GBBM_Base : public BadBlockMgr {
 public:
  template <class T>
  using List = PartitionSettings::List<T>;

  static constexpr u32 BOOT_AREA_BLOCKS = 8;  // 172: blocks 0..7 hold the boot code
  static constexpr u32 PARTITIONS_MAX = 31;   // entries of the partition page (31 × 16 + 16 = 512 bytes)
  static constexpr u32 SECTOR_BYTES = 512;
  static constexpr u32 SLOT_BYTES = 16;       // a sector's spare slot in a four-sector page
  static constexpr u32 PAGE_SECTORS = 4;
  static constexpr u32 MAP_RECORDS = 127;     // records of one 512-byte map sector
  static constexpr u32 EPIA_INF_BYTES = 512;
  static constexpr u32 EPIA_TEXT_BYTES = 252;  // each of the two EPIA texts
  static constexpr u16 PAGE_END = 0xFFFF;      // a placement row that runs to the block's end

  // The special blocks by what they are; each scheme takes them from the two fronts in its order.
  enum ROLE_E : u8 { ROLE_HEAD1, ROLE_HEAD2, ROLE_UPCB1, ROLE_UPCB2, ROLE_LPCB1, ROLE_LPCB2, ROLES };

  // The page kinds (the third argument of the spare writers). Scheme 172 numbers its empty map 5.
  enum GBBM_PAGE_KIND_E : u8 {
    KIND_ULOCKPCH,
    KIND_PARTI,
    KIND_LOCKPCHD,
    KIND_UNLOCKED_MAP,
    KIND_LOCKED_MAP,
    KIND_ULOCKPCH2,
    KIND_EPIA,
    KIND_EMPTY_MAP,  // one page for all sockets
    KINDS,
  };

  // The area settings after the base Initialize, and the event-log lines among them.
  enum AREA_STEP_E : u8 {
    STEP_RBA_START,
    STEP_RBA_SIZE,
    STEP_UBA_START,
    STEP_OS_START,  // required, value unused
    STEP_OS_SIZE,   // required, value unused
    STEP_LPCB_LOCATION,
    STEP_BOOT_CODE,
    STEP_POST_RBA,
    STEP_POST_RBA_BOOT,
    STEP_POST_UBA,
    STEP_POST_UNLOCKED,
  };

  // The area checks, each with its fixed message (error 553).
  enum AREA_CHECK_E : u8 {
    CHECK_IMAGE_SIZE,           // image blocks > device blocks
    CHECK_UBA_IN_DEVICE,        // UBA start >= device blocks
    CHECK_RBA_IN_DEVICE,        // RBA start + size > device blocks
    CHECK_RBA_AT_END,           // RBA start + size != device blocks
    CHECK_UBA_OUTSIDE_RBA,      // RBA start <= UBA start <= RBA start + size
    CHECK_UNLOCKED_ABOVE_UBA,   // unlocked start < UBA start
    CHECK_UNLOCKED_ABOVE_BOOT,  // unlocked start < 8
    CHECK_UNLOCKED_BELOW_RBA,   // unlocked start >= RBA start
    CHECK_BOOT_BELOW_XSR,       // boot code blocks >= 8
    CHECK_IMAGE_REACHES_RBA,    // N would be negative: image blocks < UBA start + RBA size
    CHECK_RBA_ENDS_IMAGE,       // image blocks - RBA size != RBA start (172 addresses its specials so)
  };

  // Blocks selected for program and erase at the end of Initialize.
  enum SELECT_E : u8 {
    SELECT_UNREAD,    // the blocks of NumBlocksReadGet .. NumBlocksProgGet - 1, both lists
    SELECT_SPECIALS,  // the special blocks N .. N + specials - 1, both lists
    SELECT_BOOT,      // program list only: boot area past the boot code out, specials in, the rest out
  };

  enum PARTITIONS_E : u8 {
    PARTS_NONE,
    PARTS_COUNTED,              // "NumOfPartEntry", then every key required
    PARTS_PROBED,               // up to the first absent key; the entries are the partitions read
    PARTS_PROBED_FIRST_START,   // the same; 1 + the partitions with a non-zero start
  };

  enum PARTI_E : u8 {
    PARTI_XSR,   // "XSRPARTI", the rest 0xFF
    PARTI_ZERO,  // "PARTI\0\0\0", the main area 0x00 around it
  };

  // Spare of a kind buffer of 512 words on a 16-bit bus.
  enum SMALL16_SPARE_E : u8 {
    SMALL16_FF,       // all 0xFF
    SMALL16_ADDRESS,  // the 8-bit small-page spare
    SMALL16_MARKS,    // 0xFF with 0xFE at bytes 5 and 21
  };

  enum GEOMETRY_E : u8 {
    GEO_SMALL8,   // 512 main words, 8-bit
    GEO_SMALL16,  // 512 main words, 16-bit
    GEO_LARGE16,  // 1,024 main words, 16-bit (2,048 main bytes)
    GEO_LARGE8,   // 2,048 main words, 8-bit (this part)
    GEOMETRIES,
    GEO_UNDER_DEVELOPMENT,  // 256 main words
    GEO_UNDEFINED,
  };

  // --- Placement of the special blocks' pages, as data.
  enum FORM_E : u8 {
    FORM_PAGE,        // `source` whole, scheme mode
    FORM_PAGE_IMAGE,  // `source` (the blank page or the image's page) in image mode
    FORM_DOUBLED,     // `source` whole with its main bytes 0..511 again over 512..1,023, scheme mode
    FORM_SECTORS,     // four 512-byte sectors and their 16-byte spare slots over `source`, scheme mode
  };
  // What a page or a sector comes from: a kind (GBBM_PAGE_KIND_E) or one of these.
  enum SOURCE_E : u8 {
    SRC_BLANK = KINDS,  // 0xFF
    SRC_IMAGE,          // the image's page of this logical block
    SRC_IMAGE_LPCB,     // the image page the LPCB takes its data from (LpcbImageGet)
    SRC_XSR_MARK,       // a blank sector with 01 F8 00 00 at bytes 4..7, its slot 0xFE at byte 4
    SRC_KEEP,           // the sector and slot of the page underneath
  };
  struct Cell {
    u8 source;
    u8 sector;         // sector n of a kind buffer: its main bytes 512n .. 512n + 511
    bool header_only;  // a blank sector with the buffer's first 4 bytes (a map header)
  };
  enum PATCH_E : u8 {
    PATCH_NONE,
    PATCH_UPCB1,  // the block field of both header sectors names the socket's UPCB#1
  };
  struct Place {
    u8 role;
    u16 first;  // pages first .. last (PAGE_END: to the block's end)
    u16 last;
    u8 form;
    u8 source;
    Cell cells[PAGE_SECTORS];
    u8 patch;
  };
  // The spare code each sector's slot gets when a four-sector page is assembled.
  enum SLOT_CODE_E : u8 {
    CODE_NONE,
    CODE_ECCGEN3_INVERTED,  // EccGen3 of the sector as placed, complemented, at slot bytes 8..10
    CODE_GENM,              // ECC_GenM of each sector of the finished page (XSR 16-bit pages)
  };
  // A scheme's rows; the pages they do not name are placed as `rest` places them (with this
  // placement's slot code).
  struct Placement {
    List<Place> places;
    SLOT_CODE_E code;
    const Placement* rest = nullptr;
  };
  // Cells of the tables: sector `sector` of a kind buffer (or a blank, kept or marked sector), and
  // a blank sector with a kind's first 4 bytes.
  static constexpr Cell CellOf(u8 source, u8 sector = 0) { return Cell{source, sector, false}; }
  static constexpr Cell HeaderOf(u8 kind) { return Cell{kind, 0, true}; }
  static constexpr Cell CELL_BLANK = {SRC_BLANK, 0, false};
  static constexpr Cell CELL_KEEP = {SRC_KEEP, 0, false};
  static constexpr Cell CELL_XSR_MARK = {SRC_XSR_MARK, 0, false};

  // What a scheme of the family is; a scheme fills in what differs from these presets.
  struct Layout {
    bool ctor_line = false;              // "<class>::ctor\n" from the constructor
    List<u8> bottom_roles;               // special blocks from the RBA start up, in this order
    List<u8> top_roles;                  // special blocks from the device's last block down
    u8 lockpchd_names = ROLE_LPCB1;      // the role whose block the LOCKPCHD header names
    bool read_specials = false;          // read and verify cover the special blocks
    u8 partitions = PARTS_NONE;          // PARTITIONS_E
    bool partition_lines = false;        // the debug line per partition read, "OK1" around the reading
    bool epia = false;                   // "EPIAID", "EPIASize", "EPIAInf1", "EPIAInf2"
    List<u8> area_steps;                 // AREA_STEP_E
    List<u8> checks;                     // AREA_CHECK_E, in order
    bool n_without_uba = false;          // N = image blocks - RBA size
    u8 selection = SELECT_UNREAD;        // SELECT_E
    bool boot_area = false;              // blocks 0..7 skip-mapped, never replaced, not in the locked map
    bool work_space = false;             // the kind buffers in the host work space
    List<u8> kinds;                      // built in this order at every power-up
    u32 map_limit = MAP_RECORDS;         // list entries above which a socket fails the map test
    bool map_sectors = false;            // maps in 512-byte sectors over the main area, every entry
    u8 locked_map_word = 0x01;           // byte 2 of the locked map's header
    u8 parti = PARTI_XSR;                // PARTI_E
    u8 small16_spare = SMALL16_MARKS;    // SMALL16_SPARE_E
    bool replacement_line = false;       // the debug line of the first UPCB and LPCB per socket
    bool block511_line = false;          // "block_num = 511, blk_num = %d\n"
    const Placement* placements[GEOMETRIES] = {};  // null: "Under development."
  };

  // The lists several layouts share.
  static const u8 GBBM2_BOTTOM[2];  // UPCB#1, UPCB#2
  static const u8 GBBM2_TOP[1];     // LPCB
  static const u8 V22_BOTTOM[4];    // two head blocks, the two UPCBs
  static const u8 V22_TOP[2];       // the two LPCBs
  static const u8 GBBM2_CHECKS[8];  // the seven area checks, then the image's reach
  static const u8 V22_STEPS[6];     // RBA start and size, UBA start, each posted

  BBMgr_GBBM_Base(const Layout& layout, const char* class_name, BBM_CTOR_PARAMS);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_LogicalBlkAmount + SpecialsGet(); }
  u32 NumBlocksReadGet() override { return m_LogicalBlkAmount + (m_layout.read_specials ? SpecialsGet() : 0); }
  u32 NumWordsProgPerPageGet(u32 block, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 block, u32 page) override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_GBBM_Base() override;

  // Builds the partition entries, the replacements and every page kind for every socket: 0, or 1
  // when a socket had to be failed and the firmware refused to go on.
  virtual int PCBBufferGenerate();
  // The special blocks and the replacement of every listed bad block, per socket: 0, or 1 as above.
  virtual int CalculateReplacementBlks();

  // Small-page spare (512 main words): the page address and EccGen3 of main bytes 0..511.
  void SetSpareAreaValues(u8* page, u8* spare, u8 kind);
  // Large-page spare: bytes 0..7 = FF FF FF FF FF FE FF FF.
  virtual void SetSpareAreaValuesLargeDW(u8* page, u8* spare, u8 kind);

  u32 SpecialsGet() const { return m_layout.bottom_roles.count + m_layout.top_roles.count; }
  // Special block k (logical N + k) of socket s.
  u32 SpecialBlockGet(u32 k, u32 s) const { return m_SpecialBlk[RoleOf(k)][s]; }
  u32 RoleBlockGet(u8 role, u32 s) const { return m_SpecialBlk[role][s]; }
  u8* BlankPageGet() const { return m_BlankPageBuf; }

  // --- Members, after the base's.
  u8 m_BusWidth;  // 8 or 16
  u32 m_usRBAStartNo;
  u32 m_usRBABlkAmount;
  u32 m_usUBAStartNo;
  u32 m_LogicalBlkAmount;  // N
  u32 m_UnlockedAreaStartBlk;
  u32 m_LPCB_Location;     // 28: where the LPCB's page 0 takes its image data from
  u32 m_dwBootLoaderBlks;  // 172: the boot code's blocks
  u32 m_SpecialBlk[ROLES][MAX_SOCKET_NUM];
  u32 m_PageBufBytes;
  u8* m_KindBuf[KINDS][MAX_SOCKET_NUM];
  u8* m_BlankPageBuf;
  u8* m_WorkPageBuf;  // a page for the scheme's own use (an image page fetched, an ECC copy)
  u32 m_EPIAId;
  u32 m_EPIASize;
  u8 m_EPIAInf[EPIA_INF_BYTES];
  u32 m_dwDevicePartitionID[PARTITIONS_MAX];
  u32 m_dwDevicePartitionAttribute[PARTITIONS_MAX];
  u32 m_dwDevicePartitionStart[PARTITIONS_MAX];
  u32 m_dwDevicePartitionLength[PARTITIONS_MAX];
  u32 m_partition_num;  // entries of the partition page ("NumOfPartEntry" where it is counted)

 protected:
  // The image page that page `page` of the LPCB (logical `block`) is built on, in image mode.
  virtual void LpcbImageGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info);

  GEOMETRY_E GeometryGet() const;
  // Error 552 for a geometry without pages; false then.
  bool GeometryCheck(GEOMETRY_E geometry) const;
  u8 RoleOf(u32 k) const {
    return k < m_layout.bottom_roles.count ? m_layout.bottom_roles.items[k]
                                           : m_layout.top_roles.items[k - m_layout.bottom_roles.count];
  }
  // The x16 pair swap of a built page: on a 16-bit bus whose image words are in the other order.
  bool PairSwapGet() const;

  // The placements of 512-word pages that several schemes share.
  static const Place SMALL_GBBM2_ROWS[];
  static const Placement SMALL_GBBM2;  // whole pages, the LPCB's pages 2..3 from the image
  static const Place SMALL_PARTI_ROWS[];
  static const Placement SMALL_PARTI;  // whole pages, the partition page in the LPCB
  static const Place SMALL_DOUBLED_ROWS[];
  static const Placement SMALL_DOUBLED;  // 16-bit pages with both main halves alike

  const Layout& m_layout;
  const char* m_class_name;

 private:
  void PartitionsRead();
  void AreaSettingsRead();
  void AreaChecksRun();
  void BlocksSelect();
  void BuffersTake();
  void EpiaRead();
  void PartitionTableBuild();
  void KindBuild(u8 kind, u32 s);
  void MapBuild(u8* page, u32 s, bool unlocked);
  void SpareWrite(u8* page, u8 kind, GEOMETRY_E geometry);
  void PlaceRender(const Place& row, const Placement& table, u32 block, u32 page, DATA_MODE_E& mode, u8** data,
                   ImagePageInfo& info);
  void CellApply(u8* page, u32 n, const Cell& cell, u32 s, SLOT_CODE_E code);
  void GenMSlotsWrite(u8* page);
  u8* SourceGet(u8 source, u32 s) const;

  PartitionSettings m_parts;  // the reader; released once the values are copied
  BBHostBlock m_pages;        // blank, empty map, work page, and the kind buffers unless in the work space
  BBHostArray<u32> m_PartTable;  // the partition page's entries: ID, attribute, start, length
  BBSchemePages m_large;         // the four assembly buffers
};

#endif
