// Verify on the state machine with the error-bit budgets: per page, per block (the scheme's) and
// per chip; the histogram of corrected pages; the budgets that need the FPGA refused on the CPU
// path.
#include <gtest/gtest.h>

#include "JobFixture.h"
#include "MTI_MT29F4G08ABBDAH4_VFBGA63.h"

namespace {

struct BudgetCase {
  const char* name;
  u32 pageAllowed;     // "Error bits allowed in one page"
  u32 chipAllowed;     // "Error bits allowed per chip" (0: none)
  u32 blockBudget;     // the scheme's per-block budget
  std::vector<u32> flips;  // bits flipped on socket index 2 in pages 0, 1, ... of block 1
  std::vector<u32> failedPages;
  const char* histogram;  // socket number 2's line at power-down
};

class BudgetTest : public NandJobTest, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(BudgetTest, PagesPassWithinTheBudgetsAndFailBeyond) {
  const BudgetCase& c = GetParam();
  fw.SetValue("Bad block handling type", RECORDING_SCHEME_ID);
  fw.SetValue("Error bits allowed in one page", c.pageAllowed);
  if (c.chipAllowed) fw.SetValue("Error bits allowed per chip", c.chipAllowed);
  fw.SetValue("Debug Messages in Eventlog", 1);
  fw.SetValue("Check BB Marker In DataFile", 0);  // no rescan at power-down
  RecordingScheme::block_budget = c.blockBudget;
  ImageSet(ImageMake(2, 9), 2);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  ASSERT_EQ(Program(), ALG_OK);
  for (u32 p = 0; p < c.flips.size(); ++p) board.device(2).FlipBitsOnRead(1, p, c.flips[p]);
  EXPECT_EQ(Verify(), ALG_OK) << "the firmware answers: go on";
  ASSERT_EQ(fw.miscompares.size(), c.failedPages.size()) << MisComparesText(fw);
  for (size_t i = 0; i < c.failedPages.size(); ++i) {
    EXPECT_EQ(fw.miscompares[i].op, AlgorithmTypes::VERIFY);
    EXPECT_EQ(fw.miscompares[i].mask, 0x4);
    EXPECT_EQ(fw.miscompares[i].address, 1u << 12 | c.failedPages[i]);
  }
  EXPECT_EQ(kalg->PowerDown(), 0);
  EXPECT_TRUE(LogHas(fw, c.histogram)) << c.histogram;
}

INSTANTIATE_TEST_SUITE_P(
    Budgets, BudgetTest,
    ::testing::Values(
        BudgetCase{"PageWithin", 2, 0, BadBlockMgr::NO_LIMIT, {2}, {}, "BitErrors Skt2-> 1:000 2:001 3:000 4:000"},
        BudgetCase{"PageOver", 2, 0, BadBlockMgr::NO_LIMIT, {3}, {0}, "BitErrors Skt2-> 1:000 2:000 3:001 4:000"},
        BudgetCase{"ExactCompare", 0, 0, BadBlockMgr::NO_LIMIT, {0, 1}, {1}, "BitErrors Skt2-> 1:001 2:000"},
        // A spent chip budget stays spent: later pages with fewer errors fail too.
        BudgetCase{"ChipSpent", 2, 3, BadBlockMgr::NO_LIMIT, {2, 2, 1}, {1, 2}, "BitErrors Skt2-> 1:001 2:002"},
        BudgetCase{"BlockBudget", 1, 0, 3, {1, 1, 1, 1}, {3}, "BitErrors Skt2-> 1:004 2:000"}),
    [](const ::testing::TestParamInfo<BudgetCase>& i) { return std::string(i.param.name); });

TEST_F(NandJobTest, ChipBudgetNeedsTheStateMachine) {
  fw.SetValue("Error bits allowed per chip", 5);
  _parms.reserved4 |= 0x4;  // the CPU-driven path
  ImageSet(ImageMake(1, 1), 1);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  try {
    Verify();
    FAIL() << "no error";
  } catch (const sim::FirmwareError& e) {
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.message, "Error bits allowed per chip not supported on OrraI");
  }
}

TEST_F(NandJobTest, CpuVerifyCountsBitsAgainstThePageAllowance) {
  fw.SetValue("Bad block handling type", RECORDING_SCHEME_ID);
  fw.SetValue("Error bits allowed in one page", 1);
  _parms.reserved4 |= 0x4;
  ImageSet(ImageMake(1, 2), 1);
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  ASSERT_EQ(Program(), ALG_OK);
  board.device(0).FlipBitsOnRead(0, 4, 1);
  board.device(3).FlipBitsOnRead(0, 6, 2);
  EXPECT_EQ(Verify(), ALG_OK);
  ASSERT_EQ(fw.miscompares.size(), 1u) << MisComparesText(fw);
  EXPECT_EQ(fw.miscompares[0].mask, 0x8);
  EXPECT_EQ(fw.miscompares[0].address, 0u << 12 | 6);
  EXPECT_TRUE(LogHas(fw, "Dut#3 found ErrorBits#2"));
}

}  // namespace
