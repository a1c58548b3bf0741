// Multi-byte fields of on-device pages, written and read byte by byte in the order the page
// format gives, whatever the processor's own order.
#ifndef BBBYTEORDER_H
#define BBBYTEORDER_H

#include "basetypes.h"

inline u32 Le32Get(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
inline void Le32Put(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
  p[2] = u8(v >> 16);
  p[3] = u8(v >> 24);
}
inline void Le16Put(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
inline u32 Be32Get(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | u32(p[3]); }
inline void Be32Put(u8* p, u32 v) {
  p[0] = u8(v >> 24);
  p[1] = u8(v >> 16);
  p[2] = u8(v >> 8);
  p[3] = u8(v);
}

#endif
