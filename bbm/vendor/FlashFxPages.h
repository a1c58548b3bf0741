// What the flash-driver header schemes share about their pages: the buffers, from the module's
// own heap (array new), and the little-endian fields they write.
#ifndef FLASHFXPAGES_H
#define FLASHFXPAGES_H

#include <cstring>
#include <new>

#include "BBError.h"
#include "basetypes.h"

// The owner is a member of the scheme: what it took is given back once, by the scheme's
// destructor, and a second Initialize finds the block it took the first time.
class FlashFxHeapPages {
 public:
  FlashFxHeapPages() = default;
  ~FlashFxHeapPages() { delete[] m_p; }
  FlashFxHeapPages(const FlashFxHeapPages&) = delete;
  FlashFxHeapPages& operator=(const FlashFxHeapPages&) = delete;

  // `bytes` bytes, each `fill`, when the block is new; a block of that size already held is kept
  // as it is. No memory from the heap: the error `fail`, nothing held.
  u8* Take(u32 bytes, u8 fill, const BBError& fail) {
    if (m_p && m_bytes == bytes) return m_p;
    delete[] m_p;
    m_p = new (std::nothrow) u8[bytes];
    m_bytes = m_p ? bytes : 0;
    if (!m_p) {
      fail.Raise();
      return nullptr;
    }
    std::memset(m_p, fill, bytes);
    return m_p;
  }
  u8* Get() const { return m_p; }

 private:
  u8* m_p = nullptr;
  u32 m_bytes = 0;
};

// The low `bytes` bytes of v at p, least significant first, whatever the processor's order.
inline void FlashFxLePut(u8* p, u32 v, u32 bytes) {
  for (u32 i = 0; i < bytes; ++i) p[i] = u8(v >> (8 * i));
}

#endif
