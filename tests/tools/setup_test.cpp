// A run's plan and the programmer it sets up: what the firmware and the devices hold before the
// first job.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "Setup.h"

namespace {

using progsim::BLOCK_BYTES;
using progsim::UsageError;

class SetUpTest : public ::testing::Test {
 protected:
  progsim::RunOptions Options(std::vector<std::string> sets = {}) {
    progsim::RunOptions o;
    o.sets = std::move(sets);
    o.jobs = {"power-up", "program"};
    return o;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    // The process id keeps runs of the suite that share a temporary folder apart.
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-" + name;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    m_files.push_back(path);
    return path;
  }
  void TearDown() override {
    for (const std::string& f : m_files) std::remove(f.c_str());
  }
  sim::Firmware fw;
  std::vector<std::string> m_files;
};

TEST_F(SetUpTest, WorkSpaceReachesWorkSpaceGet) {
  void* ws = nullptr;
  progsim::RunPlan plan = progsim::Plan(Options());
  progsim::FirmwareSetUp(fw, plan);
  EXPECT_EQ(fw.WorkSpaceGet(&ws), sim::Firmware::DEFAULT_WORKSPACE_BYTES);

  progsim::RunOptions o = Options();
  o.workspace = "24000000";
  plan = progsim::Plan(o);
  progsim::FirmwareSetUp(fw, plan);
  ASSERT_EQ(fw.WorkSpaceGet(&ws), 24000000u);
  static_cast<u8*>(ws)[24000000 - 1] = 0x5A;  // all of it is there

  // The settings' own line, which the option overrides and the module never sees as a feature.
  o.settings_file = Write("ws.settings", "workspace = 0x1000000\nBad block handling type = 1\n");
  o.workspace.clear();
  plan = progsim::Plan(o);
  EXPECT_EQ(plan.workspace, 0x1000000u);
  ASSERT_EQ(plan.settings.size(), 1u);
  EXPECT_EQ(plan.settings[0].name, "Bad block handling type");
  o.workspace = "2000000";
  EXPECT_EQ(progsim::Plan(o).workspace, 2000000u);
  o.settings_file = Write("ws.settings", "workspace = lots\n");
  o.workspace.clear();
  EXPECT_THROW(progsim::Plan(o), UsageError);
}

TEST_F(SetUpTest, SettingsAreTextAndNumbersAndTheLaterOneWins) {
  progsim::RunOptions o = Options({"Count=12", "Name=ab", "Both=5", "Both=five"});
  o.scheme = 60;
  progsim::RunPlan plan = progsim::Plan(o);
  progsim::FirmwareSetUp(fw, plan);
  u32 v = 0;
  const char* text = nullptr;
  EXPECT_TRUE(fw.SFValueGet("Count", &v));
  EXPECT_EQ(v, 12u);
  ASSERT_TRUE(fw.SFStringGet("Count", &text));
  EXPECT_STREQ(text, "12");
  EXPECT_FALSE(fw.SFValueGet("Name", &v));
  ASSERT_TRUE(fw.SFStringGet("Name", &text));
  EXPECT_STREQ(text, "ab");
  EXPECT_FALSE(fw.SFValueGet("Both", &v));  // the text replaced the number
  ASSERT_TRUE(fw.SFStringGet("Both", &text));
  EXPECT_STREQ(text, "five");
  EXPECT_TRUE(fw.SFValueGet("Bad block handling type", &v));
  EXPECT_EQ(v, 60u);
  ASSERT_TRUE(fw.SFStringGet("Bad block handling type", &text));
  EXPECT_STREQ(text, "60");
}

TEST_F(SetUpTest, ImagePaddedToItsBlockAndFilled) {
  const struct {
    u64 bytes;
    const char* fill;
    u32 blocks;
    const char* note;
  } rows[] = {{1000, "", 1, "image: 1000 bytes, padded with FF to 1 block"},
              {BLOCK_BYTES, "", 1, ""},
              {BLOCK_BYTES + 1, "", 2, "image: 135169 bytes, padded with FF to 2 blocks"},
              {1000, "10", 10, "image: 1000 bytes, padded with FF to 10 blocks"},
              {3 * BLOCK_BYTES, "2", 3, ""},
              {1000, "device", 4096, "image: 1000 bytes, padded with FF to 4096 blocks"},
              {progsim::DEVICE_BYTES + 2112, "", 4096, ""}};  // the blocks and an OTP page
  for (const auto& r : rows) {
    progsim::RunOptions o = Options();
    std::string bytes(size_t(r.bytes), '\x5A');
    bytes.back() = '\x42';
    o.image_file = Write("img.bin", bytes);
    o.fill = r.fill;
    progsim::RunPlan plan = progsim::Plan(o);
    EXPECT_EQ(plan.image_blocks, r.blocks) << r.bytes << " " << r.fill;
    EXPECT_EQ(plan.image_note, r.note) << r.bytes << " " << r.fill;
    progsim::FirmwareSetUp(fw, plan);
    // The windows end at a whole block (or the OTP pages); the file's own size is the job's.
    EXPECT_EQ(fw.ImageSize(), std::max<u64>(r.bytes, u64(r.blocks) * BLOCK_BYTES));
    EXPECT_STREQ(fw.JobInfoGet(18), std::to_string(r.bytes).c_str());
    EXPECT_EQ(fw.ImageData()[r.bytes - 1], u8(bytes.back()));
    if (r.bytes < fw.ImageSize()) {
      EXPECT_EQ(fw.ImageData()[r.bytes], 0xFF);
      EXPECT_EQ(fw.ImageData()[fw.ImageSize() - 1], 0xFF);
    }
  }
}

TEST_F(SetUpTest, FactoryBadBlocksInBothMarkings) {
  progsim::RunOptions o = Options();
  o.bad = {"1:5,6"};
  o.bad_page_zero = {"2:7", "1:8"};
  const progsim::RunPlan plan = progsim::Plan(o);
  sim::Board board;
  progsim::DevicesSetUp(board, plan, false);  // devices from a file keep what they have
  EXPECT_EQ(board.device(3).ProgrammedPages(), 0u);
  progsim::DevicesSetUp(board, plan, true);
  const sim::NandDevice& skt1 = board.device(progsim::SocketIndex(1));
  const sim::NandDevice& skt2 = board.device(progsim::SocketIndex(2));
  EXPECT_EQ(skt1.FactoryBadBlocks(), (std::set<u32>{5, 6, 8}));
  EXPECT_EQ(skt2.FactoryBadBlocks(), (std::set<u32>{7}));
  const struct {
    const sim::NandDevice& d;
    u32 block;
    u8 at512, at517, at2048;
  } rows[] = {{skt1, 5, 0xFF, 0xFF, 0x00}, {skt1, 8, 0x00, 0x00, 0x00}, {skt2, 7, 0x00, 0x00, 0x00}};
  for (const auto& r : rows) {
    const std::vector<u8> page = r.d.PageRead(r.block, 0);
    EXPECT_EQ(page[512], r.at512) << r.block;
    EXPECT_EQ(page[517], r.at517) << r.block;
    EXPECT_EQ(page[2048], r.at2048) << r.block;
  }
}

}  // namespace
