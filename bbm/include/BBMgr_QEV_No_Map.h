// Scheme 127: only the boot area at the start of the device is programmed. Its data part keeps
// every good block in place; the k-th bad block of the data part is replaced by the (k + 1)-th
// good block counting down from the top of the boot area (the reserve). Nothing is written but
// the image. The boot area's size comes from the part's geometry.
//
// Scheme 169 is the same class with another limit rule: it counts only the bad blocks inside the
// boot area, against an operator limit.
#ifndef BBMGR_QEV_NO_MAP_H
#define BBMGR_QEV_NO_MAP_H

#include "BBBlockMap.h"
#include "BadBlockMgr.h"

class BBMgrQEV_No_Map : public BadBlockMgr {
 public:
  // The boot area (B blocks, the top V of them the reserve) by main words per page and pages per
  // block; the first matching entry holds.
  struct BootGeometry {
    u32 main_words;
    u32 pages_per_blk;
    u32 boot_blocks;
    u32 reserve_blocks;
  };
  static const BootGeometry findNumBootBlocks[3];

  // What a socket's bad blocks are held against before the boot area is mapped.
  struct LimitRule {
    const char* setting;  // the operator's limit (preset: the reserve's size); null: the reserve's size
    bool boot_area_only;  // count the listed blocks below the boot area's end only
    const char* text;     // event log; the socket's number and the count
    const char* dtor;
  };
  static const LimitRule NO_MAP_LIMIT;

  BBMgrQEV_No_Map(BBM_CTOR_PARAMS) : BBMgrQEV_No_Map(BBM_CTOR_ARGS, NO_MAP_LIMIT) {}
  static BadBlockMgr* Construct(BB_SCHEME_PARAMS* p);

  void Initialize() override;
  // The socket's map; a socket that failed its checks hands out no block.
  void BlockNumTranslate(u32 block, u32* phys) override { m_map.PhysGet(block, phys); }
  u32 NumBlocksProgGet() override;
  u32 NumBlocksReadGet() override { return NumBlocksProgGet(); }
  int BadBlocksReadNotify() override;
  ~BBMgrQEV_No_Map() override;

  u32 m_boot_blocks = 0;     // B
  u32 m_reserve_blocks = 0;  // V
  u32 m_allowed_bad = 0;     // the limit of the rule

 protected:
  BBMgrQEV_No_Map(BBM_CTOR_PARAMS, const LimitRule& rule);

  const LimitRule& m_rule;
  BBBlockMap m_map;  // B entries per socket
};

#endif
