// Scheme 11, the file-system style: a reserved area of m_blk_bad_max blocks at the top of the
// device; a block that is bad on a socket is programmed into the next free block of that area,
// counting up. Page 0 of block 0 carries, per socket, the image's bytes 0..7 and then the map of
// {bad block, replacement} pairs (16 bits each), FF to the page's end.
#ifndef BBMGR_FS_H
#define BBMGR_FS_H

#include "BBHostMem.h"
#include "BadBlockMgr.h"

class BBMgrFS : public BadBlockMgr {
 public:
  BBMgrFS(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  ~BBMgrFS() override;

  // The replacements and map pages of every socket; non-zero when a failure report was refused.
  int BMPBufferGenerate();

  // The image's bytes of page 0 that the map leaves in place.
  static constexpr u32 MAP_OFFSET = 8;
  static constexpr u32 MAP_ENTRY_BYTES = 4;

  u32 m_usRBAStartNo;
  u32 m_usRBABlkAmount;
  u32 m_PageBytes;

 private:
  u8* MapPageGet(u32 s) const { return m_MapPages.Get() + size_t(s) * m_PageBytes; }
  u8* Page0Get(u32 s) const { return m_Page0s.Get() + size_t(s) * m_PageBytes; }

  BBHostArray<u8> m_MapPages;  // the four map pages, one after the other
  BBHostArray<u8> m_Page0s;    // the four assembled pages 0 of block 0
};

#endif
