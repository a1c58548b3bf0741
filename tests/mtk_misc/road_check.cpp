// Checks a socket's dumped device (progsim dump) from outside the module: each dumped physical
// block is rebuilt from the image and the socket's factory bad blocks as the scheme lays the device
// out, and compared byte for byte. Bad blocks are not compared; a block the scheme does not write
// must be erased.
//
//   mtk_misc_road_check image FILE BLOCKS
//       the road tests' image: BLOCKS blocks of pseudo-random pages whose first eight spare bytes
//       (the places the scan reads factory marks at) are erased.
//   mtk_misc_road_check image250 FILE
//       the UBI scheme's image: in block 0 the table of a UBI partition {0, 10, 0, 12} and a plain one
//       {10, 20, 12, 30}; the sequence bytes 78 56 34 12 at byte 24 of block 1; page 0 of blocks 5
//       and 20 blank; blocks 31..33 blank.
//   mtk_misc_road_check check SCHEME --image FILE --dump RAW:FIRST [--dump ...] [--bad B,..|none]
//                             [--markpos N] [--table-size N --mask-size N] [--max N]
//       SCHEME 238 (mark position N), 148 (table and bit-mask sizes), 214 (at most N bad blocks,
//       default 80) or 250; the image as progsim read it (FF beyond its end).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BrcmBch.h"
#include "Crc.h"

namespace {

constexpr u32 N = 4096;
constexpr u32 PAGE_BYTES = 2112;
constexpr u32 MAIN_BYTES = 2048;
constexpr u32 PAGES = 64;
constexpr u32 BLOCK_BYTES = PAGE_BYTES * PAGES;
constexpr u32 BAD_MAX = 80;  // the part's maximum of bad blocks

using Page = std::vector<u8>;
using Block = std::vector<Page>;

[[noreturn]] void Fail(const std::string& text) {
  std::fprintf(stderr, "mtk_misc_road_check: %s\n", text.c_str());
  std::exit(1);
}

std::vector<u8> FileRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) Fail("cannot read " + path);
  std::vector<u8> bytes(size_t(in.tellg()));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) Fail("cannot read " + path);
  return bytes;
}

void FileWrite(const std::string& path, const std::vector<u8>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) Fail("cannot write " + path);
}

u32 Number(const std::string& text) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 0);
  if (text.empty() || *end) Fail("'" + text + "' is not a number");
  return u32(v);
}

std::vector<u32> Numbers(const std::string& text) {
  std::vector<u32> out;
  std::stringstream s(text);
  for (std::string part; std::getline(s, part, ',');) out.push_back(Number(part));
  return out;
}

void Le16(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
void Le32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}
u32 Le32Get(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

// --- Images.

std::vector<u8> RandomImage(u32 blocks) {
  std::vector<u8> image(size_t(blocks) * BLOCK_BYTES);
  u32 x = 0x2545F491u;
  for (u8& b : image) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = u8(x >> 24);
  }
  for (size_t page = 0; page < size_t(blocks) * PAGES; ++page)
    std::fill_n(image.begin() + long(page * PAGE_BYTES + MAIN_BYTES), 8, 0xFF);
  return image;
}

std::vector<u8> Image250() {
  constexpr u32 BLOCKS = 34;
  std::vector<u8> image = RandomImage(BLOCKS);
  const auto blank = [&](u32 block, u32 pages) {
    std::fill_n(image.begin() + long(size_t(block) * BLOCK_BYTES), size_t(pages) * PAGE_BYTES, 0xFF);
  };
  blank(0, PAGES);
  for (u32 b = 31; b < BLOCKS; ++b) blank(b, PAGES);
  blank(5, 1);
  blank(20, 1);
  const u8 seq[] = {0x78, 0x56, 0x34, 0x12};
  std::copy(seq, seq + 4, image.begin() + BLOCK_BYTES + 24);
  const u32 table[2][4] = {{0, 10, 0, 12}, {10, 20, 12, 30}};
  Le32(&image[4], 2);
  for (u32 p = 0; p < 2; ++p)
    for (u32 i = 0; i < 4; ++i) Le32(&image[512 + 16 * p + 4 * i], table[p][i]);
  image[752] = 1;
  image[753] = 0;
  return image;
}

// --- What the device should hold.

struct Device {
  std::vector<u8> image;
  std::set<u32> bad;
  std::set<u32> dumped;       // the blocks compared: only these are built
  std::map<u32, Block> want;  // physical block -> pages; blocks not named are erased

  template <class F>
  void Put(u32 phys, F make) {
    if (dumped.count(phys)) want[phys] = make();
  }

  Page ImagePage(u32 block, u32 page) const {
    const size_t at = size_t(block) * BLOCK_BYTES + size_t(page) * PAGE_BYTES;
    if (at + PAGE_BYTES > image.size()) return Page(PAGE_BYTES, 0xFF);
    return Page(image.begin() + long(at), image.begin() + long(at + PAGE_BYTES));
  }
  Block ImageBlock(u32 block) const {
    Block b;
    for (u32 p = 0; p < PAGES; ++p) b.push_back(ImagePage(block, p));
    return b;
  }
  // Bad blocks of the socket in [lower, upper].
  u32 BadIn(u32 lower, u32 upper) const {
    u32 k = 0;
    for (u32 b : bad) k += b >= lower && b <= upper;
    return k;
  }
  // The (block - start + 1)-th good block from start, upwards.
  u32 SkipUp(u32 block, u32 start) const {
    u32 phys = block;
    for (u32 lower = start;;) {
      const u32 k = BadIn(lower, phys);
      if (!k) return phys;
      lower = phys + 1;
      phys += k;
    }
  }
  // The good blocks from `top` downwards.
  std::vector<u32> GoodDown(u32 top, u32 count) const {
    std::vector<u32> out;
    for (u32 b = top; out.size() < count && b < N; --b)
      if (!bad.count(b)) out.push_back(b);
    return out;
  }
};

// Scheme 238: the skip rule, and the mark block on N - 1.
void Model238(Device& d, u32 markpos) {
  const u32 mark_logical = N - BAD_MAX;  // min(image, N - max) + 1 - 1
  for (u32 l = 0; l < mark_logical; ++l) d.Put(d.SkipUp(l, 0), [&] { return d.ImageBlock(l); });
  Block mark(PAGES, Page(PAGE_BYTES, 0xFF));
  const std::string text = "RE-MARK BAD BLOCK MECHANISM IS ENABLED!!";
  for (u32 p : {0u, 1u, PAGES - 4, PAGES - 2}) {
    std::copy(text.begin(), text.end(), mark[p].begin());
    mark[p][text.size()] = 0x00;
    mark[p][MAIN_BYTES + 2 * markpos] = 0x00;
  }
  Page& list = mark[PAGES - 1];
  std::fill(list.begin(), list.end(), 0x00);
  u32 at = 0;
  for (u32 b : d.bad) {
    for (int i = 3; i >= 0; --i) list[at++] = u8(b >> (8 * i));
  }
  d.Put(N - 1, [&] { return mark; });
}

// The 1-bit code of 148's built pages, by its definition.
void YlkCode(Page& page) {
  for (u32 i = 0; i < 8; ++i) {
    u32 p1 = 0, p2 = 0;
    for (u32 a = 0; a < 2048; ++a) {
      const u32 bit = (page[256 * i + a / 8] >> (a % 8)) & 1;
      for (u32 j = 0; j < 11; ++j) (a & (1u << j) ? p1 : p2) ^= bit << j;
    }
    u8* o = &page[MAIN_BYTES + 8 + 16 * (i / 2) + 4 * (i % 2)];
    Le16(o, p1);
    Le16(o + 2, p2);
  }
}

// Scheme 148: own blocks, bad image blocks on the reserve from its start, two table blocks.
void Model148(Device& d, u32 table_size, u32 mask_size) {
  const u32 rba = N - table_size - 2;
  for (u32 b = 0; b < rba; ++b)
    if (!d.bad.count(b)) d.Put(b, [&] { return d.ImageBlock(b); });
  u32 cursor = rba;
  std::vector<u8> bbt(table_size, 0xFF), mask(mask_size, 0xFF);
  u32 at = 0;
  for (u32 b : d.bad) {
    if (b >= rba) continue;
    while (d.bad.count(cursor)) ++cursor;
    d.Put(cursor++, [&] { return d.ImageBlock(b); });
    mask[b / 8] &= u8(~(1u << (b % 8)));
    Le16(&bbt[at], b);
    at += 2;
  }
  const std::vector<u32> tables = d.GoodDown(N - 1, 2);
  for (u32 t = 0; t < 2; ++t) {
    Block blk = d.ImageBlock(N - 1 - t);
    Le16(&blk[0][12], cursor);
    std::copy(mask.begin(), mask.end(), blk[3].begin());
    for (u32 q = 0; q * 1024 < table_size; ++q)
      std::copy(bbt.begin() + q * 1024, bbt.begin() + std::min(table_size, (q + 1) * 1024), blk[4 + q].begin());
    YlkCode(blk[0]);
    YlkCode(blk[3]);
    for (u32 q = 0; q * 1024 < table_size; ++q) YlkCode(blk[4 + q]);
    d.Put(tables[t], [&] { return blk; });
  }
}

// Scheme 214: own blocks, bad image blocks on the reserve from the top, two map sectors.
void Model214(Device& d, u32 max) {
  const u32 rsv = N - max - 2;
  for (u32 b = 0; b < rsv; ++b)
    if (!d.bad.count(b)) d.Put(b, [&] { return d.ImageBlock(b); });
  u32 map[2];  // version 1 on the first good reserve block, version 0 on the second
  for (u32 i = 0, b = rsv; i < 2; ++b)
    if (!d.bad.count(b)) map[i++] = b;
  u8 sector[512] = {0x0E, 0xC7, 0xB3, 0x5D, 1};
  for (u32 k = 0; k < 120; ++k) Le32(sector + 12 + 4 * k, k < max + 2 ? 0x00FFFFFF : 0xFFFFFFFF);
  for (u32 m : map) sector[12 + 4 * (m - rsv)] = 0xFC;
  u32 r = N;
  for (u32 b : d.bad) {
    if (b >= rsv) {
      sector[12 + 4 * (b - rsv)] = 0xF9;
      continue;
    }
    for (--r; d.bad.count(r); --r) {
    }
    d.Put(r, [&] { return d.ImageBlock(b); });
    Le32(sector + 12 + 4 * (r - rsv), b);
  }
  u32 sum = 0;
  for (u32 i = 0; i < 127; ++i) sum += Le32Get(sector + 4 * i);
  Le32(sector + 508, sum);
  for (u32 copy = 0; copy < 2; ++copy) {
    Block blk = d.ImageBlock(rsv + copy);  // logical Map_Blk_2 = rsv, Map_Blk_1 = rsv + 1
    std::fill(blk[0].begin(), blk[0].end(), 0xFF);
    std::copy(sector, sector + 512, blk[0].begin());
    if (copy == 1) {
      blk[0][4] = 0;
      Le32(&blk[0][508], sum - 1);
    }
    d.Put(map[copy], [&] { return blk; });
  }
}

// Scheme 250: the partitions of the image's table, the blank ranges and the header pages.
void Model250(Device& d) {
  const std::vector<u8>& img = d.image;
  const u32 count = Le32Get(&img[4]);
  u32 next = 1;
  for (u32 p = 0; p < count; ++p) next += Le32Get(&img[512 + 16 * p + 4]);
  for (u32 p = 0; p < count; ++p) {
    const u8* e = &img[512 + 16 * p];
    const u32 lstart = Le32Get(e), lsize = Le32Get(e + 4), pstart = Le32Get(e + 8), psize = Le32Get(e + 12);
    const bool ubi = img[752 + p] == 1;
    Page header(PAGE_BYTES, 0xFF);
    if (ubi) {
      u8 h[64] = {0x23, 0x49, 0x42, 0x55, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0x10, 0, 0};
      std::copy_n(&img[size_t(lstart + 1) * BLOCK_BYTES + 24], 4, h + 24);
      u8 ubi_order[60];
      for (u32 i = 0; i < 60; ++i) ubi_order[i] = h[i / 4 * 4 + 3 - i % 4];
      Le32(h + 60, ecc_crc::CRC32_UBI.Compute(ubi_order, 60));
      std::copy(h, h + 64, header.begin());
      for (u32 i = 0; i < 4; ++i) {
        u8 msg[521];
        std::copy_n(header.begin() + 512 * i, 512, msg);
        std::fill_n(msg + 512, 9, 0xFF);
        BRCM_bch(msg, &header[MAIN_BYTES + 16 * i + 9], 14, 4224, 4168, 4, 521, 7);
      }
    }
    const auto header_block = [&] {
      Block b(PAGES, Page(PAGE_BYTES, 0xFF));
      b[0] = header;
      return b;
    };
    for (u32 i = 0; i < lsize; ++i) {
      const u32 phys = d.SkipUp(pstart + i, pstart);
      if (phys >= pstart + psize) continue;
      const u32 l = lstart + 1 + i;
      const bool blank0 = d.ImagePage(l, 0) == Page(PAGE_BYTES, 0xFF);
      d.Put(phys, [&] { return ubi && blank0 ? header_block() : d.ImageBlock(l); });
    }
    if (!ubi) continue;
    for (u32 i = 0; i < psize - lsize; ++i) {
      const u32 phys = d.SkipUp(pstart + lsize + i, pstart);
      if (phys < pstart + psize && d.ImagePage(next + i, 0) == Page(PAGE_BYTES, 0xFF)) d.Put(phys, header_block);
    }
    next += psize - lsize;
  }
}

int Check(int argc, char** argv) {
  if (argc < 3) Fail("check needs a scheme");
  const u32 scheme = Number(argv[2]);
  Device d;
  std::map<u32, Block> got;
  u32 markpos = 24, table_size = 0, mask_size = 0, max = BAD_MAX;
  for (int i = 3; i < argc; i += 2) {
    const std::string opt = argv[i];
    if (i + 1 >= argc) Fail(opt + " needs a value");
    const std::string val = argv[i + 1];
    if (opt == "--image") {
      d.image = FileRead(val);
    } else if (opt == "--dump") {
      const size_t colon = val.rfind(':');
      if (colon == std::string::npos) Fail("--dump " + val + " is not RAW:FIRST");
      const std::vector<u8> raw = FileRead(val.substr(0, colon));
      const u32 first = Number(val.substr(colon + 1));
      for (size_t b = 0; (b + 1) * BLOCK_BYTES <= raw.size(); ++b) {
        Block blk;
        for (u32 p = 0; p < PAGES; ++p) {
          const size_t at = b * BLOCK_BYTES + size_t(p) * PAGE_BYTES;
          blk.push_back(Page(raw.begin() + long(at), raw.begin() + long(at + PAGE_BYTES)));
        }
        got[first + u32(b)] = blk;
        d.dumped.insert(first + u32(b));
      }
    } else if (opt == "--bad") {
      if (val != "none")
        for (u32 b : Numbers(val)) d.bad.insert(b);
    } else if (opt == "--markpos") {
      markpos = Number(val);
    } else if (opt == "--table-size") {
      table_size = Number(val);
    } else if (opt == "--mask-size") {
      mask_size = Number(val);
    } else if (opt == "--max") {
      max = Number(val);
    } else {
      Fail("unknown option " + opt);
    }
  }
  if (d.image.empty()) Fail("no image");
  switch (scheme) {
    case 238: Model238(d, markpos); break;
    case 148: Model148(d, table_size, mask_size); break;
    case 214: Model214(d, max); break;
    case 250: Model250(d); break;
    default: Fail("no model of scheme " + std::to_string(scheme));
  }

  int errors = 0;
  for (const auto& entry : got) {
    const u32 phys = entry.first;
    if (d.bad.count(phys)) continue;
    const auto want = d.want.find(phys);
    for (u32 p = 0; p < PAGES; ++p) {
      const Page expect = want == d.want.end() ? Page(PAGE_BYTES, 0xFF) : want->second[p];
      const Page& have = entry.second[p];
      for (u32 k = 0; k < PAGE_BYTES; ++k) {
        if (have[k] == expect[k]) continue;
        std::fprintf(stderr, "block %u, page %u, byte %u: %02X, want %02X\n", unsigned(phys), unsigned(p), unsigned(k),
                     unsigned(have[k]), unsigned(expect[k]));
        if (++errors > 8) Fail("too many differences");
        break;
      }
    }
  }
  if (errors) Fail(std::to_string(errors) + " pages differ");
  std::printf("mtk_misc_road_check: %zu blocks as laid out\n", got.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "image" && argc == 4) {
    FileWrite(argv[2], RandomImage(Number(argv[3])));
    return 0;
  }
  if (cmd == "image250" && argc == 3) {
    FileWrite(argv[2], Image250());
    return 0;
  }
  if (cmd == "check") return Check(argc, argv);
  Fail("usage: image FILE BLOCKS | image250 FILE | check SCHEME --image FILE --dump RAW:FIRST ...");
}
