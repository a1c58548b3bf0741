// The fixture of the flash-driver header schemes: the scheme fixture, the pages PageDataGet hands
// out (over a one-page image window), the little-endian fields and map entries of those pages, and
// the part's 16-bit form.
#ifndef TESTS_FLASHFXFIXTURE_H
#define TESTS_FLASHFXFIXTURE_H

#include <array>
#include <string>
#include <vector>

#include "SchemeFixture.h"

class FlashFxTest : public SchemeTest {
 protected:
  static constexpr u32 N = 4096;
  static constexpr u32 MAIN = 2048;
  static constexpr u32 SPARE = 64;
  static constexpr u32 PAGE = MAIN + SPARE;

  struct Got {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
    std::array<u8*, MAX_SOCKET_NUM> data{};
  };

  // The same part on a 16-bit bus: 1,024 + 32 words a page.
  void SixteenBit() {
    params.main_words = 1024;
    params.spare_words = 32;
    params.data_width = 16;
  }

  // PageDataGet of (block, page), the image window holding that one page of `image_byte`s.
  Got PageGet(u32 block, u32 page, u8 image_byte = 0xFF) {
    const u32 bytes = params.data_width / 8 * (params.main_words + params.spare_words);
    window.assign(bytes, image_byte);
    ImagePageInfo info = Window(window, (u64(block) * params.pages_per_blk + page) * bytes);
    Got got;
    scheme->PageDataGet(block, page, got.mode, got.data.data(), info);
    return got;
  }

  // Socket s's page of (block, page), copied; empty when the scheme hands that socket nothing.
  std::vector<u8> PageOf(u32 block, u32 page, u32 s, u8 image_byte = 0xFF) {
    const Got got = PageGet(block, page, image_byte);
    if (!got.data[s]) return {};
    return std::vector<u8>(got.data[s], got.data[s] + window.size());
  }

  static u32 Le32(const std::vector<u8>& p, u32 at) {
    return u32(p.at(at)) | u32(p.at(at + 1)) << 8 | u32(p.at(at + 2)) << 16 | u32(p.at(at + 3)) << 24;
  }
  static std::vector<u8> Bytes(const std::vector<u8>& p, u32 at, u32 n) {
    return std::vector<u8>(p.begin() + at, p.begin() + at + n);
  }
  // Every byte of p[at, at + n) is v.
  static bool AllAre(const std::vector<u8>& p, u32 at, u32 n, u8 v) {
    for (u32 i = at; i < at + n; ++i)
      if (p.at(i) != v) return false;
    return true;
  }

  // `count` blocks: first, first + step, ..
  static std::vector<u32> Run(u32 first, u32 count, int step = 1) {
    std::vector<u32> v;
    for (u32 i = 0; i < count; ++i) v.push_back(u32(int(first) + step * int(i)));
    return v;
  }

  // The event-log lines containing `text`.
  std::vector<std::string> LogLines(const std::string& text) const {
    std::vector<std::string> out;
    for (const std::string& line : fw.EventLog())
      if (line.find(text) != std::string::npos) out.push_back(line);
    return out;
  }

  std::vector<u8> window;
};

#endif
