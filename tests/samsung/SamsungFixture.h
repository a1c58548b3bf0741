// The fixture of the Samsung scheme tests: the scheme fixture with the family's settings, small
// page geometries, images whose pages say where they come from, and page data as the jobs ask
// for it.
#ifndef TESTS_SAMSUNG_SAMSUNGFIXTURE_H
#define TESTS_SAMSUNG_SAMSUNGFIXTURE_H

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "BBMgr_GBBM_Base.h"
#include "SchemeFixture.h"

class SamsungTest : public SchemeTest {
 protected:
  using G = BBMgr_GBBM_Base;

  struct Geometry {
    u32 main_words;
    u32 spare_words;
    u8 width;
    u32 pages;
  };
  static constexpr Geometry SMALL8 = {512, 16, 8, 32};
  static constexpr Geometry SMALL16 = {512, 16, 16, 32};
  static constexpr Geometry LARGE16 = {1024, 32, 16, 64};

  void GeometrySet(const Geometry& g) {
    params.main_words = g.main_words;
    params.spare_words = g.spare_words;
    params.data_width = g.width;
    params.pages_per_blk = g.pages;
  }
  u32 PageBytes() const { return params.data_width / 8 * (params.main_words + params.spare_words); }
  u32 MainBytes() const { return params.data_width / 8 * params.main_words; }

  // The area settings of every GBBM scheme and the keys some of them require besides.
  void Areas(u32 rba_start, u32 rba_size, u32 uba, u32 unlocked) {
    fw.SetValue("RBA area: Start block", rba_start);
    fw.SetValue("RBA area: Number of blocks", rba_size);
    fw.SetValue("UBA area: Start block", uba);
    fw.SetValue("Unlocked area: Start block", unlocked);
    fw.SetValue("OS: Start block", 0);
    fw.SetValue("OS: Number of blocks", 0);
    fw.SetValue("LPCB location in image file", 0);
    fw.SetValue("Partition Table Format start size", 0);
    fw.SetValue("NumOfPartEntry", 0);
    fw.SetValue("EPIAID", 0);
    fw.SetValue("EPIASize", 0);
    fw.SetValue("BootCode SizeBlock", 1);
  }

  // Partitions 1.. of the "Partition n ..." keys: {ID, Attribute, Start, Length}.
  void Partitions(const std::vector<std::array<u32, 4>>& parts) {
    static const char* const FIELDS[] = {"ID", "Attribute", "Start", "Length"};
    for (size_t i = 0; i < parts.size(); ++i)
      for (u32 f = 0; f < 4; ++f) fw.SetValue("Partition " + std::to_string(i + 1) + " " + FIELDS[f], parts[i][f]);
  }

  G* Gbbm() const { return static_cast<G*>(scheme); }

  // An image of `blocks` blocks whose page (b, p) holds b, p and `tag` in its first bytes and
  // byte pattern (b + p + i) elsewhere; spare bytes 0xFF.
  void ImageSet(u32 blocks, u8 tag = 0x5A) {
    const u32 page_bytes = PageBytes();
    std::vector<u8> image(size_t(blocks) * params.pages_per_blk * page_bytes, 0xFF);
    for (u32 b = 0; b < blocks; ++b)
      for (u32 p = 0; p < params.pages_per_blk; ++p) {
        u8* page = &image[(size_t(b) * params.pages_per_blk + p) * page_bytes];
        for (u32 i = 0; i < MainBytes(); ++i) page[i] = u8(b + p + i);
        page[0] = u8(b);
        page[1] = u8(b >> 8);
        page[2] = u8(p);
        page[3] = tag;
      }
    fw.SetImage(std::move(image));
  }
  // The job window over the whole image.
  ImagePageInfo WholeWindow() {
    const u64 bytes = fw.ImageSize();
    return fw.PageInfo(0, u32(bytes / (u64(params.pages_per_blk) * PageBytes())), 0, u32(bytes));
  }

  struct PageOut {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
    u8* data[MAX_SOCKET_NUM] = {};
    // Socket s's page (the first pointer in image mode) as bytes.
    std::vector<u8> Bytes(u32 s, u32 n) const {
      const u8* p = mode == BadBlockMgr::DATA_MODE_IMAGE ? data[0] : data[s];
      return p ? std::vector<u8>(p, p + n) : std::vector<u8>();
    }
  };
  PageOut Page(u32 block, u32 page) {
    PageOut out;
    ImagePageInfo info = WholeWindow();
    scheme->PageDataGet(block, page, out.mode, out.data, info);
    return out;
  }
  // The image's own page (b, p), main and spare.
  std::vector<u8> ImagePage(u32 b, u32 p) const {
    const u8* at = fw.ImageData() + (u64(b) * params.pages_per_blk + p) * PageBytes();
    return std::vector<u8>(at, at + PageBytes());
  }

  static std::vector<u8> Hex(std::initializer_list<int> bytes) {
    std::vector<u8> v;
    for (int b : bytes) v.push_back(u8(b));
    return v;
  }
  static std::vector<u8> Slice(const std::vector<u8>& v, size_t at, size_t n) {
    return std::vector<u8>(v.begin() + long(at), v.begin() + long(at + n));
  }
  static std::vector<u8> Text(const char* s, size_t n) { return std::vector<u8>(s, s + n); }
  static bool AllOf(const std::vector<u8>& v, size_t at, size_t n, u8 value) {
    for (size_t i = at; i < at + n; ++i)
      if (v.at(i) != value) return false;
    return true;
  }
};

#endif
