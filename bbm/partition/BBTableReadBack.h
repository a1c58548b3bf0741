// What a scheme reads back from the devices at power-up before the scan reports the bad blocks:
// the blocks its own table pages (table style) or the pages it checks (page-check style) show
// bad, one byte per device block with bit s set = bad on socket s, and per socket what the
// reading found in this scan (the block its table lay in, the last table page read; NONE: no
// table). The scheme's BB_InitialHandleBBMark resets it, BB_TableAnalyzeResult or
// BB_MarkAnalyzePageResult fills it, BB_GetBadBlockInfo hands the map to the algorithm.
//
// The map lives in host memory, owned by the scheme; the state of a socket never outlives the
// scan, so a fresh device never counts as one read before.
#ifndef BBTABLEREADBACK_H
#define BBTABLEREADBACK_H

#include "BBError.h"
#include "BBHostMem.h"
#include "BadBlockMgr.h"
#include "basetypes.h"

class BBTableReadBack {
 public:
  static constexpr u32 NONE = 0xFFFFFFFFu;

  BBTableReadBack() { StatesReset(); }

  // The map for `blocks` blocks, cleared; no memory from the host: the error `fail`.
  void Take(FlashProgAPI* api, u32 blocks, const BBError& fail);
  bool Ready() const { return m_map.Get() != nullptr; }
  // A new scan: no block bad, no socket's table found.
  void Reset();
  void StatesReset();

  // Block `block` bad on socket s; a block outside the map is no block of the device.
  void BadSet(u32 s, u32 block);
  // The sockets of `sockets` are those the block is bad on.
  void SocketsSet(u32 block, u8 sockets);
  u8 SocketsGet(u32 block) const { return block < m_map.CountGet() ? m_map[block] : 0; }

  u32 StateGet(u32 s) const { return m_state[s]; }
  void StateSet(u32 s, u32 value) { m_state[s] = value; }

  // BB_GetBadBlockInfo's copy into the algorithm's map; false (nothing copied) without a map.
  bool MapCopy(u8* map) const;

  // The page that socket s read (one 16-bit cell per bus read) as the device's byte stream, the
  // words of a 16-bit bus put back in order, into the scheme's page buffer of m_page_sz_bytes:
  // BBTable_Flexmemcpy, then BBMgr_SwapEndian.
  static void PageInput(BadBlockMgr& scheme, u8* page, u16* words);

 private:
  BBHostArray<u8> m_map;
  u32 m_state[MAX_SOCKET_NUM];
};

#endif
