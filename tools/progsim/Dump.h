// `progsim dump`: a socket's device as raw pages, 2,048 data bytes then 64 spare bytes each, in
// block and page order, as other NAND tools read them.
#ifndef PROGSIM_DUMP_H
#define PROGSIM_DUMP_H

#include <string>

namespace progsim {

struct DumpOptions {
  std::string devices_file;
  int socket = 0;
  // A regular file (new, or replaced whole), a FIFO or a character device or a link to one
  // (written in place), or "-" for standard output.
  std::string out_file;
  std::string blocks;  // "N" or "A-B", inclusive; empty: every block
};

int Dump(const DumpOptions& options);

}  // namespace progsim

#endif
