// `progsim dump`: a socket's device as raw pages, 2,048 data bytes then 64 spare bytes each, in
// block and page order, as other NAND tools read them.
#ifndef PROGSIM_DUMP_H
#define PROGSIM_DUMP_H

#include <string>

namespace progsim {

struct DumpOptions {
  std::string devices_file;
  int socket = 0;
  std::string out_file;
  std::string blocks;  // "A-B", inclusive; empty: every block
};

int Dump(const DumpOptions& options);

}  // namespace progsim

#endif
