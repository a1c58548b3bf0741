#include "Dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "Board.h"
#include "HostFile.h"
#include "Run.h"

namespace progsim {
namespace {

const char* const STANDARD_OUTPUT_NAME = "-";

// How the dump reaches --out. A FIFO or a character device is not ours to replace (it may be
// /dev/stdout or a reader's pipe): it is written in place. A regular file is replaced whole.
enum class Out { STANDARD_OUTPUT, IN_PLACE, REPLACED };

std::string Cause(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string KindOf(const std::string& path, const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "a regular file";
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISBLK(st.st_mode)) return "a block device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISLNK(st.st_mode)) {
    struct stat target {};
    return stat(path.c_str(), &target) == 0 ? "a link to " + KindOf(path, target) : "a link to nothing";
  }
  return "not a file";
}

bool WrittenInPlace(mode_t mode) { return S_ISFIFO(mode) || S_ISCHR(mode); }

// Decided before the devices file is read; anything but the kinds above is refused.
Out OutKind(const std::string& path) {
  if (path == STANDARD_OUTPUT_NAME) return Out::STANDARD_OUTPUT;
  struct stat named {};
  if (lstat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return Out::REPLACED;  // a new file (a missing folder fails when it is made)
    throw UsageError(Cause("cannot write " + path));
  }
  if (S_ISREG(named.st_mode)) return Out::REPLACED;
  struct stat target {};
  if (stat(path.c_str(), &target) == 0 && WrittenInPlace(target.st_mode)) return Out::IN_PLACE;
  throw UsageError("--out " + path + " is " + KindOf(path, named) +
                   ": a dump replaces a regular file (named itself), is written into a FIFO or a character device "
                   "(or a link to one), or goes to - (standard output)");
}

bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A regular file is written to a temporary of its own beside it (a new name, so that nothing
// else is overwritten) and renamed over it when complete: no half-written dump is left behind.
void Replace(const std::string& path, const std::function<void(int)>& write) {
  std::string tmp = path + ".XXXXXX";
  sim::Fd fd(mkostemp(&tmp[0], O_CLOEXEC));
  if (fd.get() < 0) throw UsageError(Cause("cannot write " + path));
  try {
    struct stat old {};
    mode_t mode = 0;
    if (stat(path.c_str(), &old) == 0) {
      mode = old.st_mode & 07777;
    } else {
      const mode_t mask = umask(0);
      umask(mask);
      mode = 0666 & ~mask;
    }
    if (fchmod(fd.get(), mode) != 0) throw UsageError(Cause("cannot write " + path));
    write(fd.get());
    if (rename(tmp.c_str(), path.c_str()) != 0) throw UsageError(Cause("cannot write " + path));
  } catch (...) {
    unlink(tmp.c_str());
    throw;
  }
}

}  // namespace

int Dump(const DumpOptions& o) {
  u32 first = 0, last = DEVICE_BLOCKS - 1;
  if (!o.blocks.empty()) {
    const size_t dash = o.blocks.find('-');
    const bool parsed = dash == std::string::npos
                            ? ParseNumber(o.blocks, &first) && ParseNumber(o.blocks, &last)
                            : ParseNumber(o.blocks.substr(0, dash), &first) && ParseNumber(o.blocks.substr(dash + 1), &last);
    if (!parsed || first > last || last >= DEVICE_BLOCKS)
      throw UsageError("blocks '" + o.blocks + "' are not a block N or a range A-B within 0-4095");
  }
  const Out kind = OutKind(o.out_file);
  sim::Board board;
  std::string error;
  if (!sim::LoadDevices(board, o.devices_file, &error))
    throw UsageError("devices file " + o.devices_file + ": " + error);
  const sim::NandDevice& device = board.device(SOCKETS - o.socket);
  auto write = [&](int fd) {
    sim::FileSink sink(fd);
    for (u32 b = first; b <= last && sink.Error().empty(); ++b)
      for (u32 p = 0; p < PAGES_PER_BLOCK; ++p) {
        const std::vector<u8> page = device.PageRead(b, p);
        sink.Put(page.data(), page.size());
      }
    if (!sink.Flush()) throw UsageError("cannot write " + o.out_file + ": " + sink.Error());
  };
  // The summary keeps out of the dump when both would go to standard output.
  bool summary_to_stderr = false;
  if (kind == Out::STANDARD_OUTPUT) {
    std::fflush(stdout);
    write(STDOUT_FILENO);
    summary_to_stderr = true;
  } else if (kind == Out::IN_PLACE) {
    // No O_CREAT: only what is there is opened (a FIFO waits here for its reader).
    sim::Fd fd(open(o.out_file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) throw UsageError(Cause("cannot write " + o.out_file));
    struct stat st {};
    if (fstat(fd.get(), &st) != 0 || !WrittenInPlace(st.st_mode))
      throw UsageError("--out " + o.out_file + " changed while the devices file was read");
    summary_to_stderr = SameFile(fd.get(), STDOUT_FILENO);
    write(fd.get());
  } else {
    Replace(o.out_file, write);
  }
  const std::string range = first == last ? "block " + std::to_string(first)
                                           : "blocks " + std::to_string(first) + "-" + std::to_string(last);
  const std::string where = kind == Out::STANDARD_OUTPUT ? std::string("standard output") : o.out_file;
  std::fprintf(summary_to_stderr ? stderr : stdout, "Skt%d: %s, %u pages written to %s\n", o.socket, range.c_str(),
               unsigned((last - first + 1) * PAGES_PER_BLOCK), where.c_str());
  return EXIT_PASS;
}

}  // namespace progsim
