#include "Dump.h"

#include <cstdio>
#include <fstream>

#include "Board.h"
#include "Run.h"

namespace progsim {

int Dump(const DumpOptions& o) {
  u32 first = 0, last = DEVICE_BLOCKS - 1;
  if (!o.blocks.empty()) {
    const size_t dash = o.blocks.find('-');
    if (dash == std::string::npos || !ParseNumber(o.blocks.substr(0, dash), &first) ||
        !ParseNumber(o.blocks.substr(dash + 1), &last) || first > last || last >= DEVICE_BLOCKS)
      throw UsageError("block range '" + o.blocks + "' is not A-B within 0-4095");
  }
  sim::Board board;
  std::string error;
  if (!sim::LoadDevices(board, o.devices_file, &error))
    throw UsageError("devices file " + o.devices_file + ": " + error);
  const sim::NandDevice& device = board.device(SOCKETS - o.socket);
  // Written beside the target and renamed when complete: no half-written dump is left behind.
  const std::string tmp = o.out_file + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw UsageError("cannot write " + o.out_file);
    for (u32 b = first; b <= last; ++b)
      for (u32 p = 0; p < PAGES_PER_BLOCK; ++p) {
        const std::vector<u8> page = device.PageRead(b, p);
        out.write(reinterpret_cast<const char*>(page.data()), std::streamsize(page.size()));
      }
    if (!out) {
      std::remove(tmp.c_str());
      throw UsageError("cannot write " + o.out_file);
    }
  }
  if (std::rename(tmp.c_str(), o.out_file.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw UsageError("cannot write " + o.out_file);
  }
  std::printf("Skt%d: blocks %u-%u, %u pages written to %s\n", o.socket, unsigned(first), unsigned(last),
              unsigned((last - first + 1) * PAGES_PER_BLOCK), o.out_file.c_str());
  return EXIT_PASS;
}

}  // namespace progsim
