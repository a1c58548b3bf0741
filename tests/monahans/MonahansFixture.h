// The fixture of the Monahans and file-system scheme tests: the scheme fixture with an image of a
// few blocks behind a job window, the pages the scheme hands out for a (block, page), and the
// 16-bit parameter record of the same part.
#ifndef TESTS_MONAHANS_MONAHANSFIXTURE_H
#define TESTS_MONAHANS_MONAHANSFIXTURE_H

#include <array>
#include <string>
#include <vector>

#include "SchemeFixture.h"

class MonahansTest : public SchemeTest {
 protected:
  static constexpr u32 P = 2112;  // page bytes, on both buses
  static constexpr u32 M = 2048;  // main-area bytes
  static constexpr u32 PAGES = 64;
  static constexpr u32 IMAGE_BLOCKS = 2;

  void SetUp() override {
    SchemeTest::SetUp();
    image.resize(size_t(IMAGE_BLOCKS) * PAGES * P);
    u32 x = 0x2545F491u;
    for (u8& b : image) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      b = u8(x >> 24);
    }
  }

  // The same part on a 16-bit bus: 1,024 + 32 words a page.
  void Bus16() {
    params.data_width = 16;
    params.main_words = 1024;
    params.spare_words = 32;
  }

  // The scheme initialised with these numeric settings.
  void StartWith(u32 id, const std::vector<std::pair<std::string, u32>>& settings) {
    for (const auto& s : settings) fw.SetValue(s.first, s.second);
    Start(id);
  }

  struct Pages {
    BadBlockMgr::DATA_MODE_E mode;
    std::array<u8*, MAX_SOCKET_NUM> data;
  };
  // What PageDataGet hands out for (block, page) of the image.
  Pages PageGet(u32 block, u32 page) {
    ImagePageInfo info = Window(image, 0);
    Pages out{BadBlockMgr::DATA_MODE_IMAGE, {}};
    scheme->PageDataGet(block, page, out.mode, out.data.data(), info);
    return out;
  }
  // Socket s's page as handed out, P bytes; empty for a null pointer.
  static std::vector<u8> Bytes(const Pages& pages, u32 s) {
    const u8* p = pages.data[s];
    return p ? std::vector<u8>(p, p + P) : std::vector<u8>();
  }
  const u8* ImagePage(u32 block, u32 page) const { return image.data() + (size_t(block) * PAGES + page) * P; }
  std::vector<u8> ImageBytes(u32 block, u32 page, u32 from, u32 to) const {
    return std::vector<u8>(ImagePage(block, page) + from, ImagePage(block, page) + to);
  }

  static std::vector<u8> Slice(const std::vector<u8>& v, u32 from, u32 to) {
    return std::vector<u8>(v.begin() + from, v.begin() + to);
  }
  static std::vector<u8> Filled(u32 n, u8 value) { return std::vector<u8>(n, value); }

  std::vector<u8> image;
};

#endif
