// Scheme 227: the skip scheme's image mapping, and the TQ_BBTable of every device in its two
// highest good blocks (logical N-1 main copy, N-2 mirror). Logical N-M .. N-3 hold nothing and
// are left out of the program selection.
#ifndef BBMGR_SKIP_TQ_BBT_H
#define BBMGR_SKIP_TQ_BBT_H

#include "BBMgr_TQ_Table.h"

class BBMgr_TQ_BBT : public BBMgr_TQ_Table {
 public:
  BBMgr_TQ_BBT(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_TQ_BBT() override;

 private:
  u32 DataBlocksGet() const { return m_dev_blocks > m_blk_bad_max ? m_dev_blocks - m_blk_bad_max : 0; }
};

#endif
