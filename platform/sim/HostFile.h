// Files of the host as the simulator and progsim read and keep them: regular files read whole
// with their size from the file system, and saves that are true (a temporary beside the file,
// flushed to the disk, renamed over the file, the folder flushed).
#ifndef SIM_HOSTFILE_H
#define SIM_HOSTFILE_H

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "basetypes.h"

namespace sim {

// An open descriptor, closed with its owner.
class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() { Reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  void Reset(int fd = -1);

 private:
  int m_fd;
};

// Opens a regular file for reading and gives its size from the file system; a FIFO, a device or a
// folder is refused without waiting on it. -1 with error the cause ("not a regular file (a FIFO)").
int RegularFileOpen(const std::string& path, u64* size, std::string* error);
// Reads the file's first size bytes; false when it holds fewer (it changed since its size was taken).
bool ReadExactly(int fd, u64 size, std::vector<u8>* out, std::string* error);

// Bytes to a descriptor through a buffer; the first failure is kept and later writes are dropped.
class FileSink {
 public:
  explicit FileSink(int fd) : m_fd(fd) {}
  void Put(const u8* p, size_t n);
  bool Flush();
  u64 Written() const { return m_written + m_buffer.size(); }
  // The cause of the first failure, or empty.
  const std::string& Error() const { return m_error; }

 private:
  int m_fd;
  std::vector<u8> m_buffer;
  u64 m_written = 0;
  std::string m_error;
};

// A true save of path: write gives the bytes, to path + ".tmp" (tmp_fd: that temporary, already
// open; -1: made here, a leftover file or link at that name being no data; UNIQUE_TEMPORARY: made
// here under a new name beside path, so that nothing else is touched); then fsync, rename over
// path (keeping path's permission bits) and fsync of the folder. write returns false with error
// set for a failure of its own. On failure path is as it was; the temporary made here is removed.
constexpr int UNIQUE_TEMPORARY = -2;
bool SaveFile(const std::string& path, int tmp_fd, const std::function<bool(FileSink&, std::string*)>& write,
              std::string* error);

std::string TemporaryName(const std::string& path);

// "a folder", "a FIFO", "a regular file", ... for messages.
const char* FileKind(mode_t mode);

}  // namespace sim

#endif
