#include "Dump.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
  if (!S_ISLNK(st.st_mode)) return sim::FileKind(st.st_mode);
  struct stat target {};
  return stat(path.c_str(), &target) == 0 ? "a link to " + KindOf(path, target) : "a link to nothing";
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
  auto pages = [&](sim::FileSink& sink) {
    for (u32 b = first; b <= last && sink.Error().empty(); ++b)
      for (u32 p = 0; p < PAGES_PER_BLOCK; ++p) {
        const std::vector<u8> page = device.PageRead(b, p);
        sink.Put(page.data(), page.size());
      }
  };
  auto write = [&](int fd) {
    sim::FileSink sink(fd);
    pages(sink);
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
    // A temporary of its own beside the file (nothing else is overwritten), renamed over it when
    // complete: no half-written dump is left behind.
    std::string why;
    const bool saved = sim::SaveFile(
        o.out_file, sim::UNIQUE_TEMPORARY, [&](sim::FileSink& sink, std::string*) { pages(sink); return true; }, &why);
    if (!saved) throw UsageError(why);
  }
  const std::string where = kind == Out::STANDARD_OUTPUT ? std::string("standard output") : o.out_file;
  std::fprintf(summary_to_stderr ? stderr : stdout, "Skt%d: %s, %u pages written to %s\n", o.socket, BlocksText(first, last).c_str(),
               unsigned((last - first + 1) * PAGES_PER_BLOCK), where.c_str());
  return EXIT_PASS;
}

}  // namespace progsim
