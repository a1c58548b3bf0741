#include <gtest/gtest.h>

#include "FlashAlg64.h"
#include "FrameFixture.h"

namespace {

DEVPARMS g_parms;
DEVPINS g_pins[1];
DEVSECTORGROUPS g_groups[1];

struct Probe {
  static int destroyed;
};
int Probe::destroyed = 0;

class TestAlg : public FlashAlg64 {
 public:
  explicit TestAlg(u32 type = AlgorithmTypes::ALGO_TYPE_FLASHALG64) : FlashAlg64(&g_parms, g_pins, g_groups) {
    m_AlgoType = type;
  }
  ~TestAlg() override { ++Probe::destroyed; }
  u32 StoredType() const { return m_AlgoType; }
  const u32* BaseAddrs() const { return m_BaseAddr; }
};

class AlgorithmBase : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    g_parms = DEVPARMS{};
    Probe::destroyed = 0;
  }
};

TEST_F(AlgorithmBase, SpecifyOverridesReplaceOnlyTheFieldsFound) {
  g_parms.manufacturer_id = 0x2C;
  g_parms.device_id = 0xAC;
  g_parms.reserved4 = 0x11;
  g_parms.voltage_vcc = 180;
  fw.SetValue("SFSPCFY: device_id", 0x1234DC);  // 16-bit field takes the low half
  fw.SetValue("SFSPCFY: reserved4", 0xDEADBEEF);
  fw.SetValue("SFSPCFY: voltage_vih_prog", 330);
  TestAlg alg;
  alg.ProgApiPtrSet(&fw);
  alg.Initialize();
  EXPECT_EQ(g_parms.manufacturer_id, 0x2C);
  EXPECT_EQ(g_parms.device_id, 0x34DC);
  EXPECT_EQ(g_parms.reserved4, 0xDEADBEEFu);
  EXPECT_EQ(g_parms.voltage_vih_prog, 330);
  EXPECT_EQ(g_parms.voltage_vcc, 180);
  const std::vector<std::string> log = {"FlashAlg:Initialize()", "FlashAlg:Initialize(), some SFSPCFY value found"};
  EXPECT_EQ(fw.EventLog(), log);
}

TEST_F(AlgorithmBase, NoOverrideFoundPostsOnlyTheHeading) {
  TestAlg alg;
  alg.ProgApiPtrSet(&fw);
  alg.Initialize();
  EXPECT_EQ(fw.EventLog(), std::vector<std::string>{"FlashAlg:Initialize()"});
}

TEST_F(AlgorithmBase, InitializeCachesTheFirmwareAddresses) {
  TestAlg alg;
  alg.Initialize();  // no pointer yet: nothing
  EXPECT_EQ(alg.BaseAddrs()[0], 0u);
  alg.ProgApiPtrSet(&fw);
  alg.Initialize();
  const u32* a = alg.BaseAddrs();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a[2 * i], fw.AltSktBaseAddrGet());
    EXPECT_EQ(a[2 * i + 1], fw.GangSktBaseAddrGet());
  }
  EXPECT_EQ(a[6], fw.GangCmpBaseAddrGet());
  EXPECT_EQ(a[7], fw.ExtBaseAddrGet());
  EXPECT_TRUE(console.Contains("KSAlgorithm Initialized"));
}

TEST_F(AlgorithmBase, DefaultJobsRaiseNotSupported) {
  TestAlg alg;
  alg.ProgApiPtrSet(&fw);
  ImagePageInfo info{};
  const struct {
    const char* name;
    std::function<int()> job;
  } rows[] = {
      {"PowerUp", [&] { return alg.PowerUp(); }},
      {"BlankCheck", [&] { return alg.BlankCheck(); }},
      {"Erase", [&] { return alg.Erase(); }},
      {"Program(info)", [&] { return alg.Program(info); }},
      {"Verify(info)", [&] { return alg.Verify(info); }},
      {"Read(info)", [&] { return alg.Read(info); }},
      {"ReadSecProt", [&] { return alg.ReadSecProt(); }},
      {"EraseBlock", [&] { return alg.EraseBlock(3); }},
  };
  for (const auto& r : rows) {
    try {
      r.job();
      FAIL() << r.name << " did not raise";
    } catch (const sim::FirmwareError& e) {
      EXPECT_EQ(e.code, EXC_NOT_SUPPORTED) << r.name;
      EXPECT_EQ(e.file, "FlashAlg64.h") << r.name;
      EXPECT_TRUE(e.message.empty()) << r.name;
    }
  }
}

TEST_F(AlgorithmBase, DefaultJobsReturnTheirCodesWhenTheErrorComesBack) {
  TestAlg alg;
  LM_Phapi::TeardownScope console_errors;  // the error path returns instead of ending the job
  ImagePageInfo info{};
  EXPECT_EQ(alg.Program(info), ALG_NOT_SUPPORTED);
  EXPECT_EQ(alg.Erase(), ALG_NOT_SUPPORTED);
  EXPECT_EQ(alg.IDCheck(), 0);
  EXPECT_EQ(alg.FlashAlg::Program(), ALG_NOT_SUPPORTED);
}

TEST_F(AlgorithmBase, SupportQueries) {
  TestAlg alg;
  EXPECT_TRUE(alg.IsSupported(AlgorithmTypes::SUPPORT_BASIC, nullptr));
  void* out = &alg;
  EXPECT_FALSE(alg.IsSupported(AlgorithmTypes::SUPPORT_FPGA_STREAM, &out));
  EXPECT_EQ(out, nullptr);
}

TEST_F(AlgorithmBase, PlainInterfaceKindIsNotRegistered) {
  sim::ModuleStateReset();
  KSAlgorithm plain(&g_parms, g_pins);
  plain.ProgApiPtrSet(&fw);
  EXPECT_EQ(LM_Phapi::m_flashapi_p, nullptr);
  TestAlg flash;
  flash.ProgApiPtrSet(&fw);
  EXPECT_EQ(LM_Phapi::m_flashapi_p, &fw);
}

TEST_F(AlgorithmBase, PowerUpAndDownSetTheSupplies) {
  g_parms.voltage_vcc = 180;
  g_parms.voltage_vpp = 0;
  g_parms.voltage_vih = 180;
  KSAlgorithm plain(&g_parms, g_pins);
  plain.ProgApiPtrSet(&fw);
  plain.PowerUp();
  plain.PowerDown();
  ASSERT_EQ(fw.supplies.size(), 6u);
  const char order[] = {'c', 'p', 'i', 'c', 'p', 'i'};
  const u16 levels[] = {180, 0, 180, 0, 0, 0};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(fw.supplies[i].supply, order[i]) << i;
    EXPECT_EQ(fw.supplies[i].level, levels[i]) << i;
    EXPECT_EQ(fw.supplies[i].flag, 1) << i;
  }
}

TEST_F(AlgorithmBase, TheFirmwareSeesTheTypeWithoutTheScratchBit) {
  TestAlg* alg = LM_Phapi::PlaceNew<TestAlg>();
  alg->ScratchMemorySet();
  KSAlgorithm* view = static_cast<FlashAlg*>(alg);
  EXPECT_EQ(view->AlgoTypeGet(), 5u);
  EXPECT_EQ(alg->StoredType(), 0x80000005u);
  KSAlgorithm::AlgorithmDestruct(view);
  EXPECT_EQ(Probe::destroyed, 1);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
  EXPECT_TRUE(console.Contains("KSAlg Destruct: manual delete from LM_Phapi buffer"));
}

class RaisingAlg : public TestAlg {
 public:
  ~RaisingAlg() override { ExcErrorMsg(EXC_ASSERT, 1, "RaisingAlg", "assert failed: teardown"); }
};

TEST_F(AlgorithmBase, AnErrorRaisedDuringDestructionDoesNotEndTheProcess) {
  RaisingAlg* alg = LM_Phapi::PlaceNew<RaisingAlg>();
  alg->ScratchMemorySet();
  EXPECT_NO_THROW(KSAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(alg)));
  EXPECT_EQ(Probe::destroyed, 1);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
  EXPECT_TRUE(console.Contains("Error at RaisingAlg line 1: assert failed: teardown"));
  // Outside the teardown the error path ends the job again.
  EXPECT_THROW(ExcErrorMsg(EXC_ASSERT, 2, "x", "y"), sim::FirmwareError);
}

TEST_F(AlgorithmBase, DestructionByType) {
  const struct {
    u32 type;
    bool destroyed;
  } rows[] = {{0, false}, {1, false}, {2, false}, {7, false}, {11, false},
              {3, true}, {4, true}, {5, true}, {6, true}, {8, true}, {9, true}, {10, true}};
  for (const auto& r : rows) {
    Probe::destroyed = 0;
    TestAlg* alg = new TestAlg(r.type);
    KSAlgorithm::AlgorithmDestruct(static_cast<FlashAlg*>(alg));
    EXPECT_EQ(Probe::destroyed, r.destroyed ? 1 : 0) << "type " << r.type;
    if (!r.destroyed) delete alg;
  }
  KSAlgorithm::AlgorithmDestruct(nullptr);
}

}  // namespace
