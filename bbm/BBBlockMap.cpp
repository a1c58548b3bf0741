// The per-socket block map.
#include "BBBlockMap.h"

#include <cstdio>

#include "BadBlockMgr.h"

void BBBlockMap::Allocate(FlashProgAPI* api, u32 entries, u32 dev_blocks, const BBError& fail) {
  m_entries = entries;
  m_dev_blocks = dev_blocks;
  for (BBHostArray<u32>& map : m_map) map.Take(api, entries, fail);
}

bool BBBlockMap::Ready() const {
  for (const BBHostArray<u32>& map : m_map)
    if (!map.Get() || map.CountGet() != m_entries) return false;
  return m_entries != 0;
}

void BBBlockMap::UnmappedFill() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) UnmappedFill(s);
}

void BBBlockMap::UnmappedFill(u32 s) { m_map[s].Fill(UNMAPPED); }

void BBBlockMap::IdentityFill() {
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) IdentityFill(s);
}

void BBBlockMap::IdentityFill(u32 s) {
  u32* map = m_map[s].Get();
  for (u32 b = 0, n = m_map[s].CountGet(); b < n; ++b) map[b] = b < m_dev_blocks ? b : UNMAPPED;
}

void BBBlockMap::EntrySet(u32 s, u32 logical, u32 phys) {
  if (logical >= m_map[s].CountGet()) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: logical block < map blocks");
    return;
  }
  m_map[s][logical] = phys < m_dev_blocks ? phys : UNMAPPED;
}

void BBBlockMap::PhysGetChecked(u32 logical, u32* phys) const {
  PhysGet(logical, phys);
  const u16 active = LM_Phapi::ActiveDUTMaskGet();
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    if (!(active & (1u << s)) || phys[s] != UNMAPPED) continue;
    char msg[80];
    std::snprintf(msg, sizeof msg, "Logical block %u has no physical block on Skt%u", logical,
                  BadBlockMgr::SocketNumChange(s + 1));
    ExcErrorMsg(EXC_RANGE, __LINE__, LM_SRC_FILE, msg);
    return;
  }
}
