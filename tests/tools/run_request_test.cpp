#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "RunRequest.h"

namespace {

using progsim::UsageError;

TEST(RunRequest, Numbers) {
  const struct {
    const char* text;
    bool ok;
    u32 value;
  } rows[] = {{"0", true, 0},         {"181", true, 181},   {"0x10", true, 16},        {"0XfF", true, 255},
              {"4294967295", true, 0xFFFFFFFF}, {"4294967296", false, 0}, {"-1", false, 0}, {"0x", false, 0},
              {"12a", false, 0},      {"", false, 0},        {" 7 ", true, 7}};
  for (const auto& r : rows) {
    u32 v = 12345;
    EXPECT_EQ(progsim::ParseNumber(r.text, &v), r.ok) << r.text;
    if (r.ok) {
      EXPECT_EQ(v, r.value) << r.text;
    }
  }
}

TEST(RunRequest, SettingsFromTheLineAndFromAFile) {
  progsim::Setting s = progsim::ParseSetting("Bad block handling type=0x3C");
  EXPECT_EQ(s.name, "Bad block handling type");
  EXPECT_TRUE(s.numeric);
  EXPECT_EQ(s.value, 60u);
  s = progsim::ParseSetting("MTK: Rmark pattern=ab cd");
  EXPECT_FALSE(s.numeric);
  EXPECT_EQ(s.text, "ab cd");
  EXPECT_THROW(progsim::ParseSetting("no equals sign"), UsageError);
  EXPECT_THROW(progsim::ParseSetting("=5"), UsageError);

  // Every value is text; one that reads as a number is numeric too, and one written as a number
  // that is not a 32-bit one is refused by the setting's name.
  const struct {
    const char* value;
    bool numeric;
    u32 number;
  } values[] = {{"7", true, 7}, {"0x1F", true, 31}, {"4294967295", true, 0xFFFFFFFF}, {"12a", false, 0},
                {"1.5", false, 0}, {"-", false, 0},   {"0x", false, 0},                {"ab cd", false, 0}};
  for (const auto& v : values) {
    s = progsim::ParseSetting(std::string("Name=") + v.value);
    EXPECT_EQ(s.text, v.value);
    EXPECT_EQ(s.numeric, v.numeric) << v.value;
    if (v.numeric) {
      EXPECT_EQ(s.value, v.number) << v.value;
    }
  }
  for (const char* v : {"-1", "99999999999999999999", "4294967296", "0x100000000", "+5", "-0x10"}) {
    try {
      progsim::ParseSetting(std::string("Bad Block Marker Offset=") + v);
      ADD_FAILURE() << v;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find("'Bad Block Marker Offset'"), std::string::npos) << e.what();
    }
  }

  const std::string path = ::testing::TempDir() + "/settings.txt";
  {
    std::ofstream out(path);
    out << "# the scheme\nBad block handling type = 6\n\n  Disable Rapidline=1 # no streaming\n";
  }
  const auto all = progsim::ReadSettingsFile(path);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "Bad block handling type");
  EXPECT_EQ(all[0].value, 6u);
  EXPECT_EQ(all[1].name, "Disable Rapidline");
  EXPECT_EQ(all[1].value, 1u);
  {
    std::ofstream out(path);
    out << "A=1\nbroken line\n";
  }
  try {
    progsim::ReadSettingsFile(path);
    FAIL();
  } catch (const UsageError& e) {
    EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
  }
  std::remove(path.c_str());
  EXPECT_THROW(progsim::ReadSettingsFile(path), UsageError);
}

TEST(RunRequest, SettingsFilesAreText) {
  const std::string path = ::testing::TempDir() + "/text.settings";
  // What editors save: a byte-order mark and CRLF endings; names and values in UTF-8.
  {
    std::ofstream out(path, std::ios::binary);
    out << "\xEF\xBB\xBF" "Bad block handling type = 6\r\n# note\r\nZ\xC3\xA4hler = \xE2\x82\xAC 5\r\n";
  }
  const auto all = progsim::ReadSettingsFile(path);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "Bad block handling type");
  EXPECT_EQ(all[0].value, 6u);
  EXPECT_EQ(all[1].name, "Z\xC3\xA4hler");
  EXPECT_EQ(all[1].text, "\xE2\x82\xAC 5");

  const struct {
    std::string bytes;
    const char* what;
  } rows[] = {{std::string("A=1\nB=\0\n", 8), "line 2: a NUL byte"},
              {"A=1\nB=2 # \x01\n", "line 2: a control character"},
              {"A=1\r\nB\r=2\n", "line 2: a control character"},
              {"A=\xC3\n", "line 1: not text (not UTF-8)"},
              {"A=\xC0\xAF\n", "line 1: not text"},     // an overlong '/'
              {"A=\xED\xA0\x80\n", "line 1: not text"}};  // a UTF-16 surrogate
  for (const auto& r : rows) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << r.bytes;
    try {
      progsim::ReadSettingsFile(path);
      ADD_FAILURE() << r.what;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find("settings file " + path + " " + r.what), std::string::npos) << e.what();
    }
  }
  std::remove(path.c_str());
  // Only a regular file is read: a folder (or a FIFO, a device) is refused without waiting on it.
  EXPECT_THROW(progsim::ReadSettingsFile(::testing::TempDir()), UsageError);
}

TEST(RunRequest, SocketsAndBadBlocks) {
  EXPECT_EQ(progsim::ParseSockets("1,2,3,4"), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(progsim::ParseSockets("3"), (std::vector<int>{3}));
  for (const char* bad : {"0", "5", "1,1", "1,,2", "x", ""}) EXPECT_THROW(progsim::ParseSockets(bad), UsageError) << bad;

  const auto bb = progsim::ParseBadBlocks("1:5,6");
  EXPECT_EQ(bb.first, 1);
  EXPECT_EQ(bb.second, (std::vector<u32>{5, 6}));
  for (const char* bad : {"1", "1:", "5:3", "1:4096", "1:3,x"})
    EXPECT_THROW(progsim::ParseBadBlocks(bad), UsageError) << bad;
}

TEST(RunRequest, Faults) {
  using K = progsim::FaultKind;
  const struct {
    const char* arg;
    int socket;
    K kind;
    u32 block;
    int page;
    u32 bits;
  } rows[] = {{"2:program:100", 2, K::Program, 100, -1, 1}, {"2:program:100:7", 2, K::Program, 100, 7, 1},
              {"1:erase:9", 1, K::Erase, 9, -1, 1},         {"4:flip:3:0", 4, K::Flip, 3, 0, 1},
              {"4:flip5:3", 4, K::Flip, 3, -1, 5},          {"3:busy:0", 3, K::Busy, 0, -1, 1},
              {"3:id", 3, K::Id, 0, -1, 1},                 {"1:dead", 1, K::Dead, 0, -1, 1}};
  for (const auto& r : rows) {
    const progsim::Fault f = progsim::ParseFault(r.arg);
    EXPECT_EQ(f.socket, r.socket) << r.arg;
    EXPECT_EQ(f.kind, r.kind) << r.arg;
    EXPECT_EQ(f.block, r.block) << r.arg;
    EXPECT_EQ(f.page, r.page) << r.arg;
    EXPECT_EQ(f.bits, r.bits) << r.arg;
  }
  for (const char* bad : {"2:melt:3", "2:program", "2:program:4096", "2:program:1:64", "1:dead:3", "1:flip0:2",
                          "0:id", "2:program:1:2:3"})
    EXPECT_THROW(progsim::ParseFault(bad), UsageError) << bad;
}

TEST(RunRequest, WorkSpaceAndFill) {
  EXPECT_EQ(progsim::ParseWorkSpace("24000000", "--workspace"), 24000000u);
  EXPECT_EQ(progsim::ParseWorkSpace("553648128", "--workspace"), 553648128u);  // the device's size
  for (const char* bad : {"0", "-1", "553648129", "big"}) {
    try {
      progsim::ParseWorkSpace(bad, "--workspace");
      ADD_FAILURE() << bad;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find("--workspace"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(progsim::ParseFill("device"), 4096u);
  EXPECT_EQ(progsim::ParseFill("1"), 1u);
  EXPECT_EQ(progsim::ParseFill("4096"), 4096u);
  for (const char* bad : {"0", "4097", "all", ""}) EXPECT_THROW(progsim::ParseFill(bad), UsageError) << bad;
}

TEST(RunRequest, Jobs) {
  EXPECT_NO_THROW(progsim::CheckJobs({"power-up", "erase", "blank-check", "program", "verify", "power-down"}));
  EXPECT_THROW(progsim::CheckJobs({"power-up", "explode"}), UsageError);
  EXPECT_THROW(progsim::CheckJobs({}), UsageError);
  // The devices are scanned at power-up: no job on them comes before it, but a power-down.
  EXPECT_NO_THROW(progsim::CheckJobs({"power-down"}));
  EXPECT_NO_THROW(progsim::CheckJobs({"power-down", "power-up", "read"}));
  for (const char* job : {"program", "verify", "read", "erase", "id-check", "otp-read", "otp-protect"}) {
    try {
      progsim::CheckJobs({job, "power-up"});
      ADD_FAILURE() << job;
    } catch (const UsageError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("job '") + job + "' comes before the first power-up");
    }
  }
}

}  // namespace
