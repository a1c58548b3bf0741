// The general BCH codec (host memory through the firmware) and the i.MX wrapper.
#include <gtest/gtest.h>

#include <cstring>

#include "BchCodec.h"
#include "BrcmBch.h"
#include "EccReference.h"
#include "FrameFixture.h"

namespace {

// The i.MX codes are the GF(2^13) codes of the fixed-generator encoder (same field polynomial).
std::vector<u32> Gen13(int t) {
  const u32* g = t == 8 ? gtx13_8.data() : gtx13_16.data();
  return {g, g + 13 * t + 1};
}

// Parity bytes from remainder coefficients (index k = x^k), highest first, MSB first.
std::vector<u8> MsbPack(const eccref::Bits& r, size_t bytes) {
  std::vector<u8> out(bytes, 0);
  for (size_t i = 0; i < r.size(); ++i) {
    size_t pos = r.size() - 1 - i;  // stream position of coefficient i
    if (r[i]) out[pos / 8] |= u8(0x80 >> (pos % 8));
  }
  return out;
}

class BchCodecTest : public FrameTest {
 protected:
  BCH_ECC_IMX codec{&fw};
  // 4-byte aligned storage for data placed at a chosen offset.
  alignas(8) u8 buf[1100];
};

TEST_F(BchCodecTest, InitChecksItsArguments) {
  bch_control* bch = codec.init_bch(13, 8, 0);
  ASSERT_NE(bch, nullptr);
  EXPECT_EQ(bch->ecc_bits, 104u);
  EXPECT_EQ(bch->ecc_bytes, 13u);
  codec.free_bch(bch);
  codec.free_bch(nullptr);
  struct Row {
    int m, t;
    unsigned poly;
  } rejected[] = {{4, 1, 0}, {16, 1, 0}, {13, 0, 0}, {5, 7, 0}, {13, -1, 0},
                  {8, 2, 0x11B} /* not primitive */, {8, 2, 0x3F} /* degree 5 */};
  for (const Row& r : rejected) EXPECT_EQ(codec.init_bch(r.m, r.t, r.poly), nullptr) << r.m << "," << r.t;
  EXPECT_EQ(fw.LiveAllocations(), 0u);
}

TEST_F(BchCodecTest, FailedAllocationLeaksNothing) {
  for (int n = 0;; ++n) {
    fw.FailAllocationAfter(n);
    bch_control* bch = codec.init_bch(13, 8, 0);
    if (bch) {
      codec.free_bch(bch);
      break;
    }
    EXPECT_EQ(fw.LiveAllocations(), 0u) << "allocation " << n << " failed";
    ASSERT_LT(n, 50);
  }
  fw.FailAllocationAfter(-1);
  EXPECT_EQ(fw.LiveAllocations(), 0u);
}

// Aligned words enter with their bytes reversed, the odd bytes before and after in memory order;
// short messages and long ones (which the host may divide another way), two and four words.
TEST_F(BchCodecTest, EncodeReadsAlignedWordsByteReversed) {
  auto src = eccref::RandomBytes(600, 5);
  for (int t : {8, 16}) {
    bch_control* bch = codec.init_bch(13, t, 0);
    ASSERT_NE(bch, nullptr);
    for (size_t offset = 0; offset < 4; ++offset) {
      for (size_t len : {0, 1, 3, 4, 5, 8, 11, 12, 13, 37, 131, 519}) {
        std::memcpy(buf + offset, src.data(), len);
        std::vector<u8> order;
        size_t i = 0;
        for (; i < len && (offset + i) % 4; ++i) order.push_back(src[i]);
        for (; i + 4 <= len; i += 4)
          for (int b = 3; b >= 0; --b) order.push_back(src[i + b]);
        for (; i < len; ++i) order.push_back(src[i]);
        std::vector<u8> ecc(bch->ecc_bytes, 0);
        codec.encode_bch(bch, buf + offset, u32(len), ecc.data());
        auto expect = MsbPack(eccref::Remainder(eccref::MsbFirst(order.data(), order.size()), Gen13(t)), bch->ecc_bytes);
        EXPECT_EQ(ecc, expect) << "t " << t << " offset " << offset << " length " << len;
      }
    }
    codec.free_bch(bch);
  }
  // Each 32-bit word is taken byte-reversed: 01 02 03 04 at an aligned address is the plain code
  // of 04 03 02 01.
  bch_control* bch = codec.init_bch(13, 8, 0);
  ASSERT_NE(bch, nullptr);
  const u8 word[4] = {1, 2, 3, 4}, swapped[4] = {4, 3, 2, 1};
  std::memcpy(buf, word, 4);
  std::vector<u8> ecc(13, 0);
  codec.encode_bch(bch, buf, 4, ecc.data());
  EXPECT_EQ(ecc, MsbPack(eccref::Remainder(eccref::MsbFirst(swapped, 4), Gen13(8)), 13));
  codec.free_bch(bch);
}

TEST_F(BchCodecTest, ChainedEncodingContinuesTheRemainder) {
  bch_control* bch = codec.init_bch(13, 16, 0);
  ASSERT_NE(bch, nullptr);
  auto data = eccref::RandomBytes(512, 9);
  std::memcpy(buf, data.data(), 512);
  std::vector<u8> whole(26, 0), part(26, 0);
  codec.encode_bch(bch, buf, 512, whole.data());
  codec.encode_bch(bch, buf, 200, part.data());
  codec.encode_bch(bch, buf + 200, 312, part.data());
  EXPECT_EQ(part, whole);
  codec.free_bch(bch);
}

// BCHx_ECCx equals its three steps done apart: a group-reversed copy, encode_bch_imx, then each
// byte's bits reversed.
TEST_F(BchCodecTest, ImxWrapperEqualsItsStepsDoneApart) {
  for (int t : {8, 16}) {
    const u32 eccLen = u32(13 * t / 8);
    bch_control* bch = codec.init_bch(13, t, 0);
    ASSERT_NE(bch, nullptr);
    for (unsigned seed : {1u, 2u}) {
      auto data = eccref::RandomBytes(512, seed);
      for (size_t i = 0; i < 512; ++i) buf[4 * (i / 4) + 3 - i % 4] = data[i];
      std::vector<u8> steps(eccLen, 0), ecc(eccLen, 0);
      codec.encode_bch_imx(bch, buf, 512, steps.data());
      for (auto& b : steps) b = eccref::Rev8(b);
      codec.BCHx_ECCx(data.data(), 512, eccLen, ecc.data());
      EXPECT_EQ(ecc, steps) << "t " << t << " seed " << seed;
      // The codeword, every byte least significant bit first: data then parity.
      auto word = data;
      word.insert(word.end(), ecc.begin(), ecc.end());
      EXPECT_TRUE(eccref::AllZero(eccref::Remainder(eccref::LsbFirst(word.data(), word.size()), Gen13(t))));
    }
    codec.free_bch(bch);
  }
  std::vector<u8> zero(512, 0), ecc(13, 0xAA);
  codec.BCHx_ECCx(zero.data(), 512, 13, ecc.data());
  EXPECT_EQ(ecc, std::vector<u8>(13, 0));
  EXPECT_EQ(fw.LiveAllocations(), 0u);
}

// Lengths that are no multiple of 4: exactly len bytes are read (the vector ends there), each
// least significant bit first.
TEST_F(BchCodecTest, ImxWrapperReadsOnlyItsInput) {
  for (size_t len : {1, 7, 517}) {
    auto data = eccref::RandomBytes(len, unsigned(len));
    std::vector<u8> ecc(13, 0);
    codec.BCHx_ECCx(data.data(), u32(len), 13, ecc.data());
    auto r = eccref::Remainder(eccref::LsbFirst(data.data(), len), Gen13(8));
    auto expect = MsbPack(r, 13);
    for (auto& b : expect) b = eccref::Rev8(b);
    EXPECT_EQ(ecc, expect) << "length " << len;
  }
}

TEST_F(BchCodecTest, ImxWrapperRejectsOtherLengths) {
  std::vector<u8> data(512, 0), ecc(32, 0);
  try {
    codec.BCHx_ECCx(data.data(), 512, 20, ecc.data());
    FAIL() << "eccLen 20 accepted";
  } catch (const sim::FirmwareError& e) {
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, "init_bch failed!.");
  }
}

// A single error at x^k has the syndromes α^(jk).
TEST_F(BchCodecTest, SyndromesOfASingleError) {
  bch_control* bch = codec.init_bch(13, 8, 0);
  ASSERT_NE(bch, nullptr);
  eccref::Field f(13, 0x201B);
  for (unsigned k : {0u, 1u, 57u, 103u}) {
    std::vector<u64> r(bch->ecc_words, 0);
    unsigned pos = 64 * bch->ecc_words - bch->ecc_bits + k;
    r[bch->ecc_words - 1 - pos / 64] |= u64(1) << (pos % 64);
    std::vector<unsigned> syn(2 * bch->t);
    codec.compute_syndromes(bch, r.data(), syn.data());
    for (unsigned j = 1; j <= 2 * bch->t; ++j) EXPECT_EQ(syn[j - 1], f.Pow(j * k)) << "k " << k << " j " << j;
  }
  codec.free_bch(bch);
}

}  // namespace
