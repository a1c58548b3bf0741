#include "BBMgr_TV_R520_04.h"

#include "ose.h"

BBMgr_TV_R520_04::~BBMgr_TV_R520_04() { dbgprintf("BBMgr_TV_R520_04: dtor\n"); }

BBM_SCHEME_CONSTRUCT(BBMgr_TV_R520_04)

bool BBMgr_TV_R520_04::PartitionMap(u32 s, u32 n) {
  const Partition& p = m_parts[n];
  const s64 offset = m_data_offset_blocks;
  if (n == 0) {
    // No count, no message: a bad block of the socket is left unprogrammed on it.
    for (u32 k = p.start; k < p.end; ++k) {
      const s64 b = s64(k) - offset;
      m_map.EntrySet(s, k, b < 0 || Listed(s, b) ? BBBlockMap::UNMAPPED : u32(b));
    }
    return true;
  }
  bool failed = false;
  bool go = ShortageCheck(s, n, p, BadBlocksInRange(s, p.start, p.end), failed);
  if (Listed(s, REQUIRED_GOOD_BLOCK)) {
    EvtLogPrintf("Block#7 is bad on DUT%d \n", int(SocketNumChange(s + 1)));
    go = SocketFail(s) && go;
    failed = true;
  }
  if (!PartitionAssert(p)) return false;
  // The walk counts good blocks from Start - D and steps over every listed block it meets, those
  // below Start included.
  const s64 walk_start = s64(p.start) - offset;
  SkipRule rule;
  rule.start = walk_start > 0 ? u32(walk_start) : 0;
  EntriesSkipSet(s, p.start, p.size, walk_start, rule);
  return ImagePartCheck(s, n, p, p.start + m_data_offset_blocks, failed) && go;
}

BBM_REGISTER_SCHEME(BBMgr_TV_R520_04::Construct, 182, "Tolvane R520 0.4", "bbm/partition/BBMgr_TV_R520_04.cpp")
