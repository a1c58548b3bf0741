// What the four schemes take from the host: a failed allocation at any step of Initialize is error
// 553 and leaves nothing behind; a second Initialize keeps what the first took.
#include <gtest/gtest.h>

#include <vector>

#include "MtkMiscFixture.h"

namespace {

class MtkMiscMemory : public MtkMiscTest {
 protected:
  void SetUp() override {
    MtkMiscTest::SetUp();
    fw.SetValue("Bad Block Table Size", 80);
    fw.SetValue("Bit Mask Table Size", 512);
    // Scheme 250's table: one UBI partition of 4 image blocks in 8 device blocks.
    std::vector<u8> image(size_t(6) * BLOCK_BYTES, 0xFF);
    std::fill_n(image.begin(), 1024, 0x00);
    image[4] = 1;
    image[512 + 4] = 4;
    image[512 + 12] = 8;
    image[752] = 1;
    fw.SetImage(image);
  }
};

TEST_F(MtkMiscMemory, FailedAllocationIsAConfigurationErrorAndLeavesNothing) {
  for (u32 id : {238u, 148u, 214u, 250u}) {
    Start(id);
    const u32 needed = fw.alloc_calls;
    const u64 bytes = fw.LiveBytes();
    scheme->Initialize();
    EXPECT_EQ(fw.LiveBytes(), bytes) << id << ": a second Initialize takes nothing more";
    Destroy();
    ASSERT_EQ(fw.LiveAllocations(), 0u) << id;
    for (u32 n = 0; n < needed; ++n) {
      fw.alloc_calls = 0;
      fw.FailAllocationAfter(int(n));
      const sim::FirmwareError e = ErrorOf([&] { Start(id); });
      EXPECT_EQ(e.code, EXC_CONFIG) << id << ", allocation " << n;
      Destroy();
      EXPECT_EQ(fw.LiveAllocations(), 0u) << id << ", allocation " << n;
      fw.FailAllocationAfter(-1);
    }
    fw.alloc_calls = 0;
  }
}

}  // namespace
