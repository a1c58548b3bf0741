// Checks a socket's dumped device (progsim dump) against the image and the page a scheme built,
// from outside the module: every image block where the scheme puts it, and the built page byte
// for byte.
//
//   monahans_road_check image FILE BLOCKS
//       writes the road tests' image: BLOCKS blocks of pseudo-random pages whose bad-block mark byte
//       (main area + 0) is erased.
//   monahans_road_check check --image FILE --dump RAW:FIRST [--dump RAW:FIRST ...] [--blocks N]
//                             [--skip B,..] [--map L:P,..] [--page B:P [--ff A-B] [--bytes OFF:HEX]
//                             [--code KIND]] [--page ...]
//       the dumps (2,112-byte pages, RAW's first block FIRST) must hold logical block l of the image
//       (l < N, N the image's blocks by default) at physical block l, or where --skip (the skip
//       rule over these bad blocks) or --map puts it. A page --page of logical block B is the image
//       page with the --ff ranges that follow it set to FF, their --bytes written over it, and then
//       the spare code KIND (hamming6, atmel, onchip, bch, effs, fx41) computed over it. Blocks
//       that --map or --page names beyond the image are checked too, as erased (FF) image blocks:
//       the programmer's buffer reads FF there.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "BootRomBch.h"
#include "Crc.h"
#include "EffsSpareCheck.h"
#include "Hamming256.h"
#include "HammingEcc.h"
#include "MonahansHamming6.h"

namespace {

constexpr u32 PAGE_BYTES = 2112;
constexpr u32 MAIN_BYTES = 2048;
constexpr u32 PAGES = 64;
constexpr u32 BLOCK_BYTES = PAGE_BYTES * PAGES;

[[noreturn]] void Fail(const std::string& text) {
  std::fprintf(stderr, "monahans_road_check: %s\n", text.c_str());
  std::exit(1);
}

std::vector<u8> FileRead(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

u32 Number(const std::string& text) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 0);
  if (text.empty() || *end) Fail("'" + text + "' is not a number");
  return u32(v);
}

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string part; std::getline(s, part, sep);) out.push_back(part);
  return out;
}

std::pair<u32, u32> Pair(const std::string& text, char sep) {
  const std::vector<std::string> p = Split(text, sep);
  if (p.size() != 2) Fail("'" + text + "' is not A" + std::string(1, sep) + "B");
  return {Number(p[0]), Number(p[1])};
}

int ImageWrite(const std::string& path, u32 blocks) {
  std::vector<u8> image(size_t(blocks) * BLOCK_BYTES);
  u32 x = 0x9E3779B9u;
  for (u8& b : image) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = u8(x >> 24);
  }
  for (size_t page = 0; page < size_t(blocks) * PAGES; ++page) image[page * PAGE_BYTES + MAIN_BYTES] = 0xFF;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
  return out ? 0 : 1;
}

void Put32(u8* p, u32 v) {
  for (u32 i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}

void CodeApply(const std::string& kind, std::vector<u8>& page) {
  u8* spare = page.data() + MAIN_BYTES;
  if (kind == "hamming6" || kind == "atmel") {
    for (u32 j = 0; j < 4; ++j) {
      if (kind == "hamming6")
        ECC_Monahans_6BYTE(page.data() + 512 * j, spare + 40 + 6 * j, 1);
      else
        ECC_Monahans_2_3BByte(page.data() + 512 * j, spare + 40 + 6 * j);
    }
  } else if (kind == "onchip") {
    for (u32 j = 0; j < 4; ++j)
      for (u32 i = 8; i < 16; ++i) spare[16 * j + i] = 0xFF;
  } else if (kind == "bch") {
    u8 e[30];
    CalBootRomEcc(page.data(), e);
    for (u32 k = 0; k < 30; ++k) spare[32 + k] = e[29 - k];
  } else if (kind == "effs") {
    Put32(page.data() + 4, ecc_crc::CRC32_EFFS.Compute(page.data() + 8, MAIN_BYTES - 8));
    Put32(page.data() + 2052, EffsSpareCheckWord(page.data(), MAIN_BYTES));
  } else if (kind == "fx41") {
    // The 4.1 driver's header: the complemented Hamming code of sector 0 as bytes 1, 0, 2 | 3, at
    // spare bytes 8 and 12.
    u8 e[3];
    EccGen_S(page.data(), e);
    for (u32 at : {8u, 12u}) {
      spare[at] = e[1];
      spare[at + 1] = e[0];
      spare[at + 2] = u8(e[2] | 3);
    }
  } else {
    Fail("unknown code '" + kind + "'");
  }
}

// A page the scheme built: the image page with ranges set to FF, bytes written, a spare code.
struct BuiltPage {
  u32 block = 0;
  u32 page = 0;
  std::vector<std::pair<u32, u32>> ff;
  std::vector<std::pair<u32, std::vector<u8>>> bytes;
  std::string code;
};

int Check(int argc, char** argv) {
  std::vector<u8> image;
  std::map<u32, std::vector<u8>> device;  // physical block -> its bytes
  u32 blocks = 0;
  std::vector<u32> skip;
  std::map<u32, u32> placed;
  std::vector<BuiltPage> built;
  const auto last_built = [&](const std::string& opt) -> BuiltPage& {
    if (built.empty()) Fail(opt + " needs a --page before it");
    return built.back();
  };
  for (int i = 2; i < argc; i += 2) {
    const std::string opt = argv[i];
    if (i + 1 >= argc) Fail(opt + " needs a value");
    const std::string val = argv[i + 1];
    if (opt == "--image") {
      image = FileRead(val);
    } else if (opt == "--dump") {
      const size_t colon = val.rfind(':');
      if (colon == std::string::npos) Fail("--dump " + val + " is not RAW:FIRST");
      const std::vector<u8> raw = FileRead(val.substr(0, colon));
      const u32 first = Number(val.substr(colon + 1));
      for (size_t b = 0; b * BLOCK_BYTES < raw.size(); ++b)
        device[first + u32(b)] = std::vector<u8>(raw.begin() + long(b * BLOCK_BYTES), raw.begin() + long((b + 1) * BLOCK_BYTES));
    } else if (opt == "--blocks") {
      blocks = Number(val);
    } else if (opt == "--skip") {
      for (const std::string& b : Split(val, ',')) skip.push_back(Number(b));
    } else if (opt == "--map") {
      for (const std::string& m : Split(val, ',')) placed.insert(Pair(m, ':'));
    } else if (opt == "--page") {
      built.emplace_back();
      std::tie(built.back().block, built.back().page) = Pair(val, ':');
    } else if (opt == "--ff") {
      last_built(opt).ff.push_back(Pair(val, '-'));
    } else if (opt == "--bytes") {
      const size_t colon = val.find(':');
      if (colon == std::string::npos || (val.size() - colon - 1) % 2) Fail("--bytes " + val + " is not OFF:HEX");
      std::vector<u8> b;
      for (size_t k = colon + 1; k < val.size(); k += 2) b.push_back(u8(std::strtoul(val.substr(k, 2).c_str(), nullptr, 16)));
      last_built(opt).bytes.push_back({Number(val.substr(0, colon)), b});
    } else if (opt == "--code") {
      last_built(opt).code = val;
    } else {
      Fail("unknown option " + opt);
    }
  }
  if (image.empty() || image.size() % BLOCK_BYTES) Fail("no image of whole blocks");
  const u32 image_blocks = u32(image.size() / BLOCK_BYTES);
  if (!blocks) blocks = image_blocks;
  std::vector<u32> logical;
  for (u32 l = 0; l < blocks; ++l) logical.push_back(l);
  for (const auto& m : placed)
    if (m.first >= blocks) logical.push_back(m.first);
  for (const BuiltPage& b : built)
    if (b.block >= blocks && !placed.count(b.block)) logical.push_back(b.block);

  int errors = 0;
  for (u32 l : logical) {
    u32 phys = l;
    if (placed.count(l)) {
      phys = placed[l];
    } else {
      for (bool moved = true; moved;) {
        moved = false;
        u32 passed = 0;
        for (u32 b : skip) passed += b <= phys;
        if (l + passed != phys) {
          phys = l + passed;
          moved = true;
        }
      }
    }
    if (!device.count(phys)) Fail("no dump holds block " + std::to_string(phys) + " (logical " + std::to_string(l) + ")");
    const std::vector<u8>& got = device[phys];
    for (u32 p = 0; p < PAGES; ++p) {
      std::vector<u8> want(PAGE_BYTES, 0xFF);
      if (l < image_blocks)
        want.assign(image.begin() + long(size_t(l) * BLOCK_BYTES + size_t(p) * PAGE_BYTES),
                    image.begin() + long(size_t(l) * BLOCK_BYTES + size_t(p + 1) * PAGE_BYTES));
      for (const BuiltPage& b : built) {
        if (b.block != l || b.page != p) continue;
        for (const auto& r : b.ff)
          for (u32 k = r.first; k <= r.second && k < PAGE_BYTES; ++k) want[k] = 0xFF;
        for (const auto& w : b.bytes)
          for (size_t k = 0; k < w.second.size() && w.first + k < PAGE_BYTES; ++k) want[w.first + k] = w.second[k];
        if (!b.code.empty()) CodeApply(b.code, want);
      }
      for (u32 k = 0; k < PAGE_BYTES; ++k) {
        const u8 have = got[size_t(p) * PAGE_BYTES + k];
        if (have == want[k]) continue;
        std::fprintf(stderr, "logical block %u at %u, page %u, byte %u: %02X, want %02X\n", unsigned(l), unsigned(phys),
                     unsigned(p), unsigned(k), unsigned(have), unsigned(want[k]));
        if (++errors > 8) Fail("too many differences");
      }
    }
  }
  if (errors) Fail(std::to_string(errors) + " bytes differ");
  std::printf("monahans_road_check: %u blocks as placed\n", unsigned(logical.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "image" && argc == 4) return ImageWrite(argv[2], Number(argv[3]));
  if (cmd == "check") return Check(argc, argv);
  Fail("usage: image FILE BLOCKS | check --image FILE --dump RAW:FIRST ...");
}
