// The system block's six-symbol Reed-Solomon code, on the field and remainder of
// BinaryGaloisField: known answers, the generator, and sectors against the symbol-serial form of
// its definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "BinaryGaloisField.h"
#include "EfsReference.h"
#include "SysBlockRs.h"

namespace {

std::array<u8, 8> ParityOf(const std::vector<u8>& work) {
  std::vector<u8> sector(SYS_RS_SECTOR_BYTES, 0);
  SysBlockSectorEncode(work.data(), sector.data());
  std::array<u8, 8> parity{};
  for (u32 i = 0; i < 8; ++i) parity[i] = sector[SYS_RS_WORK_BYTES + i];
  return parity;
}

TEST(SysBlockRs, KnownAnswers) {
  const std::array<u8, 8> ff = {0x0A, 0xDD, 0xC5, 0xF4, 0x61, 0x41, 0xF2, 0xCB};
  const std::vector<u8> erased(SYS_RS_WORK_BYTES, 0xFF), zero(SYS_RS_WORK_BYTES, 0);
  EXPECT_EQ(ParityOf(erased), ff);
  EXPECT_EQ(efsref::SysBlockRs(erased.data()), ff);  // the reference agrees with the known answer
  EXPECT_EQ(ParityOf(zero), (std::array<u8, 8>{}));
}

// g(x) = x^6 + α^966 x^5 + α^303 x^4 + α^603 x^3 + α^308 x^2 + α^976 x + α^15.
TEST(SysBlockRs, GeneratorFromTheFirstRootAndTheRootCount) {
  auto gf = std::make_unique<BinaryGaloisField>(10);
  u32 gen[7] = {};
  RsGeneratorBuild(*gf, 0, 6, gen);
  const int logs[6] = {15, 976, 308, 603, 303, 966};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gf->log[gen[i]], logs[i]) << "x^" << i;
  EXPECT_EQ(gen[6], 1u);
  // The sector code's generator is the same construction from α^1 with eight roots.
  u32 eight[9] = {}, from_one[9] = {};
  RsGeneratorBuild(*gf, eight);
  RsGeneratorBuild(*gf, 1, 8, from_one);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(eight[i], from_one[i]) << "x^" << i;
}

// Bytes 0..519 are the work sector's in groups of four reversed; the parity is the reference's
// over them.
TEST(SysBlockRs, SectorsMatchTheSymbolSerialForm) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const std::vector<u8> work = eccref::RandomBytes(SYS_RS_WORK_BYTES, seed);
    std::vector<u8> sector(SYS_RS_SECTOR_BYTES, 0);
    SysBlockSectorEncode(work.data(), sector.data());
    for (u32 i = 0; i < SYS_RS_WORK_BYTES; ++i) ASSERT_EQ(sector[i], work[i - i % 4 + 3 - i % 4]) << "byte " << i;
    const std::array<u8, 8> want = efsref::SysBlockRs(sector.data());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), sector.begin() + SYS_RS_WORK_BYTES)) << "seed " << seed;
  }
}

}  // namespace
