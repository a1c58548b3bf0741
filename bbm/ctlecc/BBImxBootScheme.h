// What the i.MX boot-structure skip schemes share (134 for the i.MX31, 177 for the i.MX51): the
// image's boot structure at the start of logical block n - 4, copied per socket into the host
// work space and re-pointed at that socket's physical blocks; the block map (the skip rule below
// the top, the last four logical blocks from the top of the device downward); the structure pages
// handed out per socket from the copies.
//
// Work space: five areas of `area_bytes`: area 0 the structure as the image holds it, area s + 1
// socket s's copy. The structure is laid out in chunks (512 data bytes, then the chunk's spare or
// ECC bytes): a logical offset L lies at byte L of the area up to 512 and at L + `gap` beyond.
// Fields (u32, little-endian): 0 the signature B1 B1 0D 40; 52 the physical block of logical
// n - max - 4 (the first block left out); 68 the socket's listed bad blocks; record k (k = 0..15)
// at logical 96 + 48k: +4 a flag (0x000000FF = unused), +8 a logical block, re-pointed when used.
//
// A scheme supplies its layout, its Initialize (composed from the pieces below in its order) and
// CopyFinish, which writes its own fields and the chunk codes of one socket's copy.
#ifndef BBIMXBOOTSCHEME_H
#define BBIMXBOOTSCHEME_H

#include "BBBlockMap.h"
#include "BBMgr_Skip.h"

class BBImxBootScheme : public BBMgr_Skip {
 public:
  static constexpr u32 TOP_BLOCKS = 4;
  static constexpr u32 RECORDS = 16;
  static constexpr u32 RECORD_FIRST = 96;
  static constexpr u32 RECORD_BYTES = 48;
  static constexpr u32 RECORD_FLAG = 4;
  static constexpr u32 RECORD_BLOCK = 8;
  static constexpr u32 RECORD_UNUSED = 0x000000FF;
  static constexpr u32 LEFT_OUT_FIELD = 52;
  static constexpr u32 BAD_COUNT_FIELD = 68;
  static constexpr u32 CHUNK_DATA_BYTES = 512;
  static constexpr u8 SIGNATURE[4] = {0xB1, 0xB1, 0x0D, 0x40};
  static constexpr u32 AREAS = 1 + MAX_SOCKET_NUM;
  static constexpr u32 NO_TABLE = 0xFFFFFFFFu;

  struct Layout {
    u32 area_bytes;  // one area: the structure's pages, spare bytes included
    u32 pages;       // pages of the structure in each top block
    u32 gap;         // bytes between the logical offsets 512 and 513
  };
  struct BootEntry {
    u32 flag;
    u32 block;
  };

  BBImxBootScheme(BBM_CTOR_PARAMS, const Layout& layout);

  using BBMgr_Skip::BlockNumTranslate;
  void BlockNumTranslate(u32 block, u32* phys) override { m_map.PhysGet(block, phys); }
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void NewDevicesNotify() override;
  int BadBlocksReadNotify() override;

  // Area k of the work space (0: the image's structure); null before Initialize read it.
  u8* AreaGet(u32 k) const { return m_workspace_p ? m_workspace_p + size_t(k) * m_layout.area_bytes : nullptr; }
  const BootEntry& BootEntryGet(u32 k) const { return m_boot_entry[k]; }
  // The area byte of logical offset L.
  u32 OffsetOf(u32 L) const { return L <= CHUNK_DATA_BYTES ? L : L + m_layout.gap; }

  u32 m_main_bytes;
  u32 m_spare_bytes;
  u32 m_raw_page_bytes;
  u32 m_raw_block_bytes;

 protected:
  // --- Initialize.
  // The four maps (error 553 `fail` without host memory).
  void MapsTake(const char* fail);
  // The work space (error 545 below five areas) and the structure from the image (error 40 when
  // the image does not hold it) into area 0.
  bool StructureRead();
  bool SignatureValid() const;
  // Error 40 naming the signature and where it was looked for, when the image's copy lacks it.
  bool SignatureCheck(u16 line, const char* file) const;
  // The 16 records of area 0.
  void RecordsRead();

  // Pages 0 .. pages - 1 of the top four logical blocks: scheme mode, socket s's copy. False for
  // any other page, data untouched.
  bool StructurePagesGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data) const;

  // After the shared fields of socket s's copy: the scheme's own fields and the chunk codes.
  virtual void CopyFinish(u32 s, u8* copy) = 0;

  const Layout& m_layout;
  BBBlockMap m_map;
  BootEntry m_boot_entry[RECORDS];
  u8* m_workspace_p = nullptr;

 private:
  void MapBuild(u32 s);
  void CopyPatch(u32 s, u8* copy);
};

#endif
