// Host memory of a scheme: owned blocks and the checked work space.
#include "BBHostMem.h"

void* BBHostBlock::Take(FlashProgAPI* api, u64 bytes, const BBError& fail) {
  if (m_p && m_bytes == bytes && m_api == api) return m_p;
  Free();
  if (bytes == 0) return nullptr;
  void* p = bytes <= 0xFFFFFFFFu ? api->MemAlloc(u32(bytes)) : nullptr;
  if (!p) {
    fail.Raise();
    return nullptr;
  }
  m_api = api;
  m_p = p;
  m_bytes = u32(bytes);
  return p;
}

void BBHostBlock::Free() {
  if (m_p) m_api->MemFree(m_p);
  m_p = nullptr;
  m_bytes = 0;
}

u8* BBWorkSpaceGet(FlashProgAPI* api, u32 bytes, const BBError& fail) {
  void* space = nullptr;
  const u32 size = api->WorkSpaceGet(&space);
  if (size < bytes || (bytes && !space)) {
    fail.Raise();
    return nullptr;
  }
  return static_cast<u8*>(space);
}
