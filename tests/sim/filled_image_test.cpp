// The programmer's image buffer beyond the data file, and the firmware's windows over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "FilledImage.h"
#include "Firmware.h"

namespace {

constexpr u64 BLOCK_BYTES = 64 * 2112;
constexpr u64 DEVICE_BYTES = 4096 * BLOCK_BYTES;

std::vector<u8> Pattern(size_t n) {
  std::vector<u8> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = u8(i * 13 + 1);
  return v;
}

TEST(FilledImage, HeadThenFFToTheEndAndWritesStayWhereTheyAre) {
  // Heads ending inside a page, on a page boundary of the host and empty; buffers of a block and of
  // a whole device (many mapped runs of FF).
  const struct {
    size_t head;
    u64 bytes;
  } rows[] = {{1000, BLOCK_BYTES}, {4096, BLOCK_BYTES}, {0, BLOCK_BYTES}, {1000, DEVICE_BYTES}};
  for (const auto& r : rows) {
    const std::vector<u8> head = Pattern(r.head);
    sim::FilledImage img(head.data(), head.size(), r.bytes);
    ASSERT_EQ(img.size(), r.bytes);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), img.data())) << r.head;
    u64 not_ff = 0;
    const u64 step = r.bytes > BLOCK_BYTES ? 4093 : 1;  // every byte of a block, a sample of a device
    for (u64 i = r.head; i < r.bytes; i += step) not_ff += img.data()[i] != 0xFF;
    not_ff += img.data()[r.bytes - 1] != 0xFF;
    EXPECT_EQ(not_ff, 0u) << r.head << " " << r.bytes;
    // The same run of FF is mapped again and again: a write shows at its own place only.
    const u64 run = u64(4) << 20;
    if (r.bytes > 2 * run + r.head + 8) {
      img.data()[r.head + run] = 0x5A;
      EXPECT_EQ(img.data()[r.head + 2 * run], 0xFF);
      EXPECT_EQ(img.data()[r.head + run], 0x5A);
    }
  }
}

TEST(FilledImage, FirmwareWindowsAndImageDataReadTheFill) {
  sim::Firmware fw;
  const std::vector<u8> file = Pattern(1000);
  fw.SetImage(file);
  EXPECT_EQ(fw.ImageSize(), 1000u);
  fw.SetImageFill(DEVICE_BYTES);
  ASSERT_EQ(fw.ImageSize(), DEVICE_BYTES);
  EXPECT_EQ(fw.Image(), file);  // the bytes as set

  const ImagePageInfo w = fw.PageInfo(0, 4096, 0, u32(DEVICE_BYTES));
  EXPECT_EQ(u64(w.end_data_p - w.beg_data_p) + 1, DEVICE_BYTES);
  EXPECT_EQ(w.beg_data_p[999], file[999]);
  EXPECT_EQ(*w.end_data_p, 0xFF);

  u8 buf[16];
  u8* dst = buf;
  EXPECT_EQ(fw.ImageDataGet(992, &dst, 16), 16u);
  EXPECT_EQ(std::memcmp(buf, file.data() + 992, 8), 0);
  EXPECT_EQ(buf[8], 0xFF);
  EXPECT_EQ(fw.ImageDataGet(DEVICE_BYTES - 4, &dst, 16), 4u);  // stops at the buffer's end
  EXPECT_EQ(fw.ImageDataGet(DEVICE_BYTES, &dst, 16), 0u);

  // The fill outlives a new image; a fill no larger than the image leaves the image alone.
  fw.SetImage(Pattern(2000));
  EXPECT_EQ(fw.ImageSize(), DEVICE_BYTES);
  EXPECT_EQ(fw.ImageData()[1999], Pattern(2000)[1999]);
  fw.SetImageFill(0);
  EXPECT_EQ(fw.ImageSize(), 2000u);
  EXPECT_EQ(fw.ImageData(), fw.Image().data());
}

}  // namespace
