// Checked reads of the data image.
#include "BBImageReader.h"

#include <cstdint>
#include <cstring>

BBImageReader::BBImageReader(const BadBlockMgr& scheme, const BBError& fail)
    : m_api(scheme.m_flashapi_p),
      m_from_window(false),
      m_window(),
      m_pages_per_blk(scheme.m_pages_per_blk),
      m_page_bytes(scheme.m_page_sz_bytes),
      m_main_bytes(scheme.m_mainarea_sz_bytes),
      m_fail(fail) {}

BBImageReader::BBImageReader(const BadBlockMgr& scheme, const ImagePageInfo& window, const BBError& fail)
    : BBImageReader(scheme, fail) {
  m_from_window = true;
  m_window = window;
}

u32 BBImageReader::Fetch(u64 offset, u8* dest, u32 length) {
  if (length == 0) return 0;
  if (!m_from_window) {
    u8* to = dest;
    const u32 got = m_api->ImageDataGet(offset, &to, length);
    return got < length ? got : length;
  }
  const u64 start = ImageWindowOffset(m_window);
  const std::uintptr_t beg = reinterpret_cast<std::uintptr_t>(m_window.beg_data_p);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(m_window.end_data_p);
  const u64 bytes = m_window.beg_data_p && end >= beg ? u64(end - beg) + 1 : 0;
  // Only the part of [offset, offset + length) inside the window is copied; a read that starts
  // before the window delivers nothing.
  if (offset < start || offset - start >= bytes) return 0;
  const u64 avail = bytes - (offset - start);
  const u32 n = avail < length ? u32(avail) : length;
  std::memcpy(dest, m_window.beg_data_p + size_t(offset - start), n);
  return n;
}

bool BBImageReader::BytesRead(u64 offset, u8* dest, u32 length) {
  if (offset > ~u64(0) - length || Fetch(offset, dest, length) != length) {
    m_fail.Raise();
    return false;
  }
  return true;
}

bool BBImageReader::PageRead(u32 block, u32 page, u32 column, u8* dest, u32 length) {
  if (page >= m_pages_per_blk || column >= m_page_bytes) {
    m_fail.Raise();
    return false;
  }
  return BytesRead(RawOffsetOf(block, page, column), dest, length);
}

bool BBImageReader::MainRead(u64 main_offset, u8* dest, u32 length) {
  // The raw offset of the last byte must fit 64 bits as well.
  if (m_main_bytes == 0 || m_main_bytes > m_page_bytes || main_offset > ~u64(0) - length ||
      (main_offset + length) / m_main_bytes >= ~u64(0) / m_page_bytes) {
    m_fail.Raise();
    return false;
  }
  // One page's main bytes at a time: each piece ends at its page's spare area.
  while (length) {
    const u32 column = u32(main_offset % m_main_bytes);
    const u32 piece = m_main_bytes - column < length ? m_main_bytes - column : length;
    if (!BytesRead(RawOffsetOfMain(main_offset), dest, piece)) return false;
    main_offset += piece;
    dest += piece;
    length -= piece;
  }
  return true;
}

u32 BBImageReader::BytesReadPadded(u64 offset, u8* dest, u32 length) {
  const u32 got = offset <= ~u64(0) - length ? Fetch(offset, dest, length) : 0;
  std::memset(dest + got, 0xFF, length - got);
  return got;
}
