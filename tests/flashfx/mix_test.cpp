// Scheme 236, the device shared by a Monahans front (108) and a 4.1 flash-driver middle (210): the
// sub-schemes it builds and their sizes, what reaches which of them, translation with the shift by
// M, the tagged header pages, its refusals, the on-chip ECC answer, and the scratch memory it and
// its sub-schemes take and give back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BBMgr_Monahans_FX41_MIX.h"
#include "FlashFxFixture.h"
#include "HammingEcc.h"
#include "KSAlgorithm.h"
#include "lm_alg.h"

namespace {

const char* const MONAHANS_BLOCKS = "MONFX41_MIX: Monahans blocks";
const char* const RESERVED = "MON: Number of Reserved blocks";
const char* const NEXT = "MON: Next Block of Reserved Area";
const std::vector<u8> TAG = {0xFF, 0xFF, 0x8A, 0x0C, 0x13, 0x0F, 0xBB, 0xBB};

class Mix236 : public FlashFxTest {
 protected:
  BBMgr_Monahans_FX41_MIX* Mix() const { return static_cast<BBMgr_Monahans_FX41_MIX*>(scheme); }
  BadBlockMgr* Monahans() const { return Mix()->m_MonahansBBM_p; }
  BadBlockMgr* Fx41() const { return Mix()->m_FX41BBM_p; }

  // M = 6 and X = `x` unless set otherwise.
  void Start236(u32 x = 5) {
    fw.SetValue(RESERVED, x);
    Start(236);
  }
  // A sub-scheme's list of socket s.
  static std::vector<u32> Listed(const BadBlockMgr* sub, u32 s) {
    std::vector<u32> v;
    for (u32 i = 0; i < sub->m_BadBlkCnt[s]; ++i) v.push_back(sub->m_BadBlkTable_p[s][i].block);
    return v;
  }
  static std::vector<u8> Spare(const std::vector<u8>& page) { return Bytes(page, MAIN, SPARE); }
};

// The composite's sizes and the sub-devices it gives its sub-schemes: 210 sees D - X - M blocks
// numbered from 0, and its header pair lands at F + M - 2 in the job's numbering.
TEST_F(Mix236, SubDevicesAndBlocksToProgram) {
  struct Row {
    u32 m, x, img;
    u32 fx_dev, fx_img, count, header;
  } rows[] = {
      {6, 5, 4096, 4085, 4085, 3998, 3996},
      {16, 16, 4096, 4064, 4064, 3987, 3985},
      {6, 5, 4000, 4085, 3989, 3902, 3900},
  };
  for (const Row& row : rows) {
    params.img_blocks = row.img;
    fw.SetValue(MONAHANS_BLOCKS, row.m);
    Start236(row.x);
    EXPECT_EQ(Monahans()->m_dev_blocks, 4096u);
    EXPECT_EQ(Monahans()->m_img_blocks, row.img);
    EXPECT_EQ(Fx41()->m_dev_blocks, row.fx_dev) << row.m << "/" << row.x;
    EXPECT_EQ(Fx41()->m_img_blocks, row.fx_img) << row.m << "/" << row.x;
    EXPECT_EQ(Fx41()->m_blk_bad_max, 95u) << "210 sizes its lists by its reserve";
    EXPECT_EQ(scheme->NumBlocksProgGet(), row.count) << row.m << "/" << row.x;
    EXPECT_EQ(scheme->NumBlocksReadGet(), row.count) << "verify covers the header blocks";
    ASSERT_GE(fw.sel_set_calls.size(), 2u);
    const sim::SectorSelSetCall& a = fw.sel_set_calls[fw.sel_set_calls.size() - 2];
    const sim::SectorSelSetCall& b = fw.sel_set_calls.back();
    EXPECT_TRUE(a.list == 1 && a.sector == row.header && a.selected) << row.m << "/" << row.x;
    EXPECT_TRUE(b.list == 1 && b.sector == row.header + 1 && b.selected) << row.m << "/" << row.x;
    Destroy();
    fw.sel_set_calls.clear();
  }
}

// Initialisation: the settings posted, both sub-schemes built by the registry (and named as the
// factory names them), each making its own selections, the composite selecting the header blocks
// last; one update each.
TEST_F(Mix236, InitializeBuildsBothSubSchemesThroughTheRegistry) {
  Start236();
  EXPECT_EQ(LogLines("Bad blocking scheme = "),
            (std::vector<std::string>{"Bad blocking scheme = Monahans_FX41_MIX", "Bad blocking scheme = Monahans BBM",
                                      "Bad blocking scheme = Datalight FlashFX Pro 4.1"}));
  EXPECT_EQ(LogLines("Monahans Managed Area"),
            std::vector<std::string>{"Monahans Managed Area takes #6 blocks(in the front of the chip) and reserved #5 "
                                     "blocks for BB(at the end of the chip)\n"});
  std::vector<std::string> sel;
  for (const sim::SectorSelSetCall& c : fw.sel_set_calls)
    sel.push_back(std::to_string(c.list) + ":" + std::to_string(c.sector) + (c.selected ? "+" : "-"));
  EXPECT_EQ(sel, (std::vector<std::string>{"1:4091-", "1:4092-", "1:4093-", "1:4094-", "1:4095-", "1:3990+", "1:3991+",
                                           "1:3996+", "1:3997+"}));
  EXPECT_EQ(fw.sel_update_calls, 3u);
  EXPECT_EQ(LM_Phapi::m_BBMgr_p, scheme) << "the module's scheme is the composite";
  EXPECT_EQ(sim::ScratchBlocksInUse(), 3u);

  // A second Initialize keeps the sub-schemes.
  BadBlockMgr* const monahans = Monahans();
  BadBlockMgr* const fx41 = Fx41();
  scheme->Initialize();
  EXPECT_EQ(Monahans(), monahans);
  EXPECT_EQ(Fx41(), fx41);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 3u);
}

// Every bad block reaches 108; one of the FlashFX area (M .. D - X - 1) reaches 210 as well, in its
// numbering; a front or top-X one does not. 108 lists them all in its table with replacements from
// the top; only the front uses them.
TEST_F(Mix236, BadBlocksReachTheSubSchemesOfTheirArea) {
  Start236();
  BadLists bad;
  bad[0] = {5, 20};  // the last front block, a FlashFX data block
  bad[1] = {4091};   // the first top-X block
  bad[2] = {4090};   // the last FlashFX block: the top of 210's reserve
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_TRUE(fw.miscompares.empty());
  const std::vector<std::vector<u32>> monahans = {{5, 20}, {4091}, {4090}, {}};
  const std::vector<std::vector<u32>> fx41 = {{14}, {}, {4084}, {}};
  for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) {
    EXPECT_EQ(Listed(Monahans(), s), monahans[s]) << "socket " << s;
    EXPECT_EQ(Listed(Fx41(), s), fx41[s]) << "socket " << s;
  }

  EXPECT_EQ(Translate(5), (Phys{4095, 5, 5, 5})) << "108's replacement";
  EXPECT_EQ(Translate(6), (Phys{6, 6, 6, 6})) << "210's block 0";
  EXPECT_EQ(Translate(20), (Phys{4088, 20, 20, 20})) << "210's replacement, shifted by M";
  EXPECT_EQ(Translate(3996), (Phys{4089, 4089, 4088, 4089})) << "header copy 0";
  EXPECT_EQ(Translate(3997), (Phys{4090, 4090, 4089, 4090})) << "header copy 1";

  // The relocation tables (N = X = 5: FF up to byte 23, then the image's bytes).
  const struct {
    u32 s;
    std::vector<u8> head;
  } tables[] = {
      {0, {0x4E, 0x52, 0x02, 0x00, 0x05, 0x00, 0xFF, 0x0F, 0x14, 0x00, 0xFE, 0x0F}},
      {1, {0x4E, 0x52, 0x01, 0x00, 0xFB, 0x0F, 0xFF, 0xFF}},
      {2, {0x4E, 0x52, 0x01, 0x00, 0xFA, 0x0F, 0xFF, 0x0F}},
      {3, {0x4E, 0x52, 0x00, 0x00}},
  };
  for (const auto& t : tables) {
    const std::vector<u8> page = PageOf(0, 63, t.s, 0xA5);
    const u32 n = u32(t.head.size());
    EXPECT_EQ(Bytes(page, 0, n), t.head) << "socket " << t.s;
    EXPECT_TRUE(AllAre(page, n, 24 - n, 0xFF)) << "socket " << t.s;
    EXPECT_TRUE(AllAre(page, 24, PAGE - 24, 0xA5)) << "socket " << t.s;
  }
}

// Page 0 of both header blocks: 210's BMP page of that socket with the tag at spare bytes 0..7 (over
// 210's status byte); the other pages of those blocks and the blocks below carry the image.
TEST_F(Mix236, HeaderPagesCarryTheTag) {
  Start236();
  BadLists bad;
  bad[0] = {20};
  ASSERT_EQ(PowerUp(bad), 0);
  const Got got = PageGet(3996, 0);
  ASSERT_EQ(got.mode, BadBlockMgr::DATA_MODE_SCHEME);
  const std::vector<u8> page = PageOf(3996, 0, 0);
  const std::vector<u8> head = {0xDB, 0xC0, 0x95, 0x77, 0x7A, 0x5C, 0xF7, 0x2C, 0x96, 0x0F, 0x00, 0x80,
                                0x11, 0x80, 0x00, 0x00, 0x96, 0x0F, 0x00, 0x80, 0x11, 0x80, 0x00, 0x08,
                                0xFF, 0xFF, 0x5F, 0x80, 0x5F, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F,
                                0xFF, 0xFF, 0xFF, 0x7F, 0x0E, 0x00, 0x00, 0x80};
  EXPECT_EQ(Bytes(page, 0, u32(head.size())), head) << "3,990 user blocks, reserve 95, 14 -> 4082";
  u8 code[3];
  EccGen_S(page.data(), code);
  std::vector<u8> spare(SPARE, 0xFF);
  std::copy(TAG.begin(), TAG.end(), spare.begin());
  for (u32 at : {8u, 12u}) {
    spare[at] = code[1];
    spare[at + 1] = code[0];
    spare[at + 2] = u8(code[2] | 3);
  }
  EXPECT_EQ(Spare(page), spare);
  for (u32 s = 1; s < MAX_SOCKET_NUM; ++s) EXPECT_EQ(Bytes(PageOf(3996, 0, s), MAIN, 8), TAG) << "socket " << s;
  const std::vector<u8> copy1 = PageOf(3997, 0, 2);
  EXPECT_EQ(Bytes(copy1, 14, 2), (std::vector<u8>{0xFF, 0xFF}));
  EXPECT_EQ(Bytes(copy1, MAIN, 8), TAG);
  EXPECT_EQ(Spare(PageOf(3996, 0, 0)), spare) << "handed out again";

  for (const auto& bp : {std::make_pair(3996u, 1u), std::make_pair(3997u, 63u), std::make_pair(3995u, 0u)}) {
    const Got image = PageGet(bp.first, bp.second, 0x3C);
    EXPECT_EQ(image.mode, BadBlockMgr::DATA_MODE_IMAGE) << bp.first << ":" << bp.second;
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s) EXPECT_EQ(image.data[s], window.data()) << bp.first << ":" << bp.second;
  }
}

TEST_F(Mix236, TagIsTheSameOnASixteenBitBus) {
  SixteenBit();
  Start236();
  ASSERT_EQ(PowerUp({}), 0);
  const std::vector<u8> page = PageOf(3996, 0, 1);
  EXPECT_EQ(Bytes(page, MAIN, 8), TAG);
  EXPECT_EQ(Bytes(page, 0, 2), (std::vector<u8>{0xC0, 0xDB})) << "210's page in its x16 order";
}

// A socket that 210 cannot place gets NO_BLOCK for its header and replaced blocks and no header
// page: the shift by M must not turn NO_BLOCK into front block M - 1. X = 60 lets 108 accept the
// 48 bad blocks: every other block of the top 94 of 210's reserve and one data block.
TEST_F(Mix236, SocketThatTheFlashFxSchemeFailsStaysOffTheDevice) {
  Start236(60);
  const u32 header = scheme->NumBlocksProgGet() - 2;
  ASSERT_EQ(header, 3942u);
  BadLists bad;
  bad[3] = Run(3943, 47, 2);
  bad[3].insert(bad[3].begin(), 100);
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(LogLines("No two adjacent"),
            std::vector<std::string>{"No two adjacent good blocks for the BMP header in the reserved area on DUT4 \n"});
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].op, AlgorithmTypes::READ);
  EXPECT_EQ(fw.miscompares[0].mask, 1u << 3);
  EXPECT_EQ(fw.miscompares[0].value, 1u);

  const u32 no = BadBlockMgr::NO_BLOCK;
  EXPECT_EQ(Translate(100), (Phys{100, 100, 100, no}));
  EXPECT_EQ(Translate(header), (Phys{4034, 4034, 4034, no}));
  EXPECT_EQ(Translate(header + 1), (Phys{4035, 4035, 4035, no}));
  EXPECT_EQ(Translate(5), (Phys{5, 5, 5, 5})) << "the front as 108 has it";
  const Got got = PageGet(header, 0);
  EXPECT_EQ(got.data[3], nullptr);
  for (u32 s = 0; s < 3; ++s) EXPECT_EQ(Bytes(PageOf(header, 0, s), MAIN, 8), TAG) << "socket " << s;
}

// Refusals of Initialize. M + X at or beyond D or I would wrap the sizes given to 210: refused
// before either sub-scheme exists. R inside the FlashFX area would put 108's replacements (and the
// blocks 108 keeps out of programming) among the FlashFX blocks. The sub-schemes' own refusals
// pass through.
TEST_F(Mix236, InitializeRefusals) {
  struct Row {
    const char* what;
    std::vector<std::pair<const char*, u32>> settings;  // RESERVED absent unless named
    u32 img_blocks;
    u32 main_words;
    const char* message;
    const char* file;
    u32 scratch_blocks;  // live after the refusal
  } rows[] = {
      {"small page", {{RESERVED, 5}}, 4096, 512, "Only 2048 page devices supportted by this BBM now",
       "BBMgr_Monahans_FX41_MIX.cpp", 1},
      {"M + X = D", {{MONAHANS_BLOCKS, 4091}, {RESERVED, 5}}, 4096, 2048,
       "Monahans blocks and reserved blocks leave no FlashFX area in the device and the image",
       "BBMgr_Monahans_FX41_MIX.cpp", 1},
      {"M + X wraps 32 bits", {{MONAHANS_BLOCKS, 0xFFFFFFFF}, {RESERVED, 2}}, 4096, 2048,
       "Monahans blocks and reserved blocks leave no FlashFX area in the device and the image",
       "BBMgr_Monahans_FX41_MIX.cpp", 1},
      {"M + X = I", {{RESERVED, 94}}, 100, 2048,
       "Monahans blocks and reserved blocks leave no FlashFX area in the device and the image",
       "BBMgr_Monahans_FX41_MIX.cpp", 1},
      {"R in the FlashFX area", {{RESERVED, 5}, {NEXT, 4000}}, 4096, 2048,
       "MON: Next Block of Reserved Area puts the Monahans replacements into the FlashFX area",
       "BBMgr_Monahans_FX41_MIX.cpp", 1},
      {"X absent: 108 requires it", {}, 4096, 2048, "Missed Special Feature 'MON: Number of Reserved blocks'",
       "MonahansNr.cpp", 3},
      {"image too small for 210's reserve", {{RESERVED, 5}}, 100, 2048, "Image blks do not cover the RBA area.",
       "FlashFxBmp.cpp", 3},
  };
  for (const Row& row : rows) {
    params.img_blocks = row.img_blocks;
    params.main_words = row.main_words;
    params.spare_words = row.main_words / 32;
    for (const auto& s : row.settings) fw.SetValue(s.first, s.second);
    Build(236);
    const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
    EXPECT_EQ(e.code, EXC_CONFIG) << row.what;
    EXPECT_EQ(e.message, row.message) << row.what;
    EXPECT_EQ(e.file, row.file) << row.what;
    EXPECT_EQ(sim::ScratchBlocksInUse(), row.scratch_blocks) << row.what;
    Destroy();
    for (const auto& s : row.settings) fw.ClearSetting(s.first);
  }
  // R at the device's end, or inside the front, is 108's own business.
  params = PartParams();
  for (u32 next : {4096u, 6u}) {
    fw.SetValue(NEXT, next);
    Start236();
    Destroy();
  }
}

TEST_F(Mix236, SubSchemeConstructByRegistryId) {
  Start236();
  fw.ClearEventLog();
  BadBlockMgr::BB_SCHEME_PARAMS p = PartParams();
  const sim::FirmwareError e = ErrorOf([&] { Mix()->Construct(&p, 0x55); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "Unsupported  ID=0x55");
  BadBlockMgr* other = Mix()->Construct(&p, 108);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(fw.EventLog(), std::vector<std::string>{"Bad blocking scheme = Monahans BBM"});
  other->DeleteObj();
}

TEST_F(Mix236, JobsOutsideTheAreasAreRefused) {
  Start236();
  ASSERT_EQ(PowerUp({}), 0);
  const sim::FirmwareError e = ErrorOf([&] { Translate(4091); });
  EXPECT_EQ(e.code, EXC_CONFIG);
  EXPECT_EQ(e.message, "BlockNumTranslate() blk over range!");
  EXPECT_EQ(ErrorOf([&] { PageGet(3998, 0); }).code, EXC_RANGE);
  EXPECT_EQ(ErrorOf([&] { PageGet(0, 64); }).code, EXC_RANGE);
}

TEST_F(Mix236, OnChipEccOutsideTheFront) {
  for (u32 m : {6u, 10u}) {
    fw.SetValue(MONAHANS_BLOCKS, m);
    Start236();
    for (int b : {0, int(m) - 1}) EXPECT_EQ(scheme->QueryExpOnChipECCState(b), 0) << m << " " << b;
    for (int b : {int(m), 4095, -1}) EXPECT_EQ(scheme->QueryExpOnChipECCState(b), 15) << m << " " << b;
    Destroy();
  }
}

// The composite releases 210 (built last) before 108, as the LIFO scratch memory needs; with the
// other order the release of 108 is refused and blocks stay taken (the fixture checks them).
TEST_F(Mix236, DestructionReleasesTheFlashFxSchemeFirst) {
  EXPECT_LT(sizeof(BBMgr_Monahans_FX41_MIX), 1024u);
  Start236();
  BadLists bad;
  bad[1] = {20, 4095};
  ASSERT_EQ(PowerUp(bad), 0);
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(),
            "BBMgr_Monahans_FX41_MIX: dtor\nBBMgrDatalight_v41 Destruct()\nBBMgrDatalight_v3: dtor\nBadBlockMgr: dtor\n"
            "BBMgr_Monahans: dtor\nBadBlockMgr: dtor\nBadBlockMgr: dtor\n");
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
}

// With the algorithm and the controller object: five live scratch blocks, all given back.
TEST_F(Mix236, FitsTheScratchMemoryBesideTheAlgorithm) {
  fw.SetValue("Bad block handling type", 236);
  fw.SetValue(RESERVED, 5);
  KSAlgorithm* alg = AlgoCreate();
  ASSERT_NE(alg, nullptr);
  alg->ProgApiPtrSet(&fw);
  alg->Initialize();
  EXPECT_EQ(sim::ScratchBlocksInUse(), 5u);
  KSAlgorithm::AlgorithmDestruct(alg);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
}

}  // namespace
