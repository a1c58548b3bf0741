// What the two management-block remap schemes (51 and 65) share: one product's fixed flash
// layout, given by each scheme as data - logical regions that skip bad blocks from their first
// block and clamp at their last, logical blocks placed on runs of consecutive good blocks, a
// fixed block, and dynamic regions of 398 blocks - a management page per socket in page 0 of
// logical blocks 0 and 65, and image blocks holding block addresses that are rewritten per
// socket, each rewritten address with its code word in a companion block.
//
// Addresses are main-area byte addresses, block x A (A = main bytes x pages per block), and they
// and the code words are big-endian 32-bit words. Management page: "Parloquin2" at 0, entry i at
// 10 + 4i (i < 100), 128 + 4(i - 100) (i < 200), 256 + 4(i - 200); the code of bytes 0..127 at
// 124 and of bytes 128..255 at 252, each computed while its four bytes hold FF; FF elsewhere,
// spare included. Entries from 200 on are the socket's listed bad blocks.
//
// The work space holds the image bytes of the rewritten blocks (slots of one raw block each) and
// each socket's copy of them, at a fixed distance per socket.
#ifndef BBMGR_PARLOQUIN2LAYOUT_H
#define BBMGR_PARLOQUIN2LAYOUT_H

#include "BBMgr_Skip.h"
#include "BBSchemePages.h"

class BBMgr_Parloquin2Layout : public BBMgr_Skip {
 public:
  static constexpr u32 REGION_BLOCKS = 398;
  static constexpr u32 REGION_PAIR_BLOCKS = 2;
  static constexpr u32 REGION_SKIP_FIRST = 4;   // c = 4 .. 67 skip from K + 2
  static constexpr u32 REGION_TAIL_FIRST = 68;  // c = 68 .. 397 skip from R + 68
  static constexpr u32 MGMT_BLOCK_SECOND = 65;  // the management page's second block
  static constexpr u32 LIST_ENTRY_FIRST = 200;  // the listed bad blocks
  static constexpr u32 REGION_ENTRY_FIRST = 100;
  static constexpr u32 REGION_ENTRIES = 6;
  static constexpr u32 MAX_RUNS = 10;
  static constexpr u32 MAX_REGIONS = 5;

  // --- The layout, as each scheme gives it.
  enum ROW_E {
    ROW_SKIP,       // skip from a, clamp b
    ROW_RUN_PAIRS,  // first + 2k and first + 2k + 1 on run a + k and the block after it
    ROW_RUN,        // run a + (L - first)
    ROW_FIXED,      // block a
    ROW_REGION,     // dynamic region a
  };
  struct Row {
    u32 first;
    u32 last;
    ROW_E kind;
    u32 a;
    u32 b;
  };
  // A run of consecutive good blocks, searched from a block or from the previous run + `after`.
  enum RUN_E { RUN_VALID, RUN_CONSECUTIVE };
  static constexpr u32 FROM_PREVIOUS = 0xFFFFFFFFu;
  struct Run {
    RUN_E kind;
    u32 width;
    u32 from;
    u32 after;
  };
  // Management entry i: a constant (written for every set of devices), the first good block at
  // or after `value`, or run `value` + `add`.
  enum ENTRY_E { ENTRY_CONST, ENTRY_VALID, ENTRY_RUN };
  struct Entry {
    ENTRY_E kind;
    u32 value;
    u32 add;
  };
  // Image blocks block .. block + blocks - 1 in work-space slots slot .., socket d's copies at
  // slot + step x (d + 1).
  struct SlotGroup {
    u32 block;
    u32 blocks;
    u32 slot;
    u32 step;
  };
  // Every address word of `block` is pointed at run `run` + `add`, its code word into `companion`.
  struct Redirect {
    u32 block;
    u32 companion;
    u32 run;
    u32 add;
  };
  struct Layout {
    Row rows[16];
    u32 row_count;
    Run runs[MAX_RUNS];
    u32 run_count;
    Entry entries[27];
    u32 entry_count;
    SlotGroup groups[2 + 2 * MAX_REGIONS];
    u32 group_count;
    Redirect redirects[2];
    u32 redirect_count;
    u32 regions;
    u32 region_first;  // R(0)
    u32 slots;
  };

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_Parloquin2Layout() override;
  using BBMgr_Skip::BlockNumTranslate;

  // The first block at or after b that socket's list does not name.
  u32 Search_Valid_Block(u32 socket, u32 b) const;
  // The first b' >= b with w consecutive good blocks b' .. b' + w - 1.
  u32 Assign_Dynamic_Region(u32 socket, u32 b, u32 w) const;
  void Store_Address_Into_Managment_Block(u32 socket, u32 index, u32 block);
  void Store_ECC_Into_Managment_Block(u32 socket, u32 which, u32 code);
  // The 24-bit code of n (128 or 4) bytes.
  static u32 tools_calculate_ecc(const u8* data, u32 n);

  // Per socket: the runs and J(r), K(r) of each dynamic region.
  u32 m_run_blk[MAX_SOCKET_NUM][MAX_RUNS] = {};
  u32 m_region_blk[MAX_SOCKET_NUM][MAX_REGIONS][2] = {};
  u8* m_ws_p = nullptr;
  u32 m_mgmt_main_bytes;
  u32 m_mgmt_spare_bytes;
  u32 m_mgmt_page_bytes;

 protected:
  BBMgr_Parloquin2Layout(BBM_CTOR_PARAMS);
  // The scheme's layout for this device; false after an error (settings).
  virtual bool LayoutBuild(Layout& layout) = 0;

  Layout m_layout = {};

 private:
  u32 SlotBytesGet() const { return m_mgmt_page_bytes * m_pages_per_blk; }
  u32 AddressUnitGet() const { return m_mgmt_main_bytes * m_pages_per_blk; }
  u32 RegionStartGet(u32 r) const { return m_layout.region_first + REGION_BLOCKS * r; }
  // Socket d's copy (d < 4) or the image (d = MAX_SOCKET_NUM) of a work-space block; null when the
  // block is not held there.
  u8* HeldBlockGet(u32 block, u32 d) const;
  bool LayoutCheck() const;
  u32 SkipClampGet(u32 s, u32 block, u32 from, u32 clamp);
  void ManagementPageBuild(u32 s);
  u32 ManagementCodeGet(u32 socket, u32 which) const;
  // Sets socket d's copy of `block`'s word at `offset` and its code word in `companion`.
  void WordRelocate(u32 d, u32 block, u32 companion, u32 offset, u32 word);

  BBSchemePages m_mgmt_pages;
};

#endif
