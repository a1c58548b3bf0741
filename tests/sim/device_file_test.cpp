// The devices file as untrusted input, its true saves and the lock that keeps one run on it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Board.h"
#include "PopulatedBoard.h"

namespace {

using sim::NandDevice;

std::vector<u8> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<u8>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                std::streamsize(bytes.size()));
}

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The file's records as the format has them, written field by field: each device's lists as
// given, so that a test can put in what a save never would.
struct DeviceRecords {
  u8 flags = 0;
  u8 dead_value = 0;
  std::vector<u8> id = NandDevice::DefaultId();
  std::vector<u32> factory;
  std::vector<std::pair<u32, u32>> program;
  std::vector<u32> erase;
  std::vector<std::pair<u32, std::vector<std::pair<u16, u8>>>> flips;
  std::vector<u32> pages;  // rows, each page filled with its row's low byte
  std::vector<u32> otp;
};

struct FileRecords {
  int version = 2;
  std::vector<u32> geometry = {4, 4096, 64, 2112, 30};
  DeviceRecords device[4];
  std::vector<u8> extra;  // after the end record (or the last socket)
  // Offsets noted while building: where each device's records start.
  size_t device_at[4] = {};

  std::vector<u8> Build() {
    std::vector<u8> out;
    auto u8_ = [&](u32 v) { out.push_back(u8(v)); };
    auto u16_ = [&](u32 v) { u8_(v >> 8), u8_(v); };
    auto u32_ = [&](u32 v) { u16_(v >> 16), u16_(v); };
    const std::string magic = "NANDDEV" + std::to_string(version);
    out.insert(out.end(), magic.begin(), magic.end());
    for (u32 g : geometry) u32_(g);
    for (int k = 0; k < 4; ++k) {
      const DeviceRecords& d = device[k];
      device_at[k] = out.size();
      u8_(d.flags);
      u8_(d.dead_value);
      u8_(u32(d.id.size()));
      out.insert(out.end(), d.id.begin(), d.id.end());
      for (int i = 0; i < 16; ++i) u8_(u32(k * 16 + i));
      u32_(u32(d.factory.size()));
      for (u32 b : d.factory) u32_(b);
      u32_(u32(d.program.size()));
      for (const auto& f : d.program) u32_(f.first), u32_(f.second);
      u32_(u32(d.erase.size()));
      for (u32 b : d.erase) u32_(b);
      u32_(u32(d.flips.size()));
      for (const auto& row : d.flips) {
        u32_(row.first);
        u32_(u32(row.second.size()));
        for (const auto& f : row.second) u16_(f.first), u8_(f.second);
      }
      u32_(u32(d.pages.size()));
      for (u32 row : d.pages) {
        u32_(row);
        out.insert(out.end(), NandDevice::PAGE_BYTES, u8(row));
      }
      u32_(u32(d.otp.size()));
      for (u32 i : d.otp) {
        u32_(i);
        out.insert(out.end(), NandDevice::PAGE_BYTES, u8(0xA0 + i));
      }
    }
    if (version == 2) {
      const u64 before = out.size();
      out.insert(out.end(), {'N', 'A', 'N', 'D', 'E', 'N', 'D', '2'});
      u32_(u32(before >> 32)), u32_(u32(before));
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
  }
};

class DeviceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "devfile." + std::to_string(getpid());
    mkdir(dir.c_str(), 0755);
    path = dir + "/sockets.dev";
  }
  void TearDown() override {
    for (const std::string& p : {path, path + ".tmp"}) {
      rmdir(p.c_str());
      std::remove(p.c_str());
    }
    rmdir(dir.c_str());
  }
  std::string dir, path;
};

TEST_F(DeviceFileTest, CutAtEveryByteIsRefusedAndLeavesTheDevices) {
  sim::Board board;
  Populate(board);
  std::string error;
  ASSERT_TRUE(sim::SaveDevices(board, path, &error)) << error;
  const std::vector<u8> whole = ReadBytes(path);
  ASSERT_EQ(std::string(whole.begin(), whole.begin() + 8), "NANDDEV2");

  sim::Board other;
  const std::vector<u8> sentinel(NandDevice::PAGE_BYTES, 0x3C);
  other.device(2).PageWrite(7, 7, sentinel);
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    const std::vector<u8> part(whole.begin(), whole.begin() + long(cut));
    ASSERT_FALSE(sim::LoadDevices(other, part, &error)) << cut;
    // Where the cut field starts: never beyond the cut.
    const size_t at = error.rfind(" at byte ");
    ASSERT_NE(at, std::string::npos) << error;
    EXPECT_LE(std::stoul(error.substr(at + 9)), cut) << error;
  }
  EXPECT_EQ(other.device(2).PageRead(7, 7), sentinel);  // nothing was loaded from a refused file
  EXPECT_EQ(other.device(2).ProgrammedPages(), 1u);
  ASSERT_TRUE(sim::LoadDevices(other, whole, &error)) << error;
  EXPECT_FALSE(other.device(2).PageProgrammed(7, 7));
}

TEST_F(DeviceFileTest, CraftedFilesAreRefusedWithWhatAndWhere) {
  // Socket number 4 is the first device in the file, at byte 28; its flags are its first byte.
  const struct {
    const char* name;
    std::function<void(FileRecords&)> craft;
    const char* what;
  } rows[] = {
      {"foreign magic", [](FileRecords& f) { f.version = 3; }, "not a devices file at byte 0"},
      {"three sockets", [](FileRecords& f) { f.geometry[0] = 3; }, "device count 3, not 4 of this part at byte 8"},
      {"other blocks", [](FileRecords& f) { f.geometry[1] = 2048; }, "blocks per device 2048, not 4096"},
      {"other page", [](FileRecords& f) { f.geometry[3] = 4224; }, "page bytes 4224, not 2112"},
      {"flag 0x80", [](FileRecords& f) { f.device[0].flags = 0x81; }, "socket 4: flags 0x81 hold undefined bits at byte 28"},
      {"ID length 0", [](FileRecords& f) { f.device[1].id.clear(); }, "socket 3: ID length 0, not 1 to 8"},
      {"ID length 9", [](FileRecords& f) { f.device[1].id.assign(9, 0x2C); }, "socket 3: ID length 9, not 1 to 8"},
      {"bad block beyond", [](FileRecords& f) { f.device[2].factory = {5, 0xFF000005}; },
       "socket 2: factory bad block 0xFF000005 beyond the device"},
      {"bad block twice", [](FileRecords& f) { f.device[2].factory = {5, 5}; }, "socket 2: factory bad block 5 twice"},
      {"program fault block", [](FileRecords& f) { f.device[0].program = {{4096, 0}}; },
       "program failure block 0x1000 beyond the device"},
      {"program fault page", [](FileRecords& f) { f.device[0].program = {{1, 64}}; },
       "program failure page 64 beyond the block"},
      {"program fault twice", [](FileRecords& f) { f.device[0].program = {{1, 2}, {1, 2}}; },
       "program failure at block 1 twice"},
      {"erase fault beyond", [](FileRecords& f) { f.device[3].erase = {4096}; },
       "socket 1: erase failure block 0x1000 beyond the device"},
      {"flip row beyond", [](FileRecords& f) { f.device[0].flips = {{262144, {{0, 1}}}}; },
       "read flip row 0x40000 beyond the device"},
      {"flip row twice", [](FileRecords& f) { f.device[0].flips = {{3, {{0, 1}}}, {3, {{1, 1}}}}; },
       "read flip row 3 twice"},
      {"flip byte beyond", [](FileRecords& f) { f.device[0].flips = {{3, {{2112, 1}}}}; },
       "read flip byte 2112 beyond the page"},
      {"page row beyond", [](FileRecords& f) { f.device[1].pages = {262144}; },
       "socket 3: programmed page row 0x40000 beyond the device"},
      {"page row twice", [](FileRecords& f) { f.device[1].pages = {70, 70}; }, "programmed page row 70 twice"},
      {"OTP page beyond", [](FileRecords& f) { f.device[1].otp = {30}; }, "OTP page 30 beyond the OTP area"},
      {"OTP page twice", [](FileRecords& f) { f.device[1].otp = {2, 2}; }, "OTP page 2 twice"},
      {"trailing bytes", [](FileRecords& f) { f.extra = {0, 0, 0}; }, "3 bytes after the end record"},
      {"v1 trailing bytes", [](FileRecords& f) { f.version = 1, f.extra = {7}; }, "1 bytes after the last socket"},
  };
  for (const auto& r : rows) {
    FileRecords f;
    r.craft(f);
    std::string error;
    sim::Board board;
    EXPECT_FALSE(sim::LoadDevices(board, f.Build(), &error)) << r.name;
    EXPECT_NE(error.find(r.what), std::string::npos) << r.name << ": " << error;
  }

  // A count that the rest of the file cannot hold, and one beyond what the device can have,
  // patched in place as a damaged file would carry them.
  FileRecords f;
  f.device[3].factory = {1, 2};
  std::vector<u8> bytes = f.Build();
  const size_t count = f.device_at[3] + 3 + f.device[3].id.size() + 16;
  const struct {
    u32 value;
    const char* what;
  } counts[] = {{4096, "socket 1: 4096 factory bad blocks overrun the file"},
                {0xFFFFFFFF, "socket 1: 4294967295 factory bad blocks, more than 4096"}};
  for (const auto& c : counts) {
    std::vector<u8> b = bytes;
    for (int i = 0; i < 4; ++i) b[count + size_t(i)] = u8(c.value >> (24 - 8 * i));
    std::string error;
    sim::Board board;
    EXPECT_FALSE(sim::LoadDevices(board, b, &error)) << c.what;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
  }
}

TEST_F(DeviceFileTest, PresentVersionStillLoadsAndIsSavedAsTheNext) {
  FileRecords f;
  f.version = 1;
  f.device[3].factory = {17};
  f.device[3].pages = {17 * 64};
  f.device[0].otp = {4};
  f.device[1].flags = 0x04;
  sim::Board board;
  std::string error;
  ASSERT_TRUE(sim::LoadDevices(board, f.Build(), &error)) << error;
  EXPECT_EQ(board.device(3).FactoryBadBlocks(), (std::set<u32>{17}));
  EXPECT_EQ(board.device(3).PageRead(17, 0), std::vector<u8>(NandDevice::PAGE_BYTES, u8(17 * 64)));
  EXPECT_EQ(board.device(0).OtpPageRead(4), std::vector<u8>(NandDevice::PAGE_BYTES, 0xA4));
  EXPECT_TRUE(board.device(1).OtpProtected());

  ASSERT_TRUE(sim::SaveDevices(board, path, &error)) << error;
  f.version = 2;
  EXPECT_EQ(ReadBytes(path), f.Build());  // the same records, and the end record
}

TEST_F(DeviceFileTest, SavesReplaceTheFileWholeOrNotAtAll) {
  sim::Board board;
  Populate(board);
  std::string error;
  EXPECT_FALSE(sim::SaveDevices(board, dir + "/missing/sockets.dev", &error));
  EXPECT_NE(error.find("cannot create " + dir + "/missing/sockets.dev.tmp"), std::string::npos) << error;

  ASSERT_TRUE(sim::SaveDevices(sim::Board(), path, &error)) << error;
  const std::vector<u8> old = ReadBytes(path);
  chmod(path.c_str(), 0640);
  // A temporary name taken by a folder: refused, the old file as it was.
  ASSERT_EQ(mkdir((path + ".tmp").c_str(), 0755), 0);
  EXPECT_FALSE(sim::SaveDevices(board, path, &error));
  EXPECT_NE(error.find("is taken by a folder"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(path), old);
  rmdir((path + ".tmp").c_str());

  // A temporary left by a stopped run, and a link at its name, are no data: the save goes on,
  // and what the link points at is untouched.
  const std::string victim = dir + "/victim";
  WriteBytes(victim, {1, 2, 3});
  for (bool link : {false, true}) {
    if (link)
      ASSERT_EQ(symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
    else
      WriteBytes(path + ".tmp", {'N', 'A', 'N', 'D'});
    ASSERT_TRUE(sim::SaveDevices(board, path, &error)) << error;
    EXPECT_FALSE(Exists(path + ".tmp"));
    sim::Board back;
    EXPECT_TRUE(sim::LoadDevices(back, path, &error)) << error;
    EXPECT_TRUE(back.device(1).OtpProtected());
  }
  EXPECT_EQ(ReadBytes(victim), (std::vector<u8>{1, 2, 3}));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // the file keeps its mode
  std::remove(victim.c_str());

  // Only a regular file is read.
  EXPECT_FALSE(sim::LoadDevices(board, dir, &error));
  EXPECT_NE(error.find("not a regular file (a folder)"), std::string::npos) << error;
}

TEST_F(DeviceFileTest, OneHolderAtATimeAndTheNextSeesTheSave) {
  sim::Board board;
  Populate(board);
  std::string error;
  std::vector<u8> bytes;
  bool exists = true;
  {
    sim::DevicesFileLock first(path);
    ASSERT_EQ(first.state(), sim::DevicesFileLock::State::HELD);
    EXPECT_EQ(sim::DevicesFileLock(path).state(), sim::DevicesFileLock::State::IN_USE);
    ASSERT_TRUE(first.Read(&bytes, &exists, &error)) << error;
    EXPECT_FALSE(exists);
    ASSERT_TRUE(first.Save(board, &error)) << error;
    // Saved and still held: the next run takes the name anew and reads what was saved.
    sim::DevicesFileLock next(path);
    ASSERT_EQ(next.state(), sim::DevicesFileLock::State::HELD);
    ASSERT_TRUE(next.Read(&bytes, &exists, &error)) << error;
    EXPECT_TRUE(exists);
    EXPECT_EQ(bytes, ReadBytes(path));
    EXPECT_TRUE(sim::CheckDevices(bytes, &error)) << error;
  }
  EXPECT_FALSE(Exists(path + ".tmp"));  // a hold that saved nothing leaves no temporary

  // A temporary left by a stopped run is taken over, and never read as the devices.
  WriteBytes(path + ".tmp", {0xDE, 0xAD});
  {
    sim::DevicesFileLock again(path);
    ASSERT_EQ(again.state(), sim::DevicesFileLock::State::HELD);
    ASSERT_TRUE(again.Read(&bytes, &exists, &error)) << error;
    EXPECT_EQ(bytes, ReadBytes(path));
  }
  EXPECT_EQ(sim::DevicesFileLock(dir + "/missing/sockets.dev").state(), sim::DevicesFileLock::State::NONE);
}

}  // namespace
