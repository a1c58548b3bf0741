// Images for the MediaTek road tests, written as the targets' build tools lay them out, with the
// layouts of the settings files in tests/tools/mtk:
//   mtk_image ftl FILE   code blocks 0..15, FS blocks 20..27 in one region, its header block 28
//                        and the remap table in block 29 (schemes 99 and 157)
//   mtk_image vrb4 FILE  FMD 4: code blocks 2..11, FS blocks 20..24 and their header 25, the remap
//                        table at the start of block 30 (schemes 178 and 185, mode 3)
//   mtk_image vrb4gap FILE  the same with the last two FS blocks in the third region
//   mtk_image im FILE    the V310 IM image of MtkImImage.h (scheme 232)
//   mtk_image vrb5 FILE  FMD 5: code blocks 0..5, one FS group at 10 (header 10, remap block 11,
//                        data 12..15), the block table from main byte 4 of block 30 (mode 1)
// Every page holds a pattern of its block and page; spare bytes 0 and 1 stay FF.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "MtkImImage.h"

namespace {

constexpr unsigned PAGES = 64;
constexpr unsigned MAIN = 2048;
constexpr unsigned PAGE = 2112;
constexpr unsigned BLOCK = PAGE * PAGES;

class Image {
 public:
  explicit Image(unsigned blocks) : m_bytes(size_t(blocks) * BLOCK, 0xFF) {
    for (unsigned b = 0; b < blocks; ++b)
      for (unsigned p = 0; p < PAGES; ++p) {
        unsigned char* page = Page(b, p);
        for (unsigned i = 0; i < MAIN; ++i) page[i] = (unsigned char)(b * 7 + p * 3 + i);
        for (unsigned i = 2; i < PAGE - MAIN; ++i) page[MAIN + i] = (unsigned char)(b + i);
      }
  }
  unsigned char* Page(unsigned block, unsigned page) { return &m_bytes[size_t(block) * BLOCK + size_t(page) * PAGE]; }
  void Le32(size_t offset, unsigned v) {
    for (unsigned i = 0; i < 4; ++i) m_bytes[offset + i] = (unsigned char)(v >> (8 * i));
  }
  void Erase(unsigned block) { std::memset(Page(block, 0), 0xFF, BLOCK); }
  bool Write(const char* path) const {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
    return std::fclose(f) == 0 && ok;
  }

 private:
  std::vector<unsigned char> m_bytes;
};

// Code 0..15, FS at 20 with L = 8 logical blocks in R = 1 region: the header at 28, the remap
// table (values 0..7) at 29.
bool Ftl(const char* path) {
  Image image(30);
  image.Erase(29);
  for (unsigned l = 0; l < 8; ++l) image.Le32(size_t(29) * BLOCK + 4 * l, l);
  return image.Write(path);
}

// The remap table at image offset 30 x B: L = 5, values 0..4 (vrb4gap: 0, 1, 2, 500, 501, which
// pass over the second region of a four-region area); the region header model is the page before
// it.
bool Vrb4(const char* path, bool gap) {
  Image image(31);
  image.Erase(30);
  image.Le32(size_t(30) * BLOCK, 5);
  const unsigned values[5] = {0, 1, 2, gap ? 500u : 3u, gap ? 501u : 4u};
  for (unsigned l = 0; l < 5; ++l) image.Le32(size_t(30) * BLOCK + 4 + 4 * l, values[l]);
  return image.Write(path);
}

// Group header: 1 block before the remap block, 3 tags, 12 table entries, 4 data blocks, reserved
// entries from 4, a mapping table of 2,148 bytes. Data on 200..203 (tags 0, 1, 2, 0), reserved
// 300..307 with tags 0, 1, 2, 0, 2, 1, 0, 0. The block table names blocks 0, 1, 2, ...
bool Vrb5(const char* path) {
  Image image(31);
  image.Erase(10);
  image.Erase(30);
  const unsigned header[12] = {1, 3, 12, 4, 0, 4, 0, 2148, 0, 0, 0, 0};
  for (unsigned w = 0; w < 12; ++w) image.Le32(size_t(10) * BLOCK + 4 * w, header[w]);
  const unsigned entries[12] = {200 << 8, 201 << 8 | 1, 202 << 8 | 2, 203 << 8, 300 << 8, 301 << 8 | 1,
                                302 << 8 | 2, 303 << 8, 304 << 8 | 2, 305 << 8 | 1, 306 << 8, 307 << 8};
  for (unsigned j = 0; j < 12; ++j) image.Le32(size_t(10) * BLOCK + 48 + 4 * j, entries[j]);
  for (unsigned i = 0; i < 40; ++i) image.Le32(size_t(30) * BLOCK + 4 + 4 * i, i);
  return image.Write(path);
}

bool Im(const char* path) {
  Image image(mtk_im::BLOCKS);
  image.Erase(0);
  image.Erase(20);
  mtk_im::Write([&](uint64_t offset, uint32_t v) { image.Le32(size_t(offset), v); });
  return image.Write(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mtk_image ftl|vrb4|vrb4gap|vrb5|im FILE\n");
    return 2;
  }
  const std::string kind = argv[1];
  bool ok = false;
  if (kind == "ftl")
    ok = Ftl(argv[2]);
  else if (kind == "vrb4" || kind == "vrb4gap")
    ok = Vrb4(argv[2], kind == "vrb4gap");
  else if (kind == "vrb5")
    ok = Vrb5(argv[2]);
  else if (kind == "im")
    ok = Im(argv[2]);
  else {
    std::fprintf(stderr, "mtk_image: unknown image '%s'\n", argv[1]);
    return 2;
  }
  if (!ok) std::fprintf(stderr, "mtk_image: cannot write %s\n", argv[2]);
  return ok ? 0 : 1;
}
