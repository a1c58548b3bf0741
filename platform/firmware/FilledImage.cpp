#include "FilledImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace sim {

namespace {

// One mapped run of 0xFF: a few megabytes, so that a whole device takes about 130 mappings, far
// below the kernel's limit.
constexpr size_t FILL_RUN_BYTES = size_t(4) << 20;

size_t RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

// A file of n bytes of 0xFF that no name reaches: memory-backed where the host has it.
int FillFile(size_t n) {
  int fd = -1;
#ifdef MFD_CLOEXEC
  fd = memfd_create("image-fill", MFD_CLOEXEC);
#endif
  if (fd < 0) {
    std::FILE* f = std::tmpfile();
    if (!f) return -1;
    fd = dup(fileno(f));
    std::fclose(f);
    if (fd < 0) return -1;
  }
  std::vector<u8> ones(std::min(n, size_t(64) << 10), 0xFF);
  for (size_t at = 0; at < n;) {
    const ssize_t k = pwrite(fd, ones.data(), std::min(ones.size(), n - at), off_t(at));
    if (k <= 0) {
      close(fd);
      return -1;
    }
    at += size_t(k);
  }
  return fd;
}

}  // namespace

FilledImage::FilledImage(const u8* head, size_t head_bytes, u64 bytes) {
  if (bytes > u64(SIZE_MAX / 2)) throw std::bad_alloc();
  head_bytes = size_t(std::min<u64>(head_bytes, bytes));
  m_size = bytes;
  if (bytes == 0) return;
  if (!Map(head, head_bytes, size_t(bytes))) {
    Unmap();
    m_heap.assign(size_t(bytes), 0xFF);
    if (head_bytes) std::memcpy(m_heap.data(), head, head_bytes);
    m_data = m_heap.data();
  }
}

FilledImage::~FilledImage() { Unmap(); }

void FilledImage::Unmap() {
  if (m_mapped) munmap(m_data, m_mapped);
  m_mapped = 0;
  m_data = nullptr;
}

bool FilledImage::Map(const u8* head, size_t head_bytes, size_t bytes) {
  const long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0) return false;
  const size_t page = size_t(page_size);
  const size_t total = RoundUp(bytes, page);
  void* base = mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return false;
  m_data = static_cast<u8*>(base);
  m_mapped = total;
  // The file's bytes in pages of their own, the rest of their last page 0xFF.
  const size_t head_span = RoundUp(head_bytes, page);
  if (head_span) {
    if (mmap(m_data, head_span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
      return false;
    std::memcpy(m_data, head, head_bytes);
    std::memset(m_data + head_bytes, 0xFF, head_span - head_bytes);
  }
  const size_t tail = total - head_span;
  if (!tail) return true;
  const size_t run = std::min(tail, RoundUp(FILL_RUN_BYTES, page));
  const int fd = FillFile(run);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t at = head_span; ok && at < total; at += run)
    ok = mmap(m_data + at, std::min(run, total - at), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd, 0) !=
         MAP_FAILED;
  close(fd);
  return ok;
}

}  // namespace sim
