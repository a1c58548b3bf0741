// Scheme 140: for jobs that read devices into the image (a read job, a master load). No block is
// skipped; a range of chip blocks can be chosen and, if wanted, moved to the start of the image,
// and blocks the scan found bad are either left out of the image or read like any other. Six
// "BBM RB: " settings, all optional; an own bad-block mark list when a mark style is given.
#ifndef BBMGR_READBACK_H
#define BBMGR_READBACK_H

#include "BadBlockMgr.h"

class BBMgr_ReadBack : public BadBlockMgr {
 public:
  BBMgr_ReadBack(BBM_CTOR_PARAMS) : BadBlockMgr(BBM_CTOR_ARGS) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  void PageDataGetRead(u32 block, u32 page, u8*& data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override { return 0; }
  int HasSpecialBBmark() override { return m_plain_mark ? 0 : 1; }
  u16* GetSpecialBBmark() override { return m_bb_mark_list_p; }
  ~BBMgr_ReadBack() override;

  // The chip block that logical block `block` reads.
  u32 ChipBlockGet(u32 block) const { return m_move_blocks ? block + m_read_from : block; }

  u8 m_read_bad = 0;
  u8 m_move_blocks = 0;
  u32 m_read_from = 0;
  u32 m_read_total = 0;
  u8 m_plain_mark = 1;
  u16* m_bb_mark_list_p = nullptr;

 private:
  void SettingsRead();
  void MarkListBuild();
  // The first socket index whose list holds `block`, or MAX_SOCKET_NUM.
  u32 BadSocketFind(u32 block) const;
  bool SocketListsBlock(u32 s, u32 block) const;
};

#endif
