// The fixture of the remap and table scheme tests: the scheme on the recording firmware, the pages
// it hands out for a block of image bytes, and the firmware's records read back as the tests
// compare them.
#ifndef TESTS_REMAP_REMAPFIXTURE_H
#define TESTS_REMAP_REMAPFIXTURE_H

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "SchemeFixture.h"

using Bytes = std::vector<u8>;

namespace remap {

constexpr u32 PAGES = 64;
constexpr u32 PAGE_BYTES = 2112;
constexpr u32 BLOCK_BYTES = PAGES * PAGE_BYTES;

// A block of image bytes, FF unless the test sets them.
inline Bytes BlockBytes(u8 fill = 0xFF) { return Bytes(BLOCK_BYTES, fill); }
inline u8* PageIn(Bytes& block, u32 page) { return block.data() + size_t(page) * PAGE_BYTES; }
inline Bytes Slice(const Bytes& b, size_t at, size_t n) { return Bytes(b.begin() + long(at), b.begin() + long(at + n)); }
inline u32 Le32(const Bytes& b, size_t at) {
  return u32(b[at]) | u32(b[at + 1]) << 8 | u32(b[at + 2]) << 16 | u32(b[at + 3]) << 24;
}
inline void Le32Set(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}
inline bool AllAre(const Bytes& b, size_t at, size_t n, u8 v) {
  for (size_t i = at; i < at + n; ++i)
    if (b[i] != v) return false;
  return true;
}

}  // namespace remap

using namespace remap;

class RemapTest : public SchemeTest {
 protected:
  static constexpr u32 N = 4096;
  static constexpr u32 M = 80;
  static constexpr u32 MAIN_BYTES = 2048;
  static constexpr u32 NONE = 0xFFFFFFFFu;

  // What PageDataGet handed out: the mode and each socket's page (empty: no data).
  struct Served {
    BadBlockMgr::DATA_MODE_E mode;
    std::array<Bytes, MAX_SOCKET_NUM> page;
  };

  // Page `page` of logical block `block` as the scheme serves it, the job's window holding
  // `image` as logical block `block`.
  Served Serve(u32 block, u32 page, Bytes image = BlockBytes()) {
    ImagePageInfo info = Window(image, u64(block) * BLOCK_BYTES);
    u8* data[MAX_SOCKET_NUM] = {};
    Served out{};
    scheme->PageDataGet(block, page, out.mode, data, info);
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      if (data[s]) out.page[s].assign(data[s], data[s] + PAGE_BYTES);
    return out;
  }

  // The bad blocks of each socket reported in the order given (the scan reports them ascending).
  void ReportInOrder(const BadLists& bad) {
    scheme->NewDevicesNotify();
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      for (u32 b : bad[s]) scheme->ReportBadBlock(u16(1u << s), b);
  }

  // The sockets failed with operation 6 since the test began, as a mask.
  u8 FailedMask() const {
    u8 mask = 0;
    for (const sim::MisCompareCall& c : fw.miscompares)
      if (c.op == AlgorithmTypes::READ) mask |= c.mask;
    return mask;
  }

  bool LogHas(const std::string& text) const {
    for (const std::string& line : fw.EventLog())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  // The selection calls on list `list` since the test began, in call order, as "b+" / "b-"; calls
  // of one sense over consecutive blocks read "first..last+".
  std::string Selections(u32 list) const {
    std::vector<sim::SectorSelSetCall> calls;
    for (const sim::SectorSelSetCall& c : fw.sel_set_calls)
      if (c.list == list) calls.push_back(c);
    std::string out;
    for (size_t i = 0; i < calls.size();) {
      size_t j = i;
      while (j + 1 < calls.size() && calls[j + 1].selected == calls[i].selected && calls[j + 1].sector == calls[j].sector + 1)
        ++j;
      if (!out.empty()) out += " ";
      out += std::to_string(calls[i].sector);
      if (j > i) out += ".." + std::to_string(calls[j].sector);
      out += calls[i].selected ? "+" : "-";
      i = j + 1;
    }
    return out;
  }
};

#endif
