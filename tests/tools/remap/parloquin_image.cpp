// The images of the road tests of schemes 51 and 65: `parloquin_image 51|65 FILE` writes 90
// erased blocks holding big-endian words at the start of page 0 of the blocks the scheme rewrites:
//   51, block 79 (the redirect block): main byte 0 an address in block 82 (00A40010); spare byte
//       0 the word FFFFA86B, whose block (32767) is beyond the device;
//   65, block 80 (the first redirect block): FD176B3E (block 32395), then an address in block 83
//       (00A76B3E); block 84 (the second): FD176B3E, then an address in block 87 (00AF6B3E).
// Every other byte is FF, spare bytes included. (Each image keeps the blocks that its scheme maps
// onto one fixed block alike: 82 to 192 in 51, 88 to 128 in 65.)
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr size_t PAGE_BYTES = 2112;
constexpr size_t MAIN_BYTES = 2048;
constexpr size_t BLOCK_BYTES = 64 * PAGE_BYTES;
constexpr size_t BLOCKS = 90;

void Be32Put(std::vector<uint8_t>& image, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at + i] = uint8_t(v >> (24 - 8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scheme = argc == 3 ? argv[1] : "";
  if (scheme != "51" && scheme != "65") {
    std::fprintf(stderr, "usage: parloquin_image 51|65 FILE\n");
    return 2;
  }
  std::vector<uint8_t> image(BLOCKS * BLOCK_BYTES, 0xFF);
  if (scheme == "51") {
    Be32Put(image, 79 * BLOCK_BYTES, 0x00A40010u);
    Be32Put(image, 79 * BLOCK_BYTES + MAIN_BYTES, 0xFFFFA86Bu);
  } else {
    Be32Put(image, 80 * BLOCK_BYTES, 0xFD176B3Eu);
    Be32Put(image, 80 * BLOCK_BYTES + 4, 0x00A76B3Eu);
    Be32Put(image, 84 * BLOCK_BYTES, 0xFD176B3Eu);
    Be32Put(image, 84 * BLOCK_BYTES + 4, 0x00AF6B3Eu);
  }
  FILE* f = std::fopen(argv[2], "wb");
  if (!f) return 1;
  const bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
