// The per-socket block map of the schemes that place image blocks themselves: for each socket one
// u32 physical block per logical block, UNMAPPED where the scheme placed nothing. The maps live in
// host memory (the scheme object sits in the small scratch memory), are taken once per scheme and
// kept by a second Initialize, rebuilt by the scheme at every power-up, and given back by the
// scheme's destructor (the map is a member).
//
// A mapped entry is always a block of the device: EntrySet stores a block at or beyond the
// device's end as UNMAPPED, so no lookup hands out an address outside the device. The skip
// kernel's range fill is BadBlockMgr::BlockMapSkipSet.
#ifndef BBBLOCKMAP_H
#define BBBLOCKMAP_H

#include "BBError.h"
#include "BBHostMem.h"
#include "FlashProgAPI.h"
#include "LM_Phapi.h"
#include "basetypes.h"

class BBBlockMap {
 public:
  static constexpr u32 UNMAPPED = 0xFFFFFFFFu;

  // The four maps of `entries` logical blocks (normally the device's blocks) for a device of
  // `dev_blocks` blocks; maps already held are kept. Their entries are undefined until filled. No
  // memory from the host: the error `fail`.
  void Allocate(FlashProgAPI* api, u32 entries, u32 dev_blocks, const BBError& fail);
  // True when all four maps are held.
  bool Ready() const;
  u32 EntriesGet() const { return m_entries; }

  void UnmappedFill();
  void UnmappedFill(u32 s);
  // Every logical block on its own physical block.
  void IdentityFill();
  void IdentityFill(u32 s);

  // Entry `logical` of socket s; a physical block at or beyond the device's end is stored as
  // UNMAPPED. A logical block outside the map is an internal error (32).
  void EntrySet(u32 s, u32 logical, u32 phys);
  // The entry, UNMAPPED for a logical block outside the map.
  u32 EntryGet(u32 s, u32 logical) const { return logical < m_entries ? m_map[s][logical] : UNMAPPED; }
  // Socket s's map, for schemes that write it into a page.
  const u32* MapGet(u32 s) const { return m_map[s].Get(); }

  // phys[0..3] for `logical`, unchecked: the translation of every job block, four loads. A
  // logical block outside the map gives UNMAPPED on every socket.
  void PhysGet(u32 logical, u32* phys) const {
    if (logical >= m_entries) {
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = UNMAPPED;
      return;
    }
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) phys[s] = m_map[s][logical];
  }
  // As PhysGet, but an entry UNMAPPED on an active socket is error 40 (the sockets outside the
  // job are not checked: nothing is written there).
  void PhysGetChecked(u32 logical, u32* phys) const;

 private:
  BBHostArray<u32> m_map[MAX_SOCKET_NUM];
  u32 m_entries = 0;
  u32 m_dev_blocks = 0;
};

#endif
