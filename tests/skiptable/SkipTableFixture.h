// The fixture of the page-building skip and fixed-partition schemes: a small image window whose
// every page is recognisable, page answers of the scheme, and the firmware's selection calls.
#ifndef TESTS_SKIPTABLE_SKIPTABLEFIXTURE_H
#define TESTS_SKIPTABLE_SKIPTABLEFIXTURE_H

#include <string>
#include <vector>

#include "SchemeFixture.h"

class SkipTableTest : public SchemeTest {
 protected:
  static constexpr u32 PAGE_BYTES = 2112;
  static constexpr u32 MAIN_BYTES = 2048;
  static constexpr u32 PAGES = 64;

  struct Page {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
    u8* data[MAX_SOCKET_NUM] = {};
  };

  // An image window over image blocks 0 .. blocks - 1; byte i of page p of block b reads
  // (b * 64 + p + i) & 0xFF, so that each page differs from its neighbours.
  void ImageMake(u32 blocks) {
    const u32 page_bytes = PageBytes();
    image.assign(size_t(blocks) * params.pages_per_blk * page_bytes, 0);
    for (size_t i = 0; i < image.size(); ++i) image[i] = u8(i / page_bytes + i % page_bytes);
    info = Window(image, 0);
  }
  const u8* ImagePage(u32 block, u32 page) const {
    return image.data() + (size_t(block) * params.pages_per_blk + page) * PageBytes();
  }
  u32 PageBytes() const { return u32(params.data_width / 8) * (params.main_words + params.spare_words); }

  Page PageGet(u32 block, u32 page) {
    Page p;
    scheme->PageDataGet(block, page, p.mode, p.data, info);
    return p;
  }
  // Socket s's bytes of that page, from the scheme.
  std::vector<u8> Bytes(u32 block, u32 page, u32 s) {
    const Page p = PageGet(block, page);
    return p.data[s] ? std::vector<u8>(p.data[s], p.data[s] + PageBytes()) : std::vector<u8>();
  }

  // The error scheme `id`'s Initialize ends with, the host refusing its n-th allocation from
  // there on (-1: none); the scheme is destroyed afterwards.
  sim::FirmwareError InitializeError(u32 id, int fail_allocation = -1) {
    Build(id);
    fw.FailAllocationAfter(fail_allocation);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    fw.FailAllocationAfter(-1);
    Destroy();
    return e;
  }

  // Logical blocks and the physical blocks each socket gives them.
  struct Place {
    u32 logical;
    Phys phys;
  };
  void PlacesExpect(std::initializer_list<Place> places) {
    for (const Place& p : places) EXPECT_EQ(Translate(p.logical), p.phys) << "logical " << p.logical;
  }

  // The firmware's SectorSelSet calls since the last clear, as "list:sector:0|1".
  std::vector<std::string> SelectionCalls() const {
    std::vector<std::string> out;
    for (const sim::SectorSelSetCall& c : fw.sel_set_calls)
      out.push_back(std::to_string(c.list) + ":" + std::to_string(c.sector) + ":" + (c.selected ? "1" : "0"));
    return out;
  }
  // The calls "list:b:selected" for b = first .. end - 1.
  static std::vector<std::string> Range(u32 list, u32 first, u32 end, bool selected) {
    std::vector<std::string> out;
    for (u32 b = first; b < end; ++b)
      out.push_back(std::to_string(list) + ":" + std::to_string(b) + ":" + (selected ? "1" : "0"));
    return out;
  }
  static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  static std::vector<u8> Hex(std::initializer_list<u8> bytes) { return std::vector<u8>(bytes); }
  static std::vector<u8> Slice(const std::vector<u8>& v, size_t from, size_t n) {
    return from + n <= v.size() ? std::vector<u8>(v.begin() + long(from), v.begin() + long(from + n)) : std::vector<u8>();
  }
  static bool AllFF(const std::vector<u8>& v, size_t from, size_t to) {
    for (size_t i = from; i < to && i < v.size(); ++i)
      if (v[i] != 0xFF) return false;
    return to <= v.size();
  }

  std::vector<u8> image;
  ImagePageInfo info{};
};

#endif
