// The fixture of the table-page scheme tests: the partition fixture with an image of 300 blocks
// (FFh-free, so that table bytes stand out) and the scheme's page data per socket.
#ifndef TESTS_TABLEPAGE_TABLEPAGEFIXTURE_H
#define TESTS_TABLEPAGE_TABLEPAGEFIXTURE_H

#include <vector>

#include "PartitionFixture.h"

class TablePageTest : public PartitionTest {
 protected:
  static constexpr u32 PAGE_BYTES = 2112;
  using Bytes = std::vector<u8>;

  void SetUp() override {
    PartitionTest::SetUp();
    ImageSet(300, 0x5A);
  }
  // The job window holds image blocks first .. first + blocks - 1.
  void ImageSet(u32 blocks, u8 fill, u32 first = 0) {
    image.assign(size_t(PAGES_PER_BLOCK) * PAGE_BYTES * blocks, fill);
    image_first = first;
  }

  // Scheme `id` initialised with its selection calls recorded from nothing.
  void SelectionRecorded(u32 id) {
    Build(id);
    fw.sel_set_calls.clear();
    fw.sel_update_calls = 0;
    scheme->Initialize();
  }

  // Scheme `id` on the table refuses it at Initialize with error 553 and `message`, before any
  // selection call.
  void InitRefused(u32 id, const std::vector<Slot>& rows, const char* message, const char* name) {
    TableSet(rows);
    Build(id);
    const sim::FirmwareError e = InitError();
    EXPECT_EQ(e.code, EXC_CONFIG) << name;
    EXPECT_EQ(e.message, message) << name;
    Destroy();
  }

  struct Page {
    BadBlockMgr::DATA_MODE_E mode;
    u8* data[MAX_SOCKET_NUM];
  };
  Page PageOf(u32 block, u32 page) {
    ImagePageInfo info = Window(image, u64(image_first) * PAGES_PER_BLOCK * PAGE_BYTES);
    Page p{};
    scheme->PageDataGet(block, page, p.mode, p.data, info);
    return p;
  }
  u8* ImagePage(u32 block, u32 page) {
    return image.data() + (size_t(block - image_first) * PAGES_PER_BLOCK + page) * PAGE_BYTES;
  }
  static Bytes At(const u8* p, u32 offset, u32 count) { return Bytes(p + offset, p + offset + count); }

  std::vector<u8> image;
  u32 image_first = 0;
};

#endif
