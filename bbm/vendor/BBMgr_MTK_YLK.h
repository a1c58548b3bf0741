// Scheme 148: every image block on its own block, a bad one replaced, per socket, by a block of the
// reserve area at the end of the device: "Bad Block Table Size" replacement blocks counted up from
// the reserve start, then two table blocks (the first two good blocks counted down from N - 1) that
// take the image's last two blocks. Both table blocks get the image's table pages with, per
// socket, the next free reserve block (page 0), a bit mask of the bad image blocks (page 3) and
// the list of the bad image blocks (pages 4 on), each built page with a 1-bit Hamming code of its
// main area in its spare bytes. The image spans the device; the image blocks that correspond to
// the replacement blocks are not programmed.
#ifndef BBMGR_MTK_YLK_H
#define BBMGR_MTK_YLK_H

#include "BBHostMem.h"
#include "BBSchemePages.h"
#include "BadBlockMgr.h"

class BBMgr_MTK_YLK : public BadBlockMgr {
 public:
  static constexpr const char* BBT_SIZE_SETTING = "Bad Block Table Size";
  static constexpr const char* BIT_MASK_SIZE_SETTING = "Bit Mask Table Size";
  static constexpr u32 TABLE_BLOCKS = 2;
  static constexpr u32 NEXT_RESERVE_PAGE = 0;
  static constexpr u32 NEXT_RESERVE_OFFSET = 12;
  static constexpr u32 BIT_MASK_PAGE = 3;
  static constexpr u32 BBT_FIRST_PAGE = 4;
  static constexpr u32 BBT_BYTES_PER_PAGE = 1024;
  // Pages with more main words than this carry the Hamming code in their spare bytes.
  static constexpr u32 ECC_MIN_MAIN_WORDS = 512;

  BBMgr_MTK_YLK(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override { return m_dev_blocks; }
  u32 NumBlocksReadGet() override { return m_dev_blocks; }
  u32 NumWordsProgPerPageGet(u32 block, u32 page) override;
  u32 NumWordsReadPerPageGet(u32 block, u32 page) override;
  void PageDataGet(u32 block, u32 page, DATA_MODE_E& mode, u8** data, ImagePageInfo& info) override;
  int BadBlocksReadNotify() override;
  void NewImageDataNotify() override {}
  ~BBMgr_MTK_YLK() override;

  // The replacements, table blocks and tables of every socket; 1 when a socket's failure report
  // was refused.
  virtual int CalculateReplacementBlks();
  // The Hamming code of a page's main area into its spare bytes.
  void UpdateECCLargeBlk(const u8* main, u8* spare);

  u8 m_data_width_copy;
  u32 m_rba_start = 0;  // first reserve block: N - (m_usBBTSize + 2)
  u32 m_rba_size = 0;
  u32 m_uba_start = 0;
  u32 m_usBitMaskSize = 0;
  u32 m_usBBTSize = 0;
  u32 m_next_reserve[MAX_SOCKET_NUM] = {};
  u32 m_eff_blocks = 0;  // image blocks placed one to one
  u32 m_table_blk[MAX_SOCKET_NUM][TABLE_BLOCKS] = {};  // [0]: image block N - 1, [1]: N - 2
  BBHostArray<u8> m_bbt;      // per socket m_usBBTSize bytes
  BBHostArray<u8> m_bitmask;  // per socket m_usBitMaskSize bytes
  BBSchemePages m_tablePages;

 private:
  u8* BbtGet(u32 s) const { return m_bbt.Get() + size_t(s) * m_usBBTSize; }
  u8* BitMaskGet(u32 s) const { return m_bitmask.Get() + size_t(s) * m_usBitMaskSize; }
  // Socket s's page `page` of a table block, built over the image page in `buf`.
  void TablePageBuild(u32 s, u32 block, u32 page, u8* buf);
};

#endif
