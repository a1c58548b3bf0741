// Scheme 93: three partitions given by two physical start blocks - boot code [0, T), tokens
// [T, O) and the OS image [O, end of device). The last blocks of the boot-code and tokens
// partitions, as many as each partition's maximum of bad blocks, are reserve windows that take no
// image data; inside each partition the image is skip-mapped per socket from the partition's
// start. A reserve-window block, should a job translate one, goes to the highest block good on
// every socket.
#ifndef BBMGR_QUILLMP_H
#define BBMGR_QUILLMP_H

#include "BadBlockMgr.h"

class BBMgr_QuillMP : public BadBlockMgr {
 public:
  BBMgr_QuillMP(BBM_CTOR_PARAMS);
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;
  ~BBMgr_QuillMP() override;

  bool InReserveWindow(u32 block) const;
  // The first block of the partition that holds `block`.
  u32 PartitionStartGet(u32 block) const;
  // The highest block that no socket lists as bad, or NO_BLOCK.
  u32 TopGoodBlockGet() const;

  u32 m_dwBootCodeMaxBB = 0;
  u32 m_dwTokensMaxBB = 0;
  u32 m_dwTokensPhyStartBlock = 0;   // T
  u32 m_dwOSImagePhyStartBlock = 0;  // O
};

#endif
