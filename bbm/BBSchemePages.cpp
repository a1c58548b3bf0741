// The pages a scheme writes itself.
#include "BBSchemePages.h"

void BBSchemePages::BuffersTake(FlashProgAPI* api, u32 page_bytes, const BBError& fail) {
  m_page_bytes = page_bytes;
  m_buffers.Take(api, u32(MAX_SOCKET_NUM) * page_bytes, fail);
}

void BBSchemePages::PlaceAdd(u32 block, u32 page, u8* const data[MAX_SOCKET_NUM], u32 pages, u32 stride) {
  if (m_places >= PLACES) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: scheme page table full");
    return;
  }
  Place& place = m_place[m_places++];
  place.block = block;
  place.page = page;
  place.pages = pages;
  place.stride = stride ? stride : m_page_bytes;
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) place.data[s] = data[s];
}

bool BBSchemePages::PlaceAnswer(u32 block, u32 page, u8** data) const {
  for (u32 i = 0; i < m_places; ++i) {
    const Place& place = m_place[i];
    // As a difference, so that a run reaching the top of 32 bits does not wrap.
    if (place.block != block || page < place.page || page - place.page >= place.pages) continue;
    const size_t offset = size_t(page - place.page) * place.stride;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = place.data[s] ? place.data[s] + offset : nullptr;
    return true;
  }
  return false;
}
