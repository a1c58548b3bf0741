// The programmer's image buffer when it is larger than the data file: the file's bytes, then 0xFF
// up to the buffer's size, as one block of memory the job windows point into.
//
// Beyond the file's bytes the buffer maps one run of 0xFF pages over and over, each mapping
// private to the buffer (a write takes a page of its own), so a whole device's worth (553 MB)
// costs a few megabytes. Where the host cannot map it, the buffer is ordinary memory.
#ifndef SIM_FILLEDIMAGE_H
#define SIM_FILLEDIMAGE_H

#include <cstddef>
#include <vector>

#include "basetypes.h"

namespace sim {

class FilledImage {
 public:
  // head: the file's bytes (at most bytes of them are kept); bytes: the buffer's size. Throws
  // std::bad_alloc when neither a mapping nor the heap can hold it.
  FilledImage(const u8* head, size_t head_bytes, u64 bytes);
  ~FilledImage();
  FilledImage(const FilledImage&) = delete;
  FilledImage& operator=(const FilledImage&) = delete;

  u8* data() const { return m_data; }
  u64 size() const { return m_size; }
  // True when the buffer is mapped (not a heap copy).
  bool mapped() const { return m_mapped != 0; }

 private:
  bool Map(const u8* head, size_t head_bytes, size_t bytes);
  void Unmap();

  u8* m_data = nullptr;
  u64 m_size = 0;
  size_t m_mapped = 0;  // bytes of address space reserved
  std::vector<u8> m_heap;
};

}  // namespace sim

#endif
