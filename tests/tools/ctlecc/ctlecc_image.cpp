// The images of the controller-ECC road tests. `ctlecc_image boot FILE` writes the image of the
// i.MX31 boot-structure scheme: blocks 0..7 carry data (main byte i of page p of block b is
// 7i + 3p + 29b + 1, mod 256; the spare bytes FF), blocks 8..4,091 are erased, and the first
// eight pages of block 4,092 hold the boot structure: the signature B1 B1 0D 40 and 16 block
// records at logical offsets 96 + 48k (flag at +4, block at +8, little-endian; logical offsets
// above 512 lie 16 bytes further on), every other byte FF. Records 0, 1 and 10 are used and name
// logical blocks 4,095, 5 and 7; record 2 is unused (flag 0x000000FF) and names block 3; the
// others are unused with block FFFFFFFF. The image ends after the structure.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t PAGE_BYTES = 2112;
constexpr size_t MAIN_BYTES = 2048;
constexpr size_t PAGES = 64;
constexpr size_t BLOCK_BYTES = PAGES * PAGE_BYTES;
constexpr size_t DATA_BLOCKS = 8;
constexpr size_t STRUCTURE_BLOCK = 4092;
constexpr size_t STRUCTURE_BYTES = 8 * PAGE_BYTES;

void Le32Put(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

size_t At(size_t logical) { return logical <= 512 ? logical : logical + 16; }

struct Record {
  uint32_t flag, block;
};

bool BootImage(std::FILE* out) {
  std::vector<uint8_t> block(BLOCK_BYTES, 0xFF);
  for (size_t b = 0; b < STRUCTURE_BLOCK; ++b) {
    if (b < DATA_BLOCKS)
      for (size_t p = 0; p < PAGES; ++p)
        for (size_t i = 0; i < MAIN_BYTES; ++i) block[p * PAGE_BYTES + i] = uint8_t(7 * i + 3 * p + 29 * b + 1);
    else if (b == DATA_BLOCKS)
      block.assign(BLOCK_BYTES, 0xFF);
    if (std::fwrite(block.data(), 1, block.size(), out) != block.size()) return false;
  }
  std::vector<uint8_t> s(STRUCTURE_BYTES, 0xFF);
  const uint8_t signature[4] = {0xB1, 0xB1, 0x0D, 0x40};
  std::memcpy(s.data(), signature, 4);
  for (uint32_t k = 0; k < 16; ++k) {
    Record r = {0x000000FF, 0xFFFFFFFF};
    if (k == 0) r = {0, 4095};
    if (k == 1) r = {1, 5};
    if (k == 2) r = {0x000000FF, 3};
    if (k == 10) r = {0, 7};
    Le32Put(&s[At(96 + 48 * k + 4)], r.flag);
    Le32Put(&s[At(96 + 48 * k + 8)], r.block);
  }
  return std::fwrite(s.data(), 1, s.size(), out) == s.size();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::strcmp(argv[1], "boot") != 0) {
    std::fprintf(stderr, "usage: ctlecc_image boot FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  const bool ok = BootImage(out);
  if (std::fclose(out) != 0 || !ok) {
    std::fprintf(stderr, "%s: write failed\n", argv[2]);
    return 1;
  }
  return 0;
}
