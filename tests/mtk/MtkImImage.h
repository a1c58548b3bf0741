// The IM image of the V310 tests and road test, written through `le32(raw image offset, value)`:
// boot images at 1..2 and 3 (a 2-block region), the CBR image at 4 (10 blocks declared, 2 normal
// CBR blocks: 4 placed), code image 1 at 14..16 with a mapping table (region 5), an FS image of one
// group at 20..24 (header 20, mapping table 21, data 22..24 on blocks 500..502, reserved entries
// 600..604 from entry 3, 2 tags, a 100-byte mapping table); the control list names blocks 0..39.
#ifndef TESTS_MTK_MTKIMIMAGE_H
#define TESTS_MTK_MTKIMIMAGE_H

#include <cstdint>

namespace mtk_im {

constexpr uint32_t BLOCKS = 25;  // the image's blocks
constexpr uint64_t PAGE = 2112;
constexpr uint64_t BLOCK = PAGE * 64;
constexpr uint32_t BOOT_TABLE_AT = 64, IMAGE_TABLE_AT = 128, CTRL_AT = 256, CTRL_SIZE = 40;

template <class Le32>
void Write(Le32 le32, uint32_t io_width = 8) {
  const uint32_t header[12] = {2048 | 128u << 16, 0, io_width, 0x500 | 3u << 16, 1, 0, 0, 0,
                               BOOT_TABLE_AT, IMAGE_TABLE_AT, CTRL_AT, 2 | 3u << 16};
  for (uint32_t w = 0; w < 12; ++w) le32(4 * w, header[w]);
  const uint32_t boot[2][4] = {{1, 2, 0, 0}, {3, 1, 0, 2}};
  const uint32_t images[3][4] = {{4, 10, 0, 0}, {14, 3, 0x01, 5}, {20, 5, 0x04, 0}};
  for (uint32_t i = 0; i < 2; ++i)
    for (uint32_t w = 0; w < 4; ++w) le32(BOOT_TABLE_AT + 16 * i + 4 * w, boot[i][w]);
  for (uint32_t i = 0; i < 3; ++i)
    for (uint32_t w = 0; w < 4; ++w) le32(IMAGE_TABLE_AT + 16 * i + 4 * w, images[i][w]);
  le32(CTRL_AT, CTRL_SIZE);
  for (uint32_t i = 0; i < CTRL_SIZE; ++i) le32(CTRL_AT + 4 + 4 * i, i);
  le32(4 * BLOCK + 20, 2);  // the normal CBR block count
  const uint32_t group[12] = {1, 2, 8, 3, 0, 3, 0, 100, 0, 0, 0, 0};
  for (uint32_t w = 0; w < 12; ++w) le32(20 * BLOCK + 4 * w, group[w]);
  const uint32_t table[8] = {500 << 8, 501 << 8 | 1, 502 << 8, 600 << 8, 601 << 8 | 1, 602 << 8, 603 << 8, 604 << 8};
  for (uint32_t j = 0; j < 8; ++j) le32(20 * BLOCK + 48 + 4 * j, table[j]);
}

}  // namespace mtk_im

#endif
