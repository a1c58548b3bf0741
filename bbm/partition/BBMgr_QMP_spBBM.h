// Scheme 219, "QMP with Special BB Mark": scheme 26 whose bad-block scan, when the operator asks
// for the scheme's own detection ("bad block detection"), looks for the factory mark in the main
// area of chosen pages of each block (the page-check style): a block is bad on a socket when the
// mark bytes of any checked page read other than FFh there.
#ifndef BBMGR_QMP_SPBBM_H
#define BBMGR_QMP_SPBBM_H

#include "BBMgr_QualcommMPF.h"

class BBMgr_QMP_spBBM : public BBMgr_QualcommMPF {
 public:
  BBMgr_QMP_spBBM(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  int BB_QueryStyle() override { return BBMARK_PAGECHECK; }
  int BB_InitialHandleBBMark() override;
  int BB_MarkQueryPage(int index, int block, int& page, u16* data, u16* mask) override;
  int BB_MarkAnalyzePageResult(int index, int block, u16* result) override;
  int BB_MarkGetNumPages(int block) override { return m_bbm_page_num; }
  int BB_GetBadBlockInfo(u8* map) override;
  ~BBMgr_QMP_spBBM() override;

 private:
  // The result words of the mark ORed together; 0 on a bus of neither 8 nor 16 bits (after the
  // error).
  u16 MarkWordsOr(const u16* result);

  u8* m_BBTable;             // per block: bit s = the mark failed on socket s (heap)
  u16 m_bbm_page_start;      // first page checked
  u16 m_bbm_page_num;        // pages checked
  u16 m_bbm_main_offset;     // the mark's main-area bus word
  u16 m_bbm_bytes;           // the mark's length in bytes
};

#endif
