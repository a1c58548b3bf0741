// The OTP pages in the ordinary jobs (sectors 4096..4125 in the job's range) and the protect job,
// in both command sets of the part and in the generic form driven by the part's OTP table; the
// unique-ID read.
#include <gtest/gtest.h>

#include <functional>

#include "JobFixture.h"
#include "MTI_MT29F4G08ABBDAH4_VFBGA63.h"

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
  // Every socket's OTP pages hold the image; the main array stays erased.
  void ExpectOtpPagesHoldTheImage() {
    for (int k = 0; k < 4; ++k)
      for (u32 i = 0; i < OTP_PAGES; ++i) {
        const std::vector<u8> page = board.device(k).OtpPageRead(i);
        ASSERT_TRUE(std::equal(page.begin(), page.end(), m_image.begin() + long(i * PAGE_BYTES))) << k << " " << i;
      }
    EXPECT_FALSE(board.device(0).PageProgrammed(0, 2)) << "the main array is untouched";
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
  ExpectOtpPagesHoldTheImage();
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

// --- The unique-ID read.

using sim::NandCycle;

// The event log as one text: a line longer than a post is cut into several.
std::string LogText(const sim::Firmware& fw) {
  std::string all;
  for (const std::string& line : fw.EventLog()) all += line;
  return all;
}

size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

size_t DataOutCycles(const sim::NandDevice& d) {
  size_t n = 0;
  for (const NandCycle& c : d.Trace()) n += c.kind == NandCycle::DATA_OUT;
  return n;
}

TEST_F(OtpTest, UniqueIdPostedOncePerActiveSocketFromItsFirstCopyThatChecks) {
  Init();
  ASSERT_EQ(PowerUp(), ALG_OK);
  for (int k = 0; k < 4; ++k) {
    std::array<u8, 16> id;
    for (u32 i = 0; i < 16; ++i) id[i] = u8(0x10 * (k + 1) + i);
    board.device(k).UniqueIdSet(id);
    board.device(k).TraceSet(true);
  }
  board.device(1).UniqueIdCopySpoil(0);
  for (u32 c = 0; c < 3; ++c) board.device(2).UniqueIdCopySpoil(c);
  fw.SocketStateSet(SOCKET_DISABLE, SocketNumber(3));  // socket 1
  auto* otp = static_cast<StdNand_MT29FOTP*>(alg);
  otp->ReadUniqueID();

  const std::string log = LogText(fw);
  EXPECT_NE(log.find("Skt 4 - Copy 0 - Unique ID: 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1A, 1B, 1C, 1D, 1E, 1F"),
            std::string::npos) << log;
  EXPECT_NE(log.find("Skt 3 - Copy 1 - Unique ID: 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 2A, 2B, 2C, 2D, 2E, 2F"),
            std::string::npos) << log;
  EXPECT_NE(log.find("Skt 2 - Copy 3 - Unique ID: 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 3A, 3B, 3C, 3D, 3E, 3F"),
            std::string::npos) << log;
  EXPECT_EQ(Count(log, "Unique ID"), 3u) << "one line per active socket: " << log;
  const std::vector<NandCycle>& trace = board.device(0).Trace();
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[0], (NandCycle{NandCycle::COMMAND, 0xED}));
  EXPECT_EQ(trace[1], (NandCycle{NandCycle::ADDRESS, 0x00}));
  EXPECT_EQ(DataOutCycles(board.device(0)), 4u * 32) << "the read ends with copy 3, the last socket's first good one";

  // A socket none of whose copies checks posts nothing; all 16 copies are read for it.
  fw.ClearEventLog();
  for (int k = 0; k < 4; ++k) board.device(k).TraceClear();
  for (u32 c = 0; c < 16; ++c) board.device(2).UniqueIdCopySpoil(c);
  otp->ReadUniqueID();
  const std::string again = LogText(fw);
  EXPECT_EQ(Count(again, "Unique ID"), 2u) << again;
  EXPECT_EQ(again.find("Skt 2 -"), std::string::npos) << again;
  EXPECT_EQ(DataOutCycles(board.device(0)), 16u * 32);
}

// --- The generic forms: the part's tables on a StdNand without its command set.

class GenericOtpTest : public OtpTest {
 protected:
  void SetUp() override {
    OtpTest::SetUp();
    KSAlgorithm::AlgorithmDestruct(kalg);
    StdNand* plain = StdNand::CreateObj(&_parms, _pins, IntTarnSectorGroups, &alg_params, &nandotp_info,
                                        static_cast<NandDieInfo*>(nullptr), static_cast<DEVPARMS_64*>(nullptr),
                                        AlgorithmTypes::ALGO_TYPE_FLASHALG64, u64(0), u64(0), u64(0), u64(0), u64(0),
                                        false);
    ASSERT_NE(plain, nullptr);
    kalg = static_cast<FlashAlg*>(plain);
    kalg->ProgApiPtrSet(&fw);
    alg = plain;
    OtpImageSet();
    Init();
    ASSERT_EQ(PowerUp(), ALG_OK);
  }
  testing_support::ConsoleCapture console;
};

TEST_F(GenericOtpTest, ProgramVerifyReadAndBlankCheckInTheJobs) {
  ImagePageInfo info = OtpInfo();
  fw.SetDevOp(OP_PROGRAM);
  ASSERT_EQ(alg->Program(info), ALG_OK);
  ExpectOtpPagesHoldTheImage();
  EXPECT_FALSE(board.device(0).OtpAccess()) << "the job's closing reset leaves OTP access";
  EXPECT_TRUE(console.Contains("StdNand::ProgramOTP() sector #0\n"));
  EXPECT_TRUE(console.Contains("StdNand::ProgramOTP() sector #29\n"));

  fw.SetDevOp(OP_VERIFY);
  EXPECT_EQ(alg->Verify(info), ALG_OK);
  EXPECT_TRUE(fw.miscompares.empty()) << MisComparesText(fw);
  EXPECT_TRUE(console.Contains("StdNand_MT29FOTP::VerifyOTP() sector #29\n"));
  // A difference at element 5 of the first OTP page (page 2 of block 0) on socket index 1.
  const std::vector<u8> kept = board.device(1).OtpPageRead(0);
  std::vector<u8> changed = kept;
  changed[5] ^= 0x10;
  board.device(1).OtpPageWrite(0, changed);
  EXPECT_EQ(alg->Verify(info), ALG_OK);
  ExpectOneFailure(fw, AlgorithmTypes::VERIFY, 0x2, 7u);
  board.device(1).OtpPageWrite(0, kept);
  fw.miscompares.clear();

  fw.SetDevOp(OP_READ);
  std::vector<u8> cleared(m_image.size(), 0);
  fw.SetImage(cleared);
  info = OtpInfo();
  ASSERT_EQ(alg->Read(info), ALG_OK);
  EXPECT_TRUE(fw.Image() == m_image);
  EXPECT_TRUE(console.Contains("StdNand::ReadOTP() sector #29\n"));

  // The blank check covers the selected OTP pages only; the programmed page is not blank at its
  // first byte other than FFh.
  fw.SetImage(m_image);
  fw.SelectAll(1, false);
  EXPECT_EQ(BlankCheck(), ALG_OK) << "none selected";
  fw.SectorSelSet(1, OTP_FIRST_SECTOR + 29, true);
  fw.miscompare_answer = false;
  EXPECT_EQ(BlankCheck(), ALG_BLANK_FAIL);
  u32 first = 0;
  while (m_image[29 * PAGE_BYTES + first] == 0xFF) ++first;
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::BLANK_CHECK);
  EXPECT_EQ(fw.miscompares[0].mask, 0xF);
  EXPECT_EQ(fw.miscompares[0].address, 31u + first) << "page 31 of block 0";
  EXPECT_TRUE(console.Contains("StdNand::BlankCheckOTP()\n"));
  EXPECT_TRUE(console.Contains("StdNand::BlankCheck()  BlankCheck OTP pages finished\n"));
}

TEST_F(GenericOtpTest, AReadResetsThenSendsTheEntryCommandsAndTheAddressWithoutConfirm) {
  board.device(0).OtpPageWrite(3, std::vector<u8>(PAGE_BYTES, 0x3C));
  board.device(0).TraceSet(true);
  ImagePageInfo info = fw.PageInfo(OTP_FIRST_SECTOR + 3, 1, 0, PAGE_BYTES);
  ASSERT_EQ(alg->ReadOTP(info), ALG_OK);
  EXPECT_EQ(fw.Image()[0], 0x3C);
  EXPECT_EQ(fw.Image()[PAGE_BYTES - 1], 0x3C);
  // After the reset's page-0 read: 30h 65h, 00h and the five address cycles of page 5 of block 0,
  // then the data (the part's confirm flags ask no read confirm).
  const std::vector<NandCycle> expected = {
      {NandCycle::COMMAND, 0x30},  {NandCycle::COMMAND, 0x65}, {NandCycle::COMMAND, 0x00},
      {NandCycle::ADDRESS, 0x00},  {NandCycle::ADDRESS, 0x00}, {NandCycle::ADDRESS, 0x05},
      {NandCycle::ADDRESS, 0x00},  {NandCycle::ADDRESS, 0x00}, {NandCycle::DATA_OUT, 0x3C},
  };
  const std::vector<NandCycle>& trace = board.device(0).Trace();
  const auto at = std::search(trace.begin(), trace.end(), expected.begin(), expected.end());
  ASSERT_NE(at, trace.end());
  EXPECT_NE(std::find(trace.begin(), at, NandCycle{NandCycle::COMMAND, 0xFF}), at) << "a reset comes first";
}

// A socket that stays busy after the reset, with the firmware answering stop, ends each generic
// form with its code before any page is touched.
TEST_F(GenericOtpTest, AFailedResetEndsEachFormWithItsCode) {
  struct Case {
    const char* name;
    std::function<int(StdNand*, ImagePageInfo&)> run;
    int result;
  };
  const Case cases[] = {
      {"Read", [](StdNand* a, ImagePageInfo& i) { return a->ReadOTP(i); }, ALG_READ_FAIL},
      {"Verify", [](StdNand* a, ImagePageInfo& i) { return a->VerifyOTP(i); }, ALG_READ_FAIL},
      {"BlankCheck", [](StdNand* a, ImagePageInfo&) { return a->BlankCheckOTP(); }, ALG_READ_FAIL},
      {"Program", [](StdNand* a, ImagePageInfo& i) { return a->ProgramOTP(i); }, ALG_PROGRAM_FAIL},
  };
  fw.miscompare_answer = false;
  for (const Case& c : cases) {
    fw.miscompares.clear();
    board.device(2).BusyForeverSet(true);
    ImagePageInfo info = OtpInfo();
    EXPECT_EQ(c.run(alg, info), c.result) << c.name;
    ASSERT_EQ(fw.miscompares.size(), 1u) << c.name;
    EXPECT_EQ(fw.miscompares[0].mask, 0x4) << c.name;
    board.device(2).BusyForeverSet(false);
    ASSERT_EQ(alg->ResetDevice(), 0) << c.name;
  }
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(board.device(k).OtpProgrammed(0));
}

}  // namespace
