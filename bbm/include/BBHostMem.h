// Host memory of a scheme: the blocks it takes from the firmware (FlashProgAPI::MemAlloc) for its
// maps, lists and page buffers, and the host work space it keeps tables in.
//
// A scheme lives in the LIFO scratch memory, and the firmware's ExceptionThrow does not come back
// to the failing code, so a block held in a local variable would be lost when an error ends the
// job half-way. The owners below are members of the scheme instead: whatever they took is given
// back exactly once, by the scheme's destructor (DeleteObj runs it) or by an explicit Free, and a
// second Initialize finds the blocks it took the first time.
#ifndef BBHOSTMEM_H
#define BBHOSTMEM_H

#include <cstddef>

#include "BBError.h"
#include "FlashProgAPI.h"
#include "basetypes.h"

// One block of host memory owned by a scheme.
class BBHostBlock {
 public:
  BBHostBlock() = default;
  ~BBHostBlock() { Free(); }
  BBHostBlock(const BBHostBlock&) = delete;
  BBHostBlock& operator=(const BBHostBlock&) = delete;

  // `bytes` bytes from the host. A block of that size already held is kept with its contents; one
  // of another size is given back first. No memory from the host (or a size beyond 32 bits) is
  // the error `fail`, and nothing is held. 0 bytes holds nothing and is no error. The contents of
  // a new block are whatever the host left in it.
  void* Take(FlashProgAPI* api, u64 bytes, const BBError& fail);
  // Gives the block back; nothing when none is held.
  void Free();
  void* Get() const { return m_p; }
  u32 BytesGet() const { return m_bytes; }

 private:
  FlashProgAPI* m_api = nullptr;
  void* m_p = nullptr;
  u32 m_bytes = 0;
};

// `count` elements of T in one block of host memory.
template <class T>
class BBHostArray {
 public:
  T* Take(FlashProgAPI* api, u32 count, const BBError& fail) {
    return static_cast<T*>(m_block.Take(api, u64(count) * sizeof(T), fail));
  }
  void Free() { m_block.Free(); }
  T* Get() const { return static_cast<T*>(m_block.Get()); }
  u32 CountGet() const { return m_block.BytesGet() / u32(sizeof(T)); }
  T& operator[](u32 i) const { return Get()[i]; }
  void Fill(const T& value) {
    T* p = Get();
    for (u32 i = 0, n = CountGet(); i < n; ++i) p[i] = value;
  }

 private:
  BBHostBlock m_block;
};

// The host work space when it holds at least `bytes` bytes, else the error `fail` (the schemes
// use 545) and null. The work space stays the host's: nothing gives it back.
u8* BBWorkSpaceGet(FlashProgAPI* api, u32 bytes, const BBError& fail);

#endif
