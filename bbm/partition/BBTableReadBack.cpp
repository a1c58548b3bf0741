// The bad blocks read back at power-up; see BBTableReadBack.h.
#include "BBTableReadBack.h"

#include <cstring>

void BBTableReadBack::Take(FlashProgAPI* api, u32 blocks, const BBError& fail) {
  if (m_map.Take(api, blocks, fail)) m_map.Fill(0);
}

void BBTableReadBack::StatesReset() {
  for (u32& state : m_state) state = NONE;
}

void BBTableReadBack::Reset() {
  if (Ready()) m_map.Fill(0);
  StatesReset();
}

void BBTableReadBack::BadSet(u32 s, u32 block) {
  if (block < m_map.CountGet() && s < MAX_SOCKET_NUM) m_map[block] |= u8(1u << s);
}

void BBTableReadBack::SocketsSet(u32 block, u8 sockets) {
  if (block < m_map.CountGet()) m_map[block] = sockets;
}

bool BBTableReadBack::MapCopy(u8* map) const {
  if (!map || !Ready()) return false;
  std::memcpy(map, m_map.Get(), m_map.CountGet());
  return true;
}

void BBTableReadBack::PageInput(BadBlockMgr& scheme, u8* page, u16* words) {
  std::memset(page, 0xFF, scheme.m_page_sz_bytes);
  scheme.BBTable_Flexmemcpy(page, reinterpret_cast<u8*>(words), 0, 0);
  scheme.BBMgr_SwapEndian(page, 0, nullptr, 0);
}
