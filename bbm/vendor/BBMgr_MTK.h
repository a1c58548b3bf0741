// Scheme 99, the master of the MediaTek file-transfer family: code partitions from block 0, skipped
// over bad blocks; one file-system area of 256-block regions placed from the image's remap table;
// the physical block numbers patched into the boot page of block 0, the partition map page and
// the code partitions' block tables; each region's bad-block figure in its header page; MediaTek
// Hamming codes and a checksum in the spare area of every page built.
//
// Scheme 157 (BBMgr_MTK_FDM45) is this scheme with its own keys, tags and spare version, and a
// FOTA layout of its code area: the differences are the style below and a few overrides.
#ifndef BBMGR_MTK_H
#define BBMGR_MTK_H

#include "MtkFdmScheme.h"

class BBMgr_MTK : public MtkFdmScheme {
 public:
  // What sets a member of the family apart.
  struct Style {
    const char* name;                      // the class, in debug lines
    const PartitionSettings::Form* form;   // its partition keys
    u32 flag_field;   // the partition field whose value 1 asks for a block table and "ENFB"
    u32 fs_field;     // the file-system partition's field holding L
    u32 max_field;    // Max blocks, or NO_FIELD
    bool resb;        // flag 2 tags the partition "RESB"
    u32 count_bytes;  // the map page's count field
    bool debug;       // debug lines of the mapping and the pages
  };
  static const Style MTK;

  BBMgr_MTK(BBM_CTOR_PARAMS) : BBMgr_MTK(BBM_CTOR_ARGS, MTK) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgr_MTK() override;

  u32 m_Codepart_num = 0;  // code partitions: the file-system partition's index, else those in use

 protected:
  BBMgr_MTK(BBM_CTOR_PARAMS, const Style& style);

  u32 CodeFlag(u32 k) const { return PartOther(k, 0); }
  u32 Flag(u32 k) const { return PartOther(k, m_style.flag_field); }
  // The block-table partition that starts at `block`, or NO_FIELD.
  u32 TablePartitionAt(u32 block) const;
  bool LargePage() const { return m_page_size == 2048; }

  // The member's own settings after the partition keys, and its selections before the update.
  virtual void SettingsRead() {}
  virtual void SelectionsMake() {}
  // Socket s's code area; false when the socket failed.
  virtual bool CodeAreaMap(u32 s, int& result);
  // Builds page `page` of code block `block` into `buf` (a copy of the image page) for socket s;
  // false when the page is the image's.
  virtual bool CodePageBuild(u32 block, u32 page, u32 s, u8* buf);
  virtual const MtkSpareLayout& SpareLayout() const { return mtk_spare::FTL_V1; }

  void BootPagePatch(u32 s, u8* buf);
  // The map page's ten entries for partitions first .. first + 9 and its count.
  void MapPageWrite(u32 s, u8* buf, u32 first, u32 count);
  bool BlockTablePatch(u32 s, u8* buf, u32 k, u32 page);
  // The block table page of the partition starting at `block`, if any.
  bool TablePageBuild(u32 block, u32 page, u32 s, u8* buf);
  u32 Phys(u32 s, u32 logical) const { return m_map.EntryGet(s, logical); }

  const Style& m_style;
};

#endif
