// The fixture of the tests of schemes 238, 148, 214 and 250: the scheme fixture with one-block job
// windows over a pattern image and the page answers of PageDataGet as values.
#ifndef TESTS_MTK_MISC_FIXTURE_H
#define TESTS_MTK_MISC_FIXTURE_H

#include <array>
#include <string>
#include <vector>

#include "SchemeFixture.h"

class MtkMiscTest : public SchemeTest {
 protected:
  static constexpr u32 N = 4096;
  static constexpr u32 PAGES = 64;
  static constexpr u32 PAGE_BYTES = 2112;
  static constexpr u32 MAIN_BYTES = 2048;
  static constexpr u32 BLOCK_BYTES = PAGE_BYTES * PAGES;

  // A 16-bit bus with this part's page size: 1,024 + 32 words.
  void SixteenBitBus() {
    params.data_width = 16;
    params.main_words = 1024;
    params.spare_words = 32;
  }

  // The pattern byte of the image at (block, page, column): every page differs.
  static u8 Pattern(u32 block, u32 page, u32 column) { return u8(block * 7 + page * 13 + column * 31 + 1); }

  // A window over image block `block` alone, filled with the pattern (or `fill` when given).
  struct BlockWindow {
    std::vector<u8> bytes;
    ImagePageInfo info{};
  };
  BlockWindow Window(u32 block, int fill = -1) const {
    BlockWindow w;
    w.bytes.resize(BLOCK_BYTES);
    for (u32 p = 0; p < PAGES; ++p)
      for (u32 c = 0; c < PAGE_BYTES; ++c)
        w.bytes[size_t(p) * PAGE_BYTES + c] = fill < 0 ? Pattern(block, p, c) : u8(fill);
    w.info = SchemeTest::Window(w.bytes, u64(block) * BLOCK_BYTES);
    return w;
  }

  // What PageDataGet answered: the mode and the bytes each socket programs (empty: none), copied
  // while the window lives, and whether they are the window's (the image's own page).
  struct Answer {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
    std::array<std::vector<u8>, MAX_SOCKET_NUM> page;
    std::array<bool, MAX_SOCKET_NUM> image{};
    bool None() const {
      for (const std::vector<u8>& p : page)
        if (!p.empty()) return false;
      return true;
    }
  };
  Answer Ask(u32 block, u32 page, BlockWindow& w) { return Ask(block, page, w.info, w.bytes.data(), w.bytes.size()); }
  // Over the firmware's own image, in a window of that one block.
  Answer AskImage(u32 block, u32 page) {
    ImagePageInfo info = fw.PageInfo(block, 1, u64(block) * BLOCK_BYTES, BLOCK_BYTES);
    return Ask(block, page, info, fw.ImageData(), size_t(fw.ImageSize()));
  }
  Answer Ask(u32 block, u32 page, ImagePageInfo& info, const u8* image, size_t image_bytes) {
    Answer a;
    u8* data[MAX_SOCKET_NUM] = {};
    scheme->PageDataGet(block, page, a.mode, data, info);
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
      // In image mode the algorithm takes the first pointer for every socket.
      const u8* d = a.mode == BadBlockMgr::DATA_MODE_IMAGE ? data[0] : data[s];
      if (!d) continue;
      a.page[s].assign(d, d + PAGE_BYTES);
      a.image[s] = d >= image && d < image + image_bytes;
    }
    return a;
  }
  Answer Ask(u32 block, u32 page) {
    BlockWindow w = Window(block);
    return Ask(block, page, w);
  }
  // The window's page `page`.
  static std::vector<u8> WindowPage(const BlockWindow& w, u32 page) {
    return std::vector<u8>(w.bytes.begin() + long(page) * PAGE_BYTES, w.bytes.begin() + long(page + 1) * PAGE_BYTES);
  }

  static std::vector<u8> Hex(const std::string& text) {
    std::vector<u8> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(u8(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
  }
  static std::vector<u8> Bytes(const std::vector<u8>& page, u32 from, u32 count) {
    return std::vector<u8>(page.begin() + from, page.begin() + from + count);
  }
  static u32 U32Le(const std::vector<u8>& page, u32 at) {
    return u32(page[at]) | u32(page[at + 1]) << 8 | u32(page[at + 2]) << 16 | u32(page[at + 3]) << 24;
  }
  // The SectorSelSet calls on list `list` with `selected`, in order.
  std::vector<u32> Selections(u32 list, bool selected) const {
    std::vector<u32> out;
    for (const sim::SectorSelSetCall& c : fw.sel_set_calls)
      if (c.list == list && c.selected == selected) out.push_back(c.sector);
    return out;
  }
  static std::vector<u32> Range(u32 first, u32 end) {
    std::vector<u32> out;
    for (u32 b = first; b < end; ++b) out.push_back(b);
    return out;
  }
};

#endif
