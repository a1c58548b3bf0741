// The pages a scheme writes itself: four page buffers in host memory (one per socket) for the
// pages it builds from an image page ("copy the image page, then patch":
// BadBlockMgr::PageDataGetCopy), and a small table of the pages it built beforehand - tables, maps,
// headers - by (logical block, page), which BadBlockMgr::PageDataGetPages answers in scheme mode.
//
// A table entry holds one pointer per socket (a null one leaves that socket's page unprogrammed)
// and may cover a run of pages of one block, laid out one after the other from that pointer.
// The scheme rebuilds the table whenever it rebuilds the pages it points to.
#ifndef BBSCHEMEPAGES_H
#define BBSCHEMEPAGES_H

#include "BBError.h"
#include "BBHostMem.h"
#include "FlashProgAPI.h"
#include "LM_Phapi.h"
#include "basetypes.h"

class BBSchemePages {
 public:
  static constexpr u32 PLACES = 16;

  // The four page buffers, `page_bytes` each (a scheme's m_page_sz_bytes); buffers already held
  // are kept. No memory from the host: the error `fail`.
  void BuffersTake(FlashProgAPI* api, u32 page_bytes, const BBError& fail);
  bool BuffersReady() const { return m_buffers.Get() != nullptr; }
  u8* BufferGet(u32 s) const { return m_buffers.Get() + size_t(s) * m_page_bytes; }
  u32 PageBytesGet() const { return m_page_bytes; }
  // The four buffers as the pointers of a table entry.
  void BuffersGet(u8** data) const {
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = BuffersReady() ? BufferGet(s) : nullptr;
  }
  void BuffersFill(u8 value) { m_buffers.Fill(value); }

  // --- The table.
  void PlacesClear() { m_places = 0; }
  // Pages page .. page + pages - 1 of logical block `block` come from data[s] onwards, `stride`
  // bytes a page (0: the page buffers' size). An earlier entry for the same page wins. More than
  // PLACES entries are an internal error (32).
  void PlaceAdd(u32 block, u32 page, u8* const data[MAX_SOCKET_NUM], u32 pages = 1, u32 stride = 0);
  // The table entry's pointers for (block, page) into data[0..3]; false, data untouched, when the
  // table names no such page.
  bool PlaceAnswer(u32 block, u32 page, u8** data) const;

 private:
  struct Place {
    u32 block;
    u32 page;
    u32 pages;
    u32 stride;
    u8* data[MAX_SOCKET_NUM];
  };

  BBHostArray<u8> m_buffers;
  u32 m_page_bytes = 0;
  Place m_place[PLACES];
  u32 m_places = 0;
};

#endif
