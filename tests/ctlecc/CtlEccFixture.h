// The fixture of the controller-ECC scheme tests: an image whose pages are told apart, a job window
// over the whole programmer's buffer (the image, then FF to the device's end), page data per
// socket, and pages handed to the table read-back as the algorithm reads them.
#ifndef TESTS_CTLECC_CTLECCFIXTURE_H
#define TESTS_CTLECC_CTLECCFIXTURE_H

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "SchemeFixture.h"

class CtlEccTest : public SchemeTest {
 protected:
  using Bytes = std::vector<u8>;
  using Cells = std::array<std::vector<u16>, MAX_SOCKET_NUM>;

  struct Page {
    BadBlockMgr::DATA_MODE_E mode = BadBlockMgr::DATA_MODE_IMAGE;
    u8* data[MAX_SOCKET_NUM] = {};
    Bytes Of(u32 s, u32 bytes) const { return data[s] ? Bytes(data[s], data[s] + bytes) : Bytes(); }
  };

  u32 PageBytes() const { return (params.main_words + params.spare_words) * params.data_width / 8; }
  u64 BlockBytes() const { return u64(PageBytes()) * params.pages_per_blk; }

  // An image of `blocks` blocks: main byte i of page p of block b holds b + 3p + i (mod 256), the
  // spare bytes FF; the buffer reads FF after it up to the device's end.
  void ImageSet(u32 blocks) {
    image.assign(size_t(blocks * BlockBytes()), 0xFF);
    const u32 main = params.main_words * params.data_width / 8;
    for (u32 b = 0; b < blocks; ++b)
      for (u32 p = 0; p < params.pages_per_blk; ++p)
        for (u32 i = 0; i < main; ++i) image[size_t((b * params.pages_per_blk + p) * u64(PageBytes()) + i)] = u8(b + 3 * p + i);
    fw.SetImage(image);
    fw.SetImageFill(params.dev_blocks * BlockBytes());
  }
  // The 16 "QMP Partition %d" Start/End/Length rows (the slots after `rows` unused), and each
  // slot's Attribute when one is given.
  struct QmpRow {
    u32 start, end, length;
  };
  void QmpTable(const std::vector<QmpRow>& rows, const u32* attribute = nullptr) {
    for (u32 i = 0; i < 16; ++i) {
      const QmpRow r = i < rows.size() ? rows[i] : QmpRow{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
      const std::string key = "QMP Partition " + std::to_string(i + 1) + " ";
      fw.SetValue(key + "Start", r.start);
      fw.SetValue(key + "End", r.end);
      fw.SetValue(key + "Length", r.length);
      if (attribute) fw.SetValue(key + "Attribute", *attribute);
    }
  }
  const u8* ImagePage(u32 block, u32 page) const { return fw.ImageData() + (u64(block) * params.pages_per_blk + page) * PageBytes(); }

  // The page through the scheme's PageDataGet, in a window over the whole buffer.
  Page PageGet(u32 block, u32 page) {
    ImagePageInfo info = fw.PageInfo(0, params.dev_blocks, 0, u32(fw.ImageSize()));
    Page out;
    scheme->PageDataGet(block, page, out.mode, out.data, info);
    return out;
  }

  // A page as the table read-back hands it over: one 16-bit cell per byte read (8-bit bus).
  static std::vector<u16> CellsOf(const u8* page, u32 bytes) {
    std::vector<u16> cells(bytes);
    for (u32 i = 0; i < bytes; ++i) cells[i] = page ? page[i] : 0xFF;
    return cells;
  }
  int Analyze(int index, Cells& cells) {
    u16* data[MAX_SOCKET_NUM];
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) data[s] = cells[s].data();
    return scheme->BB_TableAnalyzeResult(index, data);
  }
  // Every socket's page as built by the scheme, read back.
  Cells CellsOf(const Page& page) const {
    Cells cells;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) cells[s] = CellsOf(page.data[s], PageBytes());
    return cells;
  }
  Cells ErasedCells() const {
    Cells cells;
    for (auto& c : cells) c.assign(PageBytes(), 0xFF);
    return cells;
  }

  // The event-log lines since `from` that contain `text`.
  size_t LogCount(const std::string& text, size_t from = 0) const {
    size_t n = 0;
    for (size_t i = from; i < fw.EventLog().size(); ++i)
      if (fw.EventLog()[i].find(text) != std::string::npos) ++n;
    return n;
  }

  // Initialize with each of its host allocations failing in turn: every one is refused with an
  // error of one of `codes`, none is used unchecked. Returns how many allocations Initialize makes.
  u32 EveryAllocationRefused(u32 id, std::initializer_list<u32> codes) {
    Build(id);
    const u32 before = fw.alloc_calls;
    scheme->Initialize();
    const u32 count = fw.alloc_calls - before;
    Destroy();
    for (u32 k = 0; k < count; ++k) {
      Build(id);
      fw.FailAllocationAfter(int(k));
      const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
      fw.FailAllocationAfter(-1);
      EXPECT_NE(std::find(codes.begin(), codes.end(), e.code), codes.end()) << "allocation " << k << ": " << e.code;
      Destroy();
    }
    return count;
  }

  Bytes image;
};

#endif
