// Scheme 86, "BroadCom XOR Remapping": scheme 26 seen through an address view in which a block's
// main-area byte address is XORed with 0x1FC00000 and shifted by a start offset. The partitions,
// the image's block numbers and the skip mapping count view blocks: each socket's bad blocks are
// converted into the view and sorted, each partition is skip-mapped there, and each chosen view
// block is converted back to the physical block that is programmed. On this part both conversions
// are b XOR 4064. No mark list, no page-size check; the shortage line has the DUT wording.
#ifndef BBMGR_QN700_BROADCOM_H
#define BBMGR_QN700_BROADCOM_H

#include "BBHostMem.h"
#include "BBPartitionScheme.h"

class BBMgr_QN700_Broadcom : public BBPartitionScheme<BBMgr_Qualcomm> {
 public:
  static constexpr u32 XOR_MASK = 0x1FC00000u;

  BBMgr_QN700_Broadcom(BBM_CTOR_PARAMS) : BBPartitionScheme(BBM_CTOR_ARGS, BBPartition::SHORTAGE_DUT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  int BadBlocksReadNotify() override;
  ~BBMgr_QN700_Broadcom() override;

  // The conversions, in unsigned 32-bit arithmetic.
  u32 PhysToView(u32 b) const;
  u32 ViewToPhys(u32 v) const;

 protected:
  bool PartitionMap(u32 s, u32 n) override;

 private:
  // The view's main-area bytes of one block.
  u32 BlockBytesGet() const { return m_page_size * m_dev_word_size * m_pages_per_blk; }
  void StartOffsetSet();

  BBHostArray<u32> m_bad_view_p[MAX_SOCKET_NUM];  // per socket: the listed bad blocks in the view, sorted
  u32 m_bad_view_cnt[MAX_SOCKET_NUM] = {};
  u32 m_dwStartOffset = 0;
};

#endif
