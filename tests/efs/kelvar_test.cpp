// Scheme 118, "Kelvar Bad Block Management": the three drives' walks and lists, the system block
// byte for byte against its layout, its eight-page image against the code's symbol-serial form,
// the required sizes and their limits, and the base check's result handed on.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "BBMgr_KelvarQ4_Skip.h"
#include "EfsReference.h"
#include "SchemeFixture.h"

// The system blocks the scheme built, per socket (null before they are built).
struct KelvarState {
  static const u8* SysBlock(const BBMgr_KelvarQ4_Skip& k, u32 s) {
    return k.m_sys_block_p.Get() ? &k.m_sys_block_p[s * BBMgr_KelvarQ4_Skip::SYS_BLOCK_BYTES] : nullptr;
  }
  static const u8* SysImage(const BBMgr_KelvarQ4_Skip& k, u32 s) {
    return k.m_sys_image_p.Get() ? &k.m_sys_image_p[s * BBMgr_KelvarQ4_Skip::SYS_IMAGE_BYTES] : nullptr;
  }
};

namespace {

using Kelvar = BBMgr_KelvarQ4_Skip;

const char* const BOOT = "Kelvar_Skip: Boot and DMSS Size (in blocks)";
const char* const DATA1 = "Kelvar_Skip: Data 1 Size (in blocks)";
const char* const DATA2 = "Kelvar_Skip: Data 2 Size (in blocks)";

void Le32(std::vector<u8>& b, u32 at, u32 v) {
  for (u32 i = 0; i < 4; ++i) b[at + i] = u8(v >> (8 * i));
}

// The system block of the layout, with the drives' lists of bad blocks.
std::vector<u8> SysBlockOf(const std::array<std::vector<u32>, 3>& lists) {
  std::vector<u8> b(0x4000, 0xFF);
  const char* version = "OKNFS_SYS_FAT_100S";
  for (u32 at : {0x0000u, 0x3E00u}) std::memcpy(&b[at], version, std::strlen(version) + 1);
  Le32(b, 0x200, 3);
  Le32(b, 0x204, 13);
  Le32(b, 0x208, 11);
  const u32 params[3][3] = {{0x10001, 0x10, 0x17F0}, {0x10001, 0x1800, 0x2800}, {0x10001, 0x4000, 0x4000}};
  const u32 at[3] = {0x210, 0x2B4, 0x358};
  for (u32 d = 0; d < 3; ++d) {
    for (u32 i = 0; i < 3; ++i) Le32(b, at[d] + 4 * i, params[d][i]);
    std::memcpy(&b[0xA00 + 0x800 * d], "OKNFS1S0", 8);
    Le32(b, 0xA08 + 0x800 * d, u32(lists[d].size()));
    for (u32 i = 0; i < lists[d].size(); ++i) Le32(b, 0xA0C + 0x800 * d + 4 * i, lists[d][i] * 16);
    std::memcpy(&b[0x11F8 + 0x800 * d], "OKNFS1S0", 8);
  }
  return b;
}

// Its eight pages: four work sectors of 512 bytes and 8 spare bytes FFh (pages 0 and 1: chunk
// bytes 2000..2003 in sector 0's spare, FFh in their place), each written group-reversed with its
// code.
std::vector<u8> SysImageOf(const std::vector<u8>& sys) {
  std::vector<u8> image;
  for (u32 p = 0; p < 8; ++p) {
    std::vector<u8> chunk(sys.begin() + 2048 * p, sys.begin() + 2048 * (p + 1));
    std::array<std::vector<u8>, 4> work;
    for (u32 k = 0; k < 4; ++k) {
      work[k].assign(chunk.begin() + 512 * k, chunk.begin() + 512 * (k + 1));
      work[k].resize(520, 0xFF);
    }
    if (p < 2) {
      for (u32 i = 0; i < 4; ++i) {
        work[0][512 + i] = chunk[2000 + i];
        work[3][2000 - 1536 + i] = 0xFF;
      }
    }
    for (u32 k = 0; k < 4; ++k) {
      std::vector<u8> sector(528);
      for (u32 i = 0; i < 520; ++i) sector[i] = work[k][i - i % 4 + 3 - i % 4];
      const std::array<u8, 8> code = efsref::SysBlockRs(sector.data());
      std::copy(code.begin(), code.end(), sector.begin() + 520);
      image.insert(image.end(), sector.begin(), sector.end());
    }
  }
  return image;
}

class KelvarTest : public SchemeTest {
 protected:
  void SetUp() override {
    SchemeTest::SetUp();
    Sizes(100, 50, 60);
  }
  void Sizes(u32 boot, u32 data1, u32 data2) {
    fw.SetValue(BOOT, boot);
    fw.SetValue(DATA1, data1);
    fw.SetValue(DATA2, data2);
  }
  Kelvar* K() { return dynamic_cast<Kelvar*>(scheme); }
  std::vector<u8> SysBlock(u32 s) { return std::vector<u8>(KelvarState::SysBlock(*K(), s), KelvarState::SysBlock(*K(), s) + Kelvar::SYS_BLOCK_BYTES); }
  std::vector<u8> SysImage(u32 s) { return std::vector<u8>(KelvarState::SysImage(*K(), s), KelvarState::SysImage(*K(), s) + Kelvar::SYS_IMAGE_BYTES); }
};

// The program list keeps block 0 and the drives' image blocks; one update.
TEST_F(KelvarTest, SelectionKeepsBlock0AndTheDrivesImageBlocks) {
  Build(118);
  // The system blocks, their images and the maps live in host memory.
  EXPECT_LT(sizeof(Kelvar), sizeof(BadBlockMgr) + 256);
  fw.sel_set_calls.clear();
  fw.sel_update_calls = 0;
  scheme->Initialize();
  std::vector<u32> off;
  for (const sim::SectorSelSetCall& c : fw.sel_set_calls) {
    EXPECT_EQ(c.list, 1u);
    if (!c.selected) off.push_back(c.sector);
  }
  std::vector<u32> want;
  for (u32 b = 100; b < 384; ++b) want.push_back(b);
  for (u32 b = 434; b < 1024; ++b) want.push_back(b);
  for (u32 b = 1084; b < 2047; ++b) want.push_back(b);
  EXPECT_EQ(off, want);
  ASSERT_FALSE(fw.sel_set_calls.empty());
  EXPECT_TRUE(fw.sel_set_calls.back().selected);
  EXPECT_EQ(fw.sel_set_calls.back().sector, 0u);
  EXPECT_EQ(fw.sel_update_calls, 1u);
  EXPECT_EQ(scheme->NumBlocksProgGet(), 4016u);
  console.Clear();
  Destroy();
  EXPECT_EQ(console.Text(), "BBMgr_KelvarQ4_Skip: dtor\nBadBlockMgr: dtor\n");
}

// Each drive's walk passes its bad blocks and lists them (bad block x 16); a bad block no walk
// passes is in no list. The system blocks and their images byte for byte.
TEST_F(KelvarTest, DrivesListTheBadBlocksTheirWalksPass) {
  Start(118);
  BadLists bad;
  bad[0] = {5};
  bad[1] = {384};
  bad[2] = {1030, 3000};
  bad[3] = {200, 390};
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(Translate(5)[0], 6u);
  EXPECT_EQ(Translate(99)[0], 100u);
  EXPECT_EQ(Translate(384)[1], 385u);
  EXPECT_EQ(Translate(1030)[2], 1031u);
  EXPECT_EQ(Translate(4015)[2], 4017u);
  EXPECT_EQ(Translate(389)[3], 389u);
  EXPECT_EQ(Translate(390)[3], 391u);
  const std::vector<u8> sys0 = SysBlock(0);
  EXPECT_EQ(std::vector<u8>(sys0.begin() + 0xA08, sys0.begin() + 0xA10),
            (std::vector<u8>{0x01, 0x00, 0x00, 0x00, 0x50, 0x00, 0x00, 0x00}));
  EXPECT_EQ(sys0, SysBlockOf({{{5}, {}, {}}}));
  const std::vector<u8> sys1 = SysBlock(1);
  EXPECT_EQ(std::vector<u8>(sys1.begin() + 0x1208, sys1.begin() + 0x1210),
            (std::vector<u8>{0x01, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00}));
  EXPECT_EQ(sys1, SysBlockOf({{{}, {384}, {}}}));
  EXPECT_EQ(SysBlock(2), SysBlockOf({{{}, {}, {1030, 3000}}}));
  EXPECT_EQ(SysBlock(3), SysBlockOf({{{}, {390}, {}}}));
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(SysImage(s), SysImageOf(SysBlock(s))) << "socket " << s;
  // An erased chunk: every sector's parity is the all-FFh work sector's.
  const std::vector<u8> image = SysImage(0);
  for (u32 k = 0; k < 4; ++k)
    EXPECT_EQ(std::vector<u8>(image.begin() + 6 * 2112 + 528 * k + 520, image.begin() + 6 * 2112 + 528 * k + 528),
              (std::vector<u8>{0x0A, 0xDD, 0xC5, 0xF4, 0x61, 0x41, 0xF2, 0xCB}));
}

// Block 0 pages 0..7 are each socket's system pages (with the hex dump on the console); the rest
// of block 0 and the other blocks are the image's. A block between the drives' image blocks has
// no place.
TEST_F(KelvarTest, PageDataAndTranslation) {
  params.img_blocks = 2;
  Start(118);
  ASSERT_EQ(PowerUp({{{}, {3}, {}, {}}}), 0);
  std::vector<u8> image = eccref::RandomBytes(size_t(2) * 64 * 2112, 11);
  ImagePageInfo info = Window(image, 0);
  BadBlockMgr::DATA_MODE_E mode;
  u8* data[4] = {};
  console.Clear();
  scheme->PageDataGet(0, 7, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_SCHEME);
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(data[s], KelvarState::SysImage(*K(), s) + 7 * 2112);
  EXPECT_TRUE(console.Contains("\n\n\n SKT num = 3\n\n"));
  EXPECT_TRUE(console.Contains("00000630 :46 4E 4B 4F 59 53 5F 53 "));  // sector 3: the version text, group-reversed
  scheme->PageDataGet(0, 8, mode, data, info);
  EXPECT_EQ(mode, BadBlockMgr::DATA_MODE_IMAGE);
  EXPECT_EQ(data[1], image.data() + 8 * 2112);
  const sim::FirmwareError e = ErrorOf([&] { Translate(150); });
  EXPECT_EQ(e.code, 553u);
  EXPECT_EQ(e.message, "A bad block (unused) padding sector is being translated.");
  // A read job leaves the block out where it has no place.
  scheme->ReadJobSet(true);
  const Phys phys = Translate(150);
  for (u32 s = 0; s < 4; ++s) EXPECT_EQ(phys[s], BBBlockMap::UNMAPPED) << "socket index " << s;
}

// A non-zero base result is handed on (no maps or system blocks are built then).
TEST_F(KelvarTest, BaseCheckResultIsHandedOn) {
  fw.miscompare_answer = false;
  Start(118);
  EXPECT_EQ(PowerUp({{{0}, {}, {}, {}}}), 1);
  EXPECT_EQ(SysBlock(1), std::vector<u8>(Kelvar::SYS_BLOCK_BYTES, 0xFF));
}

// A drive whose walk passes its last block is a configuration error.
TEST_F(KelvarTest, DriveWalkPastItsAreaIsRefused) {
  for (const auto& row : {std::make_pair(std::array<u32, 3>{384, 10, 10}, 200u),
                          std::make_pair(std::array<u32, 3>{10, 640, 10}, 1000u)}) {
    Sizes(row.first[0], row.first[1], row.first[2]);
    Start(118);
    const sim::FirmwareError e = ErrorOf([&] { PowerUp({{{}, {}, {row.second}, {}}}); });
    EXPECT_EQ(e.code, 553u);
    EXPECT_EQ(e.message, "Device Block in block map exceeds device FS start.");
    Destroy();
  }
}

// A drive's list holds 507 entries before its trailer; a socket with more bad blocks in one
// walk fails, the list and trailer intact.
TEST_F(KelvarTest, FullDriveListFailsTheSocket) {
  params.blk_bad_max = 600;
  Start(118);
  BadLists bad;
  for (u32 b = 1100; b < 1608; ++b) bad[0].push_back(b);
  ASSERT_EQ(PowerUp(bad), 0);
  EXPECT_EQ(CheckLog(), std::vector<std::string>{"Too many bad blocks for the bad block list of drive 2 on DUT4 \n"});
  ASSERT_EQ(fw.miscompares.size(), 1u);
  EXPECT_EQ(fw.miscompares[0].mask, 1u);
  const std::vector<u8> sys = SysBlock(0);
  EXPECT_EQ(sys[0x1A08], 0xFB);  // 507
  EXPECT_EQ(sys[0x1A09], 0x01);
  EXPECT_EQ(std::string(sys.begin() + 0x21F8, sys.begin() + 0x2200), "OKNFS1S0");
}

struct SizeRow {
  const char* name;
  const char* setting;
  u32 value;  // 0xFFFFFFFF: absent
  const char* message;
};

class KelvarSizes : public KelvarTest, public ::testing::WithParamInterface<SizeRow> {};

// The sizes have no default - an absent one is required; a size above its drive is refused.
TEST_P(KelvarSizes, AreRequiredAndLimited) {
  const SizeRow& row = GetParam();
  if (row.value == 0xFFFFFFFFu)
    fw.ClearSetting(row.setting);
  else
    fw.SetValue(row.setting, row.value);
  Build(118);
  fw.sel_set_calls.clear();
  const sim::FirmwareError e = ErrorOf([&] { scheme->Initialize(); });
  EXPECT_EQ(e.code, 553u);
  EXPECT_EQ(e.message, row.message);
  EXPECT_TRUE(fw.sel_set_calls.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, KelvarSizes,
    ::testing::Values(SizeRow{"BootAbsent", BOOT, 0xFFFFFFFFu, "Missing parameter: Kelvar_Skip: Boot and DMSS Size (in blocks)"},
                      SizeRow{"Data1Absent", DATA1, 0xFFFFFFFFu, "Missing parameter: Kelvar_Skip: Data 1 Size (in blocks)"},
                      SizeRow{"Data2Absent", DATA2, 0xFFFFFFFFu, "Missing parameter: Kelvar_Skip: Data 2 Size (in blocks)"},
                      SizeRow{"BootTooLarge", BOOT, 385, "Too many bytes in Boot and DMSS Code"},
                      SizeRow{"Data1TooLarge", DATA1, 641, "Data 1 Size too large"},
                      SizeRow{"Data2TooLarge", DATA2, 1024, "Data 2 Size too large"}),
    [](const ::testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.name); });

}  // namespace
