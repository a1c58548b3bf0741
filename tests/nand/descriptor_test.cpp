// The part descriptor's tables and the algorithm object AlgoCreate builds from them.
#include <gtest/gtest.h>

#include "MTI_MT29F4G08ABBDAH4_VFBGA63.h"
#include "NandFixture.h"

TEST_F(NandAlgTest, DevParmsHoldThePartsValues) {
  const DEVPARMS* d = kalg->GetDevParms();
  EXPECT_EQ(d->algo_number, 0x937u);
  EXPECT_EQ(d->manufacturer_id, 0x2C);
  EXPECT_EQ(d->device_id, 0xAC);
  EXPECT_EQ(d->host_info0, 1u);
  EXPECT_EQ(d->host_info8[0], 0x64);
  EXPECT_EQ(d->data_width, 8);
  EXPECT_EQ(d->dev_size, 0x2100F780u);
  EXPECT_EQ(d->num_sectors, 4126u);
  EXPECT_EQ(d->num_pins, 63);
  EXPECT_EQ(d->voltage_vcc, 180);
  EXPECT_EQ(d->voltage_vpp, 0);
  EXPECT_EQ(d->voltage_vih, 175);
  EXPECT_EQ(d->erase_timeout, 100000u);
  EXPECT_EQ(d->prog_timeout, 1000u);
  EXPECT_EQ(d->host_info2c, 0x01000003u);
  EXPECT_EQ(d->reserved1, 0x8000u);
  EXPECT_EQ(d->reserved2, 1u);
  EXPECT_EQ(d->reserved3, 0u);
  EXPECT_EQ(d->reserved4, 0xC0u);
  EXPECT_EQ(d->voltage_vih_prog, 0);
}

TEST_F(NandAlgTest, SectorGroupsCoverTheBlocksThenTheOtpPages) {
  const DEVSECTORGROUPS* g = static_cast<FlashAlg64*>(static_cast<FlashAlg*>(kalg))->GetDevSectorGroups();
  ASSERT_EQ(g, IntTarnSectorGroups);
  EXPECT_EQ(g[0].start, 0u);
  EXPECT_EQ(g[0].sector_size, 0x21000u);
  EXPECT_EQ(g[0].sector_count, 4096u);
  EXPECT_EQ(g[1].start, 0x21000000u);
  EXPECT_EQ(g[1].sector_size, 0x840u);
  EXPECT_EQ(g[1].sector_count, 30u);
  EXPECT_EQ(g[2].sector_size | g[2].sector_count, 0u);
  u64 total = 0;
  u32 sectors = 0;
  for (const DEVSECTORGROUPS* p = g; p->sector_count; ++p) {
    EXPECT_EQ(p->start, total) << "groups follow each other";
    total += u64(p->sector_size) * p->sector_count;
    sectors += p->sector_count;
  }
  EXPECT_EQ(total, kalg->GetDevParms()->dev_size);
  EXPECT_EQ(sectors, kalg->GetDevParms()->num_sectors);
}

TEST_F(NandAlgTest, PinTableListsTheSignalBallsAndNothingElse) {
  struct Row {
    u32 ball, signal, type;
  };
  const Row rows[] = {{0, 0xA8, 1},  {1, 0xA5, 1},  {3, 0x100A0, 1}, {4, 0xA6, 4},  {5, 15, 1},  {7, 0xA7, 4},
                      {8, 0xA4, 1},  {31, 32, 4},   {35, 1, 10},     {37, 33, 4},   {39, 1, 10}, {40, 37, 4},
                      {41, 39, 4},   {42, 3, 11},   {43, 34, 4},     {44, 35, 4},   {45, 36, 4}, {46, 38, 4},
                      {47, 3, 11}};
  const DEVPINS* pins = kalg->GetDevPins();
  u32 listed = 0;
  for (u32 ball = 0; ball < 63; ++ball) {
    u32 signal = 31, type = 0;
    for (const Row& r : rows)
      if (r.ball == ball) signal = r.signal, type = r.type, ++listed;
    EXPECT_EQ(pins[ball].signal, signal) << "ball " << ball;
    EXPECT_EQ(pins[ball].pin_type, type) << "ball " << ball;
  }
  EXPECT_EQ(listed, 19u);
}

TEST_F(NandAlgTest, OtpTablesNamePagesTwoToThirtyOneOfBlockZero) {
  EXPECT_EQ(nandotp_info.num_otp_sectors, 30u);
  EXPECT_EQ(nandotp_info.entry_cmd_cnt, 2u);
  EXPECT_EQ(nandotp_info.entry_cmds[0], 0x30);
  EXPECT_EQ(nandotp_info.entry_cmds[1], 0x65);
  EXPECT_EQ(nandotp_info.confirm_flags, 0x02u);
  EXPECT_EQ(nandotp_info.read_confirm_cmd, 0x30);
  EXPECT_EQ(nandotp_info.prog_confirm_cmd, 0x10);
  ASSERT_EQ(nandotp_info.otp_sectors_p, OTPSectors);
  u32 n = 0;
  for (const NAND_OTP_Sector* s = OTPSectors; s->sector || s->block || s->page || s->column; ++s, ++n) {
    EXPECT_EQ(s->sector, 4096 + n);
    EXPECT_EQ(s->block, 0u);
    EXPECT_EQ(s->page, 2 + n);
    EXPECT_EQ(s->column, 0u);
  }
  EXPECT_EQ(n, 30u);
  EXPECT_EQ(OTPSectors[29].sector, 4125u);
  EXPECT_EQ(OTPSectors[29].page, 31u);
}

TEST_F(NandAlgTest, AlgorithmParametersAndObject) {
  EXPECT_EQ(alg_params.dev_blocks, 4096u);
  EXPECT_EQ(alg_params.img_blocks, 4096u);
  EXPECT_EQ(alg_params.pages_per_blk, 64u);
  EXPECT_EQ(alg_params.blk_bad_max, 80u);
  EXPECT_EQ(alg_params.main_words, 2048u);
  EXPECT_EQ(alg_params.spare_words, 64u);
  EXPECT_EQ(alg_params.ale_style, 5u);
  EXPECT_EQ(alg_params.read_timeout, 10000u);
  EXPECT_EQ(alg_params.reset_timeout, 10000u);
  EXPECT_EQ(u32(alg_params.pin_we), 0xA6u);
  EXPECT_EQ(u32(alg_params.pin_oe), 0xA7u);
  EXPECT_EQ(u32(alg_params.pin_ale), 0xA5u);
  EXPECT_EQ(u32(alg_params.pin_cle), 0xA4u);
  EXPECT_EQ(u32(alg_params.pin_ce), 8u);
  EXPECT_EQ(u32(alg_params.pin_se), 0xA9u);
  EXPECT_EQ(alg_params.bb_scheme_sf_name, nullptr);
  // The firmware sees kind 5 although the object lives in scratch memory (type word bit 31).
  EXPECT_EQ(kalg->AlgoTypeGet(), 5u);
  EXPECT_EQ(kalg->KSAlgorithm::AlgoTypeGet(), 0x80000005u);
  EXPECT_EQ(kalg->APITypeGet(), PROG_API_FLASH);
  EXPECT_NE(dynamic_cast<StdNand_MT29FOTP*>(alg), nullptr);
}

// --- The mark position and mask the part's option words give, before any setting.

struct MarkCase {
  const char* name;
  u32 reserved1;
  u8 width;
  bool use8bit;
  u32 offset;
  u16 mask;
};

class MarkOffsetTest : public FrameTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkOffsetTest, FromOptionWords) {
  const MarkCase& c = GetParam();
  DEVPARMS parms = _parms;
  parms.reserved1 = c.reserved1;
  parms.data_width = c.width;
  StdNand* a = StdNand::CreateObj(&parms, _pins, IntTarnSectorGroups, &alg_params, &nandotp_info,
                                  static_cast<NandDieInfo*>(nullptr), static_cast<DEVPARMS_64*>(nullptr),
                                  AlgorithmTypes::ALGO_TYPE_FLASHALG64, u64(0), u64(0), u64(0), u64(0), u64(0),
                                  c.use8bit);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(StdNandState::MarkOffset(*a), c.offset);
  EXPECT_EQ(StdNandState::MarkCompareMask(*a), c.mask);
  KSAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(a));
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Parts, MarkOffsetTest,
                         ::testing::Values(MarkCase{"x8Given0", 0x8000, 8, false, 0, 0xFF00},
                                           MarkCase{"x8Default", 0, 8, false, 5, 0xFF00},
                                           MarkCase{"x8Given7", 0x8007, 8, false, 7, 0xFF00},
                                           MarkCase{"x16Given3", 0x8003, 16, false, 3, 0},
                                           MarkCase{"x16ByteMark", 0, 16, true, 2, 0},
                                           MarkCase{"x16Word", 0, 16, false, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Which pages of a block carry the factory mark: reserved4 bits 6, 13, 5, 4 in that order.
struct MarkPagesCase {
  const char* name;
  u32 reserved4;
  std::vector<int> pages;
};

class MarkPagesTest : public FrameTest, public ::testing::WithParamInterface<MarkPagesCase> {};

TEST_P(MarkPagesTest, FromOptionBits) {
  const MarkPagesCase& c = GetParam();
  DEVPARMS parms = _parms;
  parms.reserved4 = c.reserved4;
  StdNand* a = StdNand::CreateObj(&parms, _pins, IntTarnSectorGroups, &alg_params, &nandotp_info,
                                  static_cast<NandDieInfo*>(nullptr), static_cast<DEVPARMS_64*>(nullptr),
                                  AlgorithmTypes::ALGO_TYPE_FLASHALG64, u64(0), u64(0), u64(0), u64(0), u64(0),
                                  false);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->GetBBMarkPages(7), int(c.pages.size()));
  for (size_t i = 0; i < c.pages.size(); ++i) EXPECT_EQ(a->GetRealBBMarkPage(7, int(i)), c.pages[i]) << i;
  EXPECT_EQ(a->GetRealBBMarkPage(7, 5), 5);
  KSAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(a));
}

INSTANTIATE_TEST_SUITE_P(Parts, MarkPagesTest,
                         ::testing::Values(MarkPagesCase{"None", 0, {0, 1}}, MarkPagesCase{"ThisPart", 0xC0, {0}},
                                           MarkPagesCase{"FirstAndLastTwo", 0x70, {0, 62, 63}},
                                           MarkPagesCase{"SecondAndLast", 0x2010, {1, 63}},
                                           MarkPagesCase{"All", 0x2070, {0, 1, 62, 63}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameTest, ObsoleteConstructorOnlyForFixedPinAlgorithms) {
  StdNandParams old = {4096, 4096, 64, 80, 2048, 64, 5, 10000, 10000};
  DEVPARMS parms = _parms;  // 2359 has fixed pins
  StdNand* a = StdNand::CreateObj(&parms, _pins, static_cast<DEVSECTORS*>(nullptr), &old, false);
  ASSERT_NE(a, nullptr);
  KSAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(a));

  parms.algo_number = 2360;
  try {
    StdNand::CreateObj(&parms, _pins, static_cast<DEVSECTORS*>(nullptr), &old, false);
    FAIL() << "no error";
  } catch (const sim::FirmwareError& e) {
    EXPECT_EQ(e.code, 552u);
    EXPECT_EQ(e.message, "Obsolete ctor used; please use Parameterset with Pins");
  }
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u) << "the failed object's scratch block is given back";
}
