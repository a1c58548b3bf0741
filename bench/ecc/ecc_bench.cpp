// Throughput of every ECC codec and CRC on 512-byte sectors and 2,112-byte pages, with the
// references the speed goals are measured against: libfec's Reed-Solomon encoder on the same
// fields, and a bit-serial encoder (one message bit per step, the register in 64-bit words) of
// each BCH code.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

extern "C" {
#include <fec.h>
}

#include "BchCodec.h"
#include "BchGenerator.h"
#include "BchRemainder.h"
#include "BinaryGaloisField.h"
#include "BootRomBch.h"
#include "BrcmBch.h"
#include "Crc.h"
#include "Firmware.h"
#include "Hamming256.h"
#include "ImxRs.h"
#include "LM_Phapi.h"
#include "MonahansHamming6.h"
#include "MtkBch4.h"
#include "MtkHamming.h"

namespace {

constexpr size_t SECTOR = 512;
constexpr size_t PAGE = 2112;
constexpr size_t SEGMENT = 528;  // 512 data + 16 spare
constexpr size_t SEGMENTS = PAGE / SEGMENT;

std::vector<u8> Random(size_t n) {
  std::mt19937 rng(1);
  std::vector<u8> v(n);
  for (auto& b : v) b = u8(rng());
  return v;
}

alignas(8) u8 g_page[PAGE + 8];
u8* Page() {
  static bool init = [] {
    auto r = Random(PAGE);
    std::copy(r.begin(), r.end(), g_page);
    return true;
  }();
  (void)init;
  return g_page;
}

void Bytes(benchmark::State& st, size_t n) { st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(n)); }

// Bit-serial encoder of a BCH code: r(x) = (r(x)·x + b·x^R) mod g(x) per bit, MSB-form state of
// W words (a compile-time count, so the register loops unroll).
template <unsigned W>
struct BitSerial {
  u64 gen[W];
  bool lsb;  // bytes least significant bit first
  BitSerial(const u64* bits, unsigned r, bool lsb_first) : lsb(lsb_first) { bchdiv::MsbGenerator(bits, r, gen, W); }
  void Encode(const u8* p, size_t n, u64* st) const {
    for (unsigned i = 0; i < W; ++i) st[i] = 0;
    for (size_t j = 0; j < n; ++j) {
      unsigned byte = lsb ? bchdiv::Rev8(p[j]) : p[j];
      for (int b = 7; b >= 0; --b) {
        u64 fb = 0 - ((st[0] >> 63) ^ ((byte >> b) & 1));
        for (unsigned i = 0; i + 1 < W; ++i) st[i] = (st[i] << 1) | (st[i + 1] >> 63);
        st[W - 1] <<= 1;
        for (unsigned i = 0; i < W; ++i) st[i] ^= gen[i] & fb;
      }
    }
  }
};

constexpr auto GEN13 = bchgen::AllGenerators<13, 0x201B, 16>();
constexpr auto GEN14 = bchgen::AllGenerators<14, 0x5803, 8>();

// messages of n bytes each, one per 528-byte segment of the page.
template <unsigned W>
void Serial(benchmark::State& st, const BitSerial<W>& code, size_t n, size_t messages = 1) {
  u64 r[12];
  for (auto _ : st) {
    for (size_t s = 0; s < messages; ++s) code.Encode(Page() + s * SEGMENT, n, r);
    benchmark::DoNotOptimize(r);
  }
  Bytes(st, n * messages);
}

// --- BCH ---

void BM_CalBootRomEcc(benchmark::State& st) {
  u8 ecc[30];
  for (auto _ : st) {
    CalBootRomEcc(Page(), ecc);
    benchmark::DoNotOptimize(ecc);
  }
  Bytes(st, BCH::DATA_BYTES);
}
BENCHMARK(BM_CalBootRomEcc);

void BM_CalBootRomEcc_BitSerial(benchmark::State& st) {
  static const BCH* code = new BCH;
  u64 bits[4] = {};
  for (int k = 0; k < 240; ++k) bits[k / 64] |= u64(code->generator()[k] & 1) << (k % 64);
  Serial(st, BitSerial<4>(bits, 240, true), BCH::DATA_BYTES);
}
BENCHMARK(BM_CalBootRomEcc_BitSerial);

// m = 13 or 14, t = 8; sector: one 512-byte message; page: four 528-byte codewords (m = 14).
void BM_BRCM_bch(benchmark::State& st) {
  const int m = int(st.range(0)), t = 8;
  u8 ecc[16];
  for (auto _ : st) {
    BRCM_bch(Page(), ecc, m, 4096 + m * t, 4096, t, 512, m);
    benchmark::DoNotOptimize(ecc);
  }
  Bytes(st, SECTOR);
}
BENCHMARK(BM_BRCM_bch)->Arg(13)->Arg(14);

void BM_BCH_ECC_General_Page(benchmark::State& st) {
  u8 ecc[16], len;
  for (auto _ : st) {
    for (size_t s = 0; s < SEGMENTS; ++s) BCH_ECC_General(Page() + s * SEGMENT, ecc, 8, &len);
    benchmark::DoNotOptimize(ecc);
  }
  Bytes(st, SEGMENTS * 514);
}
BENCHMARK(BM_BCH_ECC_General_Page);

void BM_BCH_ECC_General_Page_BitSerial(benchmark::State& st) {
  Serial(st, BitSerial<2>(GEN14[8].data(), 14 * 8, false), 514, SEGMENTS);
}
BENCHMARK(BM_BCH_ECC_General_Page_BitSerial);

void BM_BRCM_bch_BitSerial(benchmark::State& st) {
  const int m = int(st.range(0));
  Serial(st, BitSerial<2>(m == 13 ? GEN13[8].data() : GEN14[8].data(), unsigned(m * 8), false), SECTOR);
}
BENCHMARK(BM_BRCM_bch_BitSerial)->Arg(13)->Arg(14);

// The general codec, m = 13 and t = 4, 8, 16, on a sector and on a whole page.
sim::Firmware* Fw() {
  static sim::Firmware* fw = [] {
    return new sim::Firmware;
  }();
  return fw;
}

void BM_encode_bch(benchmark::State& st) {
  BCH_ECC_IMX codec(Fw());
  bch_control* bch = codec.init_bch(13, int(st.range(0)), 0);
  const size_t n = size_t(st.range(1));
  u8 ecc[32] = {};
  for (auto _ : st) {
    codec.encode_bch(bch, Page(), u32(n), nullptr);
    benchmark::DoNotOptimize(bch->ecc_buf[0]);
  }
  codec.free_bch(bch);
  (void)ecc;
  Bytes(st, n);
}
BENCHMARK(BM_encode_bch)->Args({4, SECTOR})->Args({8, SECTOR})->Args({16, SECTOR})->Args({8, PAGE});

void BM_encode_bch_BitSerial(benchmark::State& st) {
  const unsigned t = unsigned(st.range(0));
  const size_t n = size_t(st.range(1));
  if (t == 4) Serial(st, BitSerial<1>(GEN13[t].data(), 13 * t, false), n);
  if (t == 8) Serial(st, BitSerial<2>(GEN13[t].data(), 13 * t, false), n);
  if (t == 16) Serial(st, BitSerial<4>(GEN13[t].data(), 13 * t, false), n);
}
BENCHMARK(BM_encode_bch_BitSerial)->Args({4, SECTOR})->Args({8, SECTOR})->Args({16, SECTOR})->Args({8, PAGE});

void BM_BCHx_ECCx(benchmark::State& st) {
  BCH_ECC_IMX codec(Fw());
  const u32 eccLen = u32(st.range(0));
  const size_t n = size_t(st.range(1));
  u8 ecc[26];
  for (auto _ : st) {
    codec.BCHx_ECCx(Page(), u32(n), eccLen, ecc);
    benchmark::DoNotOptimize(ecc);
  }
  Bytes(st, n);
}
BENCHMARK(BM_BCHx_ECCx)->Args({13, SECTOR})->Args({26, SECTOR})->Args({13, PAGE})->Args({26, PAGE});

void BM_BCHx_ECCx_BitSerial(benchmark::State& st) {
  const size_t n = size_t(st.range(1));
  if (st.range(0) == 13)
    Serial(st, BitSerial<2>(GEN13[8].data(), 104, true), n);
  else
    Serial(st, BitSerial<4>(GEN13[16].data(), 208, true), n);
}
BENCHMARK(BM_BCHx_ECCx_BitSerial)->Args({13, SECTOR})->Args({26, SECTOR})->Args({13, PAGE})->Args({26, PAGE});

// MediaTek 4-bit BCH: 520 message bytes per 528-byte sector.
void BM_make_ecc_512_4bit_v31(benchmark::State& st) {
  const size_t sectors = size_t(st.range(0));
  for (auto _ : st) {
    for (size_t s = 0; s < sectors; ++s) MtkBch4Codec::make_ecc_512_4bit_v31(Page() + s * SEGMENT);
    benchmark::ClobberMemory();
  }
  Bytes(st, sectors * 520);
}
BENCHMARK(BM_make_ecc_512_4bit_v31)->Arg(1)->Arg(SEGMENTS);

void BM_make_ecc_512_4bit_v31_BitSerial(benchmark::State& st) {
  Serial(st, BitSerial<1>(GEN13[4].data(), 52, true), 520, size_t(st.range(0)));
}
BENCHMARK(BM_make_ecc_512_4bit_v31_BitSerial)->Arg(1)->Arg(SEGMENTS);

// --- Reed-Solomon ---

// Blocks of one encoder call each, block b at offset b·stride of the page.
template <class ENCODE>
void Blocks(benchmark::State& st, size_t stride, size_t counted, ENCODE encode) {
  const size_t blocks = size_t(st.range(0));
  u8 out[16];
  for (auto _ : st) {
    for (size_t b = 0; b < blocks; ++b) encode(Page() + b * stride, out);
    benchmark::DoNotOptimize(out);
  }
  Bytes(st, blocks * counted);
}

// libfec's encode_rs_int on 8 roots from α^1, the data symbols handed over ready-made (which
// spares libfec the bit unpacking of the i.MX code).
void Libfec(benchmark::State& st, int symsize, int poly, size_t symbols, size_t counted) {
  const size_t blocks = size_t(st.range(0));
  const int nn = (1 << symsize) - 1;
  void* rs = init_rs_int(symsize, poly, 1, 1, 8, nn - 8 - int(symbols));
  std::vector<unsigned int> sym(symbols * blocks);
  auto r = Random(sym.size() * 2);
  for (size_t i = 0; i < sym.size(); ++i) sym[i] = (r[2 * i] | r[2 * i + 1] << 8) & unsigned(nn);
  unsigned int parity[8];
  for (auto _ : st) {
    for (size_t b = 0; b < blocks; ++b) encode_rs_int(rs, sym.data() + symbols * b, parity);
    benchmark::DoNotOptimize(parity);
  }
  free_rs_int(rs);
  Bytes(st, blocks * counted);
}

void BM_calc_ecc(benchmark::State& st) {
  Blocks(st, SEGMENT, NFC_RS_DATA_BYTES, [](const u8* d, u8* out) { calc_ecc(d, out); });
}
BENCHMARK(BM_calc_ecc)->Arg(1)->Arg(SEGMENTS);

// The same code: GF(2^9) on 0x211, 462 data symbols.
void BM_calc_ecc_libfec(benchmark::State& st) { Libfec(st, 9, 0x211, 462, NFC_RS_DATA_BYTES); }
BENCHMARK(BM_calc_ecc_libfec)->Arg(1)->Arg(SEGMENTS);

void BM_RsSectorEncode(benchmark::State& st) {
  Blocks(st, SECTOR, SECTOR, [](const u8* d, u8* out) { RsSectorEncode(d, out); });
}
BENCHMARK(BM_RsSectorEncode)->Arg(1)->Arg(4);

// The same code: GF(2^10) on 1033 (x^10 + x^3 + 1), 512 data symbols.
void BM_RsSectorEncode_libfec(benchmark::State& st) { Libfec(st, 10, 1033, 512, SECTOR); }
BENCHMARK(BM_RsSectorEncode_libfec)->Arg(1)->Arg(4);

// --- Hamming ---

void Monahans6(const u8* d, u8* e) { ECC_Monahans_6BYTE(d, e, 1); }
void Mtk256(const u8* d, u8* e) { make_ecc_256_ECC2(e, d); }

// Arg: blocks of the code's size; a sector, and the 2,048 main bytes of a page.
void BM_ECC_Monahans_6BYTE(benchmark::State& st) { Blocks(st, 512, 512, Monahans6); }
void BM_Compute256(benchmark::State& st) { Blocks(st, 256, 256, Compute256); }
void BM_ECC_Monahans_2_3BByte(benchmark::State& st) { Blocks(st, 512, 512, ECC_Monahans_2_3BByte); }
void BM_GetECCVal(benchmark::State& st) { Blocks(st, 512, 512, GetECCVal); }
void BM_make_ecc_256_ECC2(benchmark::State& st) { Blocks(st, 256, 256, Mtk256); }
BENCHMARK(BM_ECC_Monahans_6BYTE)->Arg(1)->Arg(4);
BENCHMARK(BM_Compute256)->Arg(2)->Arg(8);
BENCHMARK(BM_ECC_Monahans_2_3BByte)->Arg(1)->Arg(4);
BENCHMARK(BM_GetECCVal)->Arg(1)->Arg(4);
BENCHMARK(BM_make_ecc_256_ECC2)->Arg(2)->Arg(8);

// --- CRC ---

// Arg: bytes; a UBI header, a sector, a whole page.
void BM_Crc32(benchmark::State& st) {
  const u8* p = Page();
  const u32 n = u32(st.range(0));
  for (auto _ : st) benchmark::DoNotOptimize(ecc_crc::CRC32.Compute(p, n));
  Bytes(st, n);
}
void BM_Crc16List(benchmark::State& st) {
  const u8* p = Page();
  const u32 n = u32(st.range(0));
  for (auto _ : st) benchmark::DoNotOptimize(ecc_crc::CRC16_BBLIST.Compute(p, n));
  Bytes(st, n);
}
BENCHMARK(BM_Crc32)->Arg(60)->Arg(SECTOR)->Arg(PAGE);
BENCHMARK(BM_Crc16List)->Arg(PAGE);

}  // namespace
