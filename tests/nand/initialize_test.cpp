// Initialize: the "SFSPCFY: " overrides, the operator's settings and the scheme.
#include <gtest/gtest.h>

#include "MTI_MT29F4G08ABBDAH4_VFBGA63.h"
#include "NandFixture.h"

TEST_F(NandAlgTest, ParameterOverridesReplaceTheirFieldsOnly) {
  // Overrides must be in place before Init, which copies them into the device parameters: 0x100DA
  // ends up as 0x00DA, while the 32-bit reserved2 below keeps its whole value.
  fw.SetValue("SFSPCFY: device_id", 0x100DA);  // a 16-bit field takes the low half
  fw.SetValue("SFSPCFY: reserved2", 0x01000001);
  fw.SetValue("SFSPCFY: voltage_vcc", 330);
  Init();
  const DEVPARMS* d = kalg->GetDevParms();
  EXPECT_EQ(d->device_id, 0xDA);
  EXPECT_EQ(d->reserved2, 0x01000001u);
  EXPECT_EQ(d->voltage_vcc, 330);
  // These two fields have no override and must keep the values of the part's own table.
  EXPECT_EQ(d->manufacturer_id, 0x2C);
  EXPECT_EQ(d->voltage_vih, 175);
  EXPECT_TRUE(LogHas(fw, "FlashAlg:Initialize(), some SFSPCFY value found"));

  // The new device ID is what the power-up checks.
  EXPECT_EQ(PowerUp(), ALG_OK);
  ASSERT_FALSE(fw.miscompares.empty());
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::DEV_OP_E(0));
  // All four devices differ from the overridden ID. Address 1 is the second ID byte, after the
  // manufacturer's at 0, and the value reported is the expected one, not the one read.
  EXPECT_EQ(fw.miscompares[0].mask, 0x0F);
  EXPECT_EQ(fw.miscompares[0].address, 1u);
  EXPECT_EQ(fw.miscompares[0].value, 0xDA);
}

TEST_F(NandAlgTest, NoOverrideNoMessage) {
  Init();
  EXPECT_TRUE(LogHas(fw, "FlashAlg:Initialize()"));
  EXPECT_FALSE(LogHas(fw, "some SFSPCFY value found"));
  // This test picks no scheme itself, so the log shows the one used without a choice.
  EXPECT_TRUE(LogHas(fw, "Bad blocking scheme = Skip Bad Blocks"));
}

// --- "BB: max allowed", "BB: mark position" and "BB: mark mask" on this x8 part.

struct MarkSettingCase {
  const char* name;
  // A null name means that nothing is set, which gives the row of defaults.
  const char* setting;
  u32 value;
  // The state expected after Init, whether the setting was taken or ignored.
  u32 max, offset;
  u16 mask;
};

class MarkSettingTest : public NandAlgTest, public ::testing::WithParamInterface<MarkSettingCase> {};

TEST_P(MarkSettingTest, TakenOnlyInRange) {
  const MarkSettingCase& c = GetParam();
  if (c.setting) fw.SetValue(c.setting, c.value);
  Init();
  // Init reports nothing for a value out of range that this test could catch, so the algorithm's
  // internal state is read instead.
  EXPECT_EQ(StdNandState::BadBlocksMax(*alg), c.max);
  EXPECT_EQ(StdNandState::MarkOffset(*alg), c.offset);
  EXPECT_EQ(StdNandState::MarkCompareMask(*alg), c.mask);
}

// Each row changes one setting at most, so the other columns must stay at 80, 0 and 0xFF00. The
// limits are exclusive: 4095 is taken and 4096 blocks is not, position 63 is taken and 64 is not.
INSTANTIATE_TEST_SUITE_P(
    Settings, MarkSettingTest,
    ::testing::Values(MarkSettingCase{"None", nullptr, 0, 80, 0, 0xFF00},
                      MarkSettingCase{"MaxTaken", "BB: max allowed", 4095, 4095, 0, 0xFF00},
                      MarkSettingCase{"MaxAtDeviceSizeIgnored", "BB: max allowed", 4096, 80, 0, 0xFF00},
                      MarkSettingCase{"PositionTaken", "BB: mark position", 63, 80, 63, 0xFF00},
                      MarkSettingCase{"PositionAtSpareSizeIgnored", "BB: mark position", 64, 80, 0, 0xFF00},
                      MarkSettingCase{"MaskIgnoredOnX8", "BB: mark mask", 0x00FF, 80, 0, 0xFF00}),
    [](const auto& info) { return std::string(info.param.name); });

// A 16-bit small-page part takes the mask, and both settings rewrite its mark-code list.
TEST_F(NandAlgTest, SixteenBitSmallPageMarkListFollowsTheSettings) {
  // Initialize rewrites this global list in place. It is copied first and put back at the end, or
  // later tests in the same process would start from the changed list.
  u16 saved[DEFAULT_BBMARK_ENTRIES];
  std::copy(default_BBmark_16bitsmallpage, default_BBmark_16bitsmallpage + DEFAULT_BBMARK_ENTRIES, saved);
  EXPECT_EQ(saved[0], 2);
  EXPECT_EQ(saved[6], 15);

  // Parameters are changed in local copies, which leaves the shared tables as they were for other
  // tests. The object gets pointers to these copies and is destroyed before they go out of scope.
  DEVPARMS parms = _parms;
  parms.data_width = 16;
  parms.reserved1 = 0;
  StdNandParamsPins params = alg_params;
  // 256 + 8 words of 16 bits are 512 + 16 bytes, a small page.
  params.main_words = 256;
  params.spare_words = 8;
  StdNand* a = StdNand::CreateObj(&parms, _pins, IntTarnSectorGroups, &params, &nandotp_info,
                                  static_cast<NandDieInfo*>(nullptr), static_cast<DEVPARMS_64*>(nullptr),
                                  AlgorithmTypes::ALGO_TYPE_FLASHALG64, u64(0), u64(0), u64(0), u64(0), u64(0),
                                  false);
  ASSERT_NE(a, nullptr);
  // The firmware interface has to be connected before Initialize, which takes both settings from
  // it.
  a->ProgApiPtrSet(&fw);
  fw.SetValue("BB: mark position", 5);
  fw.SetValue("BB: mark mask", 0xFF00);
  a->Initialize();
  EXPECT_EQ(StdNandState::MarkOffset(*a), 5u);
  EXPECT_EQ(StdNandState::MarkCompareMask(*a), 0xFF00);
  // Position 5 must be the only nonzero entry of the first 32, so the old entry 0 (2) and entry 6
  // (15) are gone. EXPECT, unlike ASSERT, lets a failure go on to the restoring copy below.
  for (u32 i = 0; i < 32; ++i) EXPECT_EQ(default_BBmark_16bitsmallpage[i], i == 5 ? 4 : 0) << "entry " << i;
  EXPECT_EQ(default_BBmark_16bitsmallpage[32], 15);
  KSAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(a));
  std::copy(saved, saved + DEFAULT_BBMARK_ENTRIES, default_BBmark_16bitsmallpage);
}

// --- Settings that stop the job.

struct BadSettingCase {
  const char* name;
  const char* setting;
  u32 value;
  u32 code;
  // Compared as a whole, not searched for as a part.
  const char* message;
};

class BadSettingTest : public NandAlgTest, public ::testing::WithParamInterface<BadSettingCase> {};

TEST_P(BadSettingTest, IsAConfigurationError) {
  const BadSettingCase& c = GetParam();
  fw.SetValue(c.setting, c.value);
  try {
    Init();
    // Reached only if Init accepts the setting; without it such a row would pass unnoticed.
    FAIL() << "no error";
  } catch (const sim::FirmwareError& e) {
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.message, c.message);
  }
}

// The 255 row sits one above the limit of 254. The Fill00 row is refused for the kind of job, not
// for its value. The space in "0x 2" belongs to the message.
INSTANTIATE_TEST_SUITE_P(
    Settings, BadSettingTest,
    ::testing::Values(
        BadSettingCase{"VerifyLevel75", "Verify Level", 75, 553, "Unexpected setting for Verify Level"},
        BadSettingCase{"VerifyAfterProgramming2", "Verify After Programming", 2, 553,
                       "Unexpected setting for Verify After Programming"},
        BadSettingCase{"Fill00OutsideProgramJob", "Fill00 to Initial BB", 1, 553,
                       "\"Fill00 to Initial BB\" can only be used in Program Job"},
        BadSettingCase{"ErrorBitsPerPage255", "Error bits allowed in one page", 255, 553,
                       "Error bits allowed per page exceeds maximum of 254"},
        BadSettingCase{"UnknownScheme", "Bad block handling type", 2, 553,
                       "Unsupported Bad block handling type ID=0x 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NandAlgTest, SecondInitializeKeepsSchemeAndBuffers) {
  Init();
  // The pointer and both counts are taken after the first Init, so the second one is compared with
  // a complete set-up.
  BadBlockMgr* scheme = StdNandState::Scheme(*alg);
  const size_t blocks = fw.LiveAllocations();
  const u32 scratch = sim::ScratchBlocksInUse();
  EXPECT_EQ(scratch, 3u) << "algorithm, driver, scheme";
  // The setting now asks for scheme 0, yet the scheme object made by the first Init must stay in
  // use.
  fw.SetValue("Bad block handling type", 0);
  Init();
  EXPECT_EQ(StdNandState::Scheme(*alg), scheme);
  EXPECT_EQ(fw.LiveAllocations(), blocks) << "nothing allocated again";
  EXPECT_EQ(sim::ScratchBlocksInUse(), scratch);
}

TEST_F(NandAlgTest, ExtraIdsAndTheirCountLimit) {
  // The count is 2 but only the first ID is given, so the second falls back to 0xFFFF, as the log
  // line below shows.
  fw.SetValue("extra ID: check extra IDs", 2);
  fw.SetValue("extra ID: 1th ID value", 0x90);
  Init();
  EXPECT_TRUE(LogHas(fw, "check #2 extra IDs: _0x90_0xFFFF"));

  // The ID job checks them: the devices answer 90h, then 15h where 0xFFFF was expected.
  EXPECT_EQ(PowerUp(), ALG_OK);
  // Dropping what the power-up may have reported leaves only the entries of the ID check to count.
  fw.miscompares.clear();
  EXPECT_EQ(alg->IDCheck(), 1);
  // One entry only: the first ID, 90h, agrees on all sockets, and the second differs on all four,
  // which share one report with mask 0x0F.
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].address, 0xED01u);
  EXPECT_EQ(fw.miscompares[0].mask, 0x0F);
  EXPECT_EQ(fw.miscompares[0].value, 0xFFFF);
}

TEST_F(NandAlgTest, ExtraIdCountAboveTenIsIgnored) {
  fw.SetValue("extra ID: check extra IDs", 11);
  Init();
  // A count of 11 is dropped as a whole, not cut to ten: the searched text is part of the line
  // logged when extra IDs are taken.
  EXPECT_FALSE(LogHas(fw, "extra IDs"));
}
