// The OTP pages in the ordinary jobs (sectors 4096..4125 in the job's range) and the protect job,
// in both command sets of the part.
#include <gtest/gtest.h>

#include "JobFixture.h"

namespace {

constexpr u32 OTP_FIRST_SECTOR = 4096;
constexpr u32 OTP_PAGES = 30;

class OtpTest : public NandJobTest, public ::testing::WithParamInterface<u32> {
 protected:
  // A job over the OTP sectors only, its window holding exactly their bytes.
  ImagePageInfo OtpInfo(u32 bytes = OTP_PAGES * PAGE_BYTES) {
    return fw.PageInfo(OTP_FIRST_SECTOR, OTP_PAGES, 0, bytes);
  }
  void OtpImageSet() {
    m_image = ImageMake(1, 11);
    m_image.resize(OTP_PAGES * PAGE_BYTES);
    fw.SetImage(m_image);
  }
};

TEST_P(OtpTest, ProgramVerifyProtectAndProgramAfterProtection) {
  if (GetParam()) fw.SetValue("MT29FCMD", GetParam());
  OtpImageSet();
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  ImagePageInfo info = OtpInfo();
  fw.SetDevOp(OP_PROGRAM);
  ASSERT_EQ(alg->Program(info), ALG_OK);
  for (int k = 0; k < 4; ++k)
    for (u32 i = 0; i < OTP_PAGES; ++i) {
      const std::vector<u8> page = board.device(k).OtpPageRead(i);
      ASSERT_TRUE(std::equal(page.begin(), page.end(), m_image.begin() + long(i * PAGE_BYTES))) << k << " " << i;
    }
  EXPECT_FALSE(board.device(0).PageProgrammed(0, 2)) << "the main array is untouched";
  fw.SetDevOp(OP_VERIFY);
  EXPECT_EQ(alg->Verify(info), ALG_OK);

  // A verify difference at element 5 of the first OTP page (page 2 of block 0).
  std::vector<u8> changed = board.device(1).OtpPageRead(0);
  changed[5] ^= 0x10;
  board.device(1).OtpPageWrite(0, changed);
  EXPECT_EQ(alg->Verify(info), ALG_OK);
  ExpectOneFailure(fw, AlgorithmTypes::VERIFY, 0x2, 7u);
  fw.miscompares.clear();

  EXPECT_EQ(falg()->Protect(), ALG_OK);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(board.device(k).OtpProtected());
  EXPECT_FALSE(LogHas(fw, "MT29OTP pages are protected."));
  fw.miscompare_answer = false;
  fw.SetDevOp(OP_PROGRAM);
  EXPECT_EQ(alg->Program(info), ALG_PROGRAM_FAIL);
  ASSERT_FALSE(fw.miscompares.empty());
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::PROGRAM);
  EXPECT_EQ(fw.miscompares[0].mask, 0xF);
  EXPECT_TRUE(LogHas(fw, "MT29OTP pages are protected."));
}

INSTANTIATE_TEST_SUITE_P(CommandSets, OtpTest, ::testing::Values(0u, 1u),
                         [](const ::testing::TestParamInfo<u32>& i) { return i.param ? "SetFeatures" : "Legacy"; });

TEST_F(OtpTest, ReadAndBlankCheckOfTheOtpPages) {
  fw.SetValue("MT29FCMD", 1);
  OtpImageSet();
  for (int k = 0; k < 4; ++k) board.device(k).OtpPageWrite(29, std::vector<u8>(PAGE_BYTES, 0x5A));
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  fw.SetDevOp(OP_READ);
  ImagePageInfo info = OtpInfo();
  ASSERT_EQ(alg->Read(info), ALG_OK);
  EXPECT_EQ(fw.Image()[29 * PAGE_BYTES], 0x5A);
  EXPECT_EQ(fw.Image()[28 * PAGE_BYTES], 0xFF);

  // The blank check covers the selected OTP pages: the last is not blank.
  fw.SelectAll(1, false);
  EXPECT_EQ(BlankCheck(), ALG_OK) << "none selected";
  fw.SectorSelSet(1, OTP_FIRST_SECTOR + 29, true);
  fw.miscompare_answer = false;
  EXPECT_EQ(BlankCheck(), ALG_BLANK_FAIL);
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].address, 31u) << "element 0 of page 31 of block 0";
}

TEST_F(OtpTest, OtpSectorsOutsideTheWindowAreRefused) {
  OtpImageSet();
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  ImagePageInfo info = OtpInfo(PAGE_BYTES);  // the window holds the first OTP page only
  fw.SetDevOp(OP_READ);
  try {
    alg->Read(info);
    FAIL() << "no error";
  } catch (const sim::FirmwareError& e) {
    EXPECT_EQ(e.code, 40u);
  }
  EXPECT_TRUE(std::equal(m_image.begin() + PAGE_BYTES, m_image.end(), fw.Image().begin() + PAGE_BYTES))
      << "nothing written past the window";
}

TEST_F(OtpTest, LeavingOtpModeKeepsTheOnChipEccStateTrue) {
  fw.SetValue("MT29FCMD", 1);
  fw.SetValue("Hardware ECC", 1);
  fw.SetValue("Bad block handling type", RECORDING_SCHEME_ID);
  ImageSet(ImageMake(1, 12), 1);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  ASSERT_EQ(Program(), ALG_OK);
  EXPECT_FALSE(board.device(0).OtpMode()) << "OTP mode left after the program job";
  EXPECT_FALSE(board.device(0).EccEnabled()) << "leaving OTP mode switched on-chip ECC off";
  // The verify switches it on again for its blocks: the part corrects the flipped bit.
  board.device(0).FlipBitsOnRead(0, 0, 1);
  EXPECT_EQ(Verify(), ALG_OK);
  EXPECT_TRUE(fw.miscompares.empty()) << MisComparesText(fw);
}

}  // namespace
