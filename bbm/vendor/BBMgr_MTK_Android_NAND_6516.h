// Scheme 238: the image by the skip rule, and one block the image does not hold, the device's
// last block, as the mark block of the target's Android NAND writer: four text pages that announce
// the re-mark mechanism, each with a zero byte at the operator's mark position in the spare area,
// and a last page with the socket's bad blocks as big-endian u32 values.
//
// The mark block is the last logical block (NumBlocksProgGet() - 1) and sits on physical block
// N - 1 of every socket. A socket whose mark block is bad, or whose image blocks would reach it
// (the maximum of bad blocks below it), is failed at power-up and gets nothing in that block.
#ifndef BBMGR_MTK_ANDROID_NAND_6516_H
#define BBMGR_MTK_ANDROID_NAND_6516_H

#include "BBHostMem.h"
#include "BBMgr_Skip.h"
#include "BBSchemePages.h"

class BBMgr_MTK6516 : public BBMgr_Skip {
 public:
  // "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!" and its terminating NUL.
  static const char MARK[];
  static constexpr u32 MARK_BYTES = 41;
  static constexpr const char* MARK_POS_SETTING = "BB: mark position";
  // The host's "not given" value of the setting, and the position it and an absent setting mean.
  static constexpr u32 MARK_POS_HOST_DEFAULT = 0x0FFFFFFF;
  static constexpr u32 MARK_POS_DEFAULT = 24;

  BBMgr_MTK6516(BBM_CTOR_PARAMS) : BBMgr_Skip(BBM_CTOR_ARGS), m_markBlock(0), m_bSetBBTable(false), m_markPos(MARK_POS_DEFAULT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override { BlockNumTranslate(block, phys, 0); }
  // One block more than the skip scheme: the mark block.
  u32 NumBlocksProgGet() override { return SkipBlocksProgGet() + 1; }
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  int NeedBBMStyleErase() override { return 1; }
  ~BBMgr_MTK6516() override;

  // The mark block on N - 1; any other block by the skip rule from `start` (error 40 past the
  // device), except where it would land on the mark block (a failed socket): no block there.
  void BlockNumTranslate(u32 block, u32* phys, u32 start) override;
  // Exchanges the two bytes of every 16-bit word of the first n bytes (n rounded up to even).
  virtual void SwapBuff(u8* buf, u32 n);

  u32 m_markBlock;
  bool m_bSetBBTable;  // the list page may be handed out: set at the end of BadBlocksReadNotify
  u32 m_markPos;       // the zero byte goes to page byte 2 * m_markPos + main bytes
  bool m_markOut[MAX_SOCKET_NUM] = {};  // socket failed for its mark block: nothing goes there
  BBSchemePages m_listPages;            // the list page of each socket
  BBHostArray<u8> m_pages;              // the text page, then a page of FF

 private:
  u8* TextPageGet() const { return m_pages.Get(); }
  u8* BlankPageGet() const { return m_pages.Get() + m_page_sz_bytes; }
};

#endif
