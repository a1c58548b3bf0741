// The fixture of the MediaTek scheme tests: the scheme fixture with an image as large as the
// schemes' layouts need (the firmware's FF fill, each page written taking memory of its own), the
// image written by offset, pages asked for as the algorithm asks, and the partition keys.
#ifndef TESTS_MTK_MTKFIXTURE_H
#define TESTS_MTK_MTKFIXTURE_H

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "SchemeFixture.h"

class MtkTest : public SchemeTest {
 protected:
  static constexpr u32 N = 4096;
  static constexpr u32 PPB = 64;
  static constexpr u32 M = 2048;
  static constexpr u32 S = 64;
  static constexpr u32 P = 2112;
  static constexpr u64 B = u64(P) * PPB;
  static constexpr u32 NONE = 0xFFFFFFFFu;

  // An image of `blocks` blocks of FF.
  void ImageBlocks(u32 blocks) {
    fw.SetImage({});
    fw.SetImageFill(u64(blocks) * B);
  }
  u8* Img(u64 offset) { return fw.ImageData() + offset; }
  u8* ImgPage(u32 block, u32 page) { return Img(u64(block) * B + u64(page) * P); }
  void Le32(u64 offset, u32 v) {
    for (u32 i = 0; i < 4; ++i) Img(offset)[i] = u8(v >> (8 * i));
  }
  static u32 Le32At(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
  static u32 Le16At(const u8* p) { return u32(p[0]) | u32(p[1]) << 8; }

  // A page as the algorithm asks for it, over the whole image.
  struct PageOut {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
    u8* data[MAX_SOCKET_NUM] = {};
    std::vector<u8> Bytes(u32 s, u32 bytes = P) const {
      const u8* p = mode == BadBlockMgr::DATA_MODE_IMAGE ? data[0] : data[s];
      return p ? std::vector<u8>(p, p + bytes) : std::vector<u8>();
    }
  };
  PageOut Page(u32 block, u32 page) {
    ImagePageInfo info{};
    info.beg_data_p = fw.ImageData();
    info.end_data_p = fw.ImageData() + fw.ImageSize() - 1;
    info.img_offset64 = 0;
    PageOut out;
    scheme->PageDataGet(block, page, out.mode, out.data, info);
    return out;
  }
  // True when socket s gets a page the scheme built, not the image's own.
  bool Built(const PageOut& out, u32 s, u32 block, u32 page) {
    const u8* p = out.mode == BadBlockMgr::DATA_MODE_IMAGE ? out.data[0] : out.data[s];
    return p && p != ImgPage(block, page);
  }

  // Each logical block's physical blocks per socket.
  struct MapRow {
    u32 logical;
    Phys phys;
  };
  void ExpectMap(std::initializer_list<MapRow> rows) {
    for (const MapRow& row : rows) EXPECT_EQ(Translate(row.logical), row.phys) << "logical " << row.logical;
  }

  // Whether block b is selected for programming.
  bool Selected(u32 b) { return fw.SectorSelGet(1, b); }

  // The MiscCompare calls of socket failures at power-up.
  std::vector<u8> FailedMasks() const {
    std::vector<u8> out;
    for (const sim::MisCompareCall& c : fw.miscompares) out.push_back(c.mask);
    return out;
  }
  bool LogHas(const std::string& text) const {
    for (const std::string& line : fw.EventLog())
      if (line == text) return true;
    return false;
  }
};

#endif
