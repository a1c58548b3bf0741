/*
 * Moves whole files between the host's file system and memory, and replaces a file so that its
 * name leads to either the old bytes or the complete new ones. Reading takes two steps: the opener
 * checks the file type and takes the size, then that size is read in full or refused. Saving picks
 * or creates a temporary, lets the caller's function fill it through a buffering sink, then
 * flushes, sets the mode, syncs and renames, in that order. Causes come from errno, so each
 * message is built before another system call can change it.
 */
#include "HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sim {

namespace {

constexpr size_t SINK_BYTES = size_t(1) << 20;

std::string Cause(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

const char* FileKind(mode_t mode) {
  if (S_ISREG(mode)) return "a regular file";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

namespace {

// The folder part of a path: "a.bin" gives ".", "/a.bin" gives "/", "/x/a.bin" gives "/x".
std::string Folder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Loops because write may take only part of the bytes. A write of zero bytes sets EIO, so that
// callers always find a cause in errno.
bool WriteAll(int fd, const u8* p, size_t n) {
  while (n) {
    const ssize_t k = write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      if (k == 0) errno = EIO;
      return false;
    }
    p += k;
    n -= size_t(k);
  }
  return true;
}

}  // namespace

void Fd::Reset(int fd) {
  if (m_fd >= 0) close(m_fd);
  m_fd = fd;
}

std::string TemporaryName(const std::string& path) { return path + ".tmp"; }

int RegularFileOpen(const std::string& path, u64* size, std::string* error) {
  // Non-blocking: a FIFO without a writer opens at once, and is then refused.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = std::string("not a regular file (") + FileKind(st.st_mode) + ")";
    close(fd);
    return -1;
  }
  *size = u64(st.st_size);
  return fd;
}

bool ReadExactly(int fd, u64 size, std::vector<u8>* out, std::string* error) {
  // Checked before the cast to size_t, which could cut a 64-bit size short on a 32-bit host.
  if (size > u64(SIZE_MAX / 2)) {
    *error = "too large for this host";
    return false;
  }
  out->assign(size_t(size), 0);
  size_t at = 0;
  while (at < out->size()) {
    // pread takes its own offset, so the read starts at byte 0 wherever the descriptor stands.
    const ssize_t k = pread(fd, out->data() + at, out->size() - at, off_t(at));
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) {
      *error = Cause("cannot read");
      return false;
    }
    if (k == 0) {
      *error = "it changed while being read";
      return false;
    }
    at += size_t(k);
  }
  return true;
}

void FileSink::Put(const u8* p, size_t n) {
  if (!m_error.empty()) return;
  // Buffered bytes go out before a large piece is written directly, which keeps the order. With 10
  // bytes waiting, a piece of SINK_BYTES exceeds the limit and flushes them first.
  if (m_buffer.size() + n > SINK_BYTES && !Flush()) return;
  if (n >= SINK_BYTES) {
    if (!WriteAll(m_fd, p, n)) m_error = std::strerror(errno);
    m_written += n;
    return;
  }
  m_buffer.insert(m_buffer.end(), p, p + n);
}

bool FileSink::Flush() {
  if (!m_error.empty()) return false;
  if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size())) {
    m_error = std::strerror(errno);
    return false;
  }
  m_written += m_buffer.size();
  m_buffer.clear();
  return true;
}

bool SaveFile(const std::string& path, int tmp_fd, const std::function<bool(FileSink&, std::string*)>& write,
              std::string* error) {
  std::string tmp = TemporaryName(path);
  Fd made;
  int fd = tmp_fd;
  if (fd == UNIQUE_TEMPORARY) {
    // mkostemp replaces the X's in place, so tmp then holds the real name for the rename or
    // removal.
    tmp = path + ".XXXXXX";
    made.Reset(mkostemp(&tmp[0], O_CLOEXEC));
    if (made.get() < 0) {
      *error = Cause("cannot create a temporary beside " + path);
      return false;
    }
    fd = made.get();
  } else if (fd < 0) {
    struct stat st {};
    // lstat looks at a link itself, so unlink removes the link and leaves its target alone.
    if (lstat(tmp.c_str(), &st) == 0) {
      if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
        *error = "the temporary name " + tmp + " is taken by " + FileKind(st.st_mode);
        return false;
      }
      unlink(tmp.c_str());  // left by a run that was stopped: no data
    }
    made.Reset(open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (made.get() < 0) {
      *error = Cause("cannot create " + tmp);
      return false;
    }
    fd = made.get();
  }
  auto fail = [&](const std::string& why) {
    *error = why;
    // A temporary the caller passed in is not in made, and so stays.
    if (made.get() >= 0) unlink(tmp.c_str());
    return false;
  };
  // A descriptor from the caller may hold earlier bytes and stand anywhere; a longer old content
  // would otherwise leave its tail behind the new data.
  if (tmp_fd >= 0 && (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)) return fail(Cause("cannot write " + tmp));
  FileSink sink(fd);
  std::string why;
  if (!write(sink, &why)) return fail(why);
  if (!sink.Flush()) return fail("cannot write " + tmp + ": " + sink.Error());
  // The file keeps its permission bits; a new one gets those an ordinary create would give (a
  // unique temporary is made 0600).
  struct stat old {};
  mode_t mode = 0;
  if (stat(path.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else if (tmp_fd == UNIQUE_TEMPORARY) {
    // The mask can only be read by setting it, hence the second call to restore it. A mask of 022
    // gives mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (mode && fchmod(fd, mode) != 0) return fail(Cause("cannot set the mode of " + tmp));
  // Synced before the rename, or a crash could leave path naming a file whose data never reached
  // the disk.
  if (fsync(fd) != 0) return fail(Cause("cannot flush " + tmp));
  if (rename(tmp.c_str(), path.c_str()) != 0) return fail(Cause("cannot rename " + tmp + " to " + path));
  // The rename lasts once the folder is on the disk.
  Fd folder(open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0 || fsync(folder.get()) != 0) {
    *error = Cause("cannot flush the folder of " + path);
    return false;
  }
  return true;
}

}  // namespace sim
