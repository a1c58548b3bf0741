// `progsim dump` as separate processes: one block or a range, and where the dump goes. A FIFO (or
// a link to one) and standard output are written in place and stay what they are; a regular file
// is replaced; anything else is refused; no other path of the folder is touched.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

constexpr size_t PAGE_BYTES = 2112, BLOCK_BYTES = 64 * PAGE_BYTES;

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& path) {
  const Bytes b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Result {
  int status = -1;
  Bytes out;        // standard output
  std::string err;  // standard error
};

// The dumps go to `out`, the tests' own files (devices, captured output) to `dir`.
class Dump : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir = fs::path(::testing::TempDir()) / ("progsim_dump_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The generated image on socket 1, whose last block is a factory bad block.
    const Result r = Progsim({"run", "--scheme", "1", "--sockets", "1", "--bad", "1:4095", "--devices",
                              Devices(), "power-up", "erase", "program", "power-down"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Progsim({"dump", "--devices", Devices(), "--socket", "1", "--blocks", "0-7", "--out",
                       (dir / "blocks0-7.raw").string()}).status, 0);
    reference = ReadBytes(dir / "blocks0-7.raw");
    ASSERT_EQ(reference.size(), 8 * BLOCK_BYTES);
  }
  static void TearDownTestSuite() { fs::remove_all(dir); }
  void SetUp() override {
    out = dir / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(out);
  }

  static std::string Devices() { return (dir / "sockets.dev").string(); }
  std::string Out(const std::string& name) const { return (out / name).string(); }

  static Result Progsim(const std::vector<std::string>& args) {
    const std::string so = (dir / "stdout").string(), se = (dir / "stderr").string();
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, so.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, se.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv{const_cast<char*>(PROGSIM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    Result r;
    if (posix_spawn(&pid, PROGSIM, &fa, nullptr, argv.data(), environ) == 0) {
      int ws = 0;
      waitpid(pid, &ws, 0);
      if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = ReadBytes(so);
    r.err = ReadText(se);
    if (Contains(r.err, "Sanitizer") || Contains(r.err, "runtime error:")) ADD_FAILURE() << r.err;
    return r;
  }

  Result DumpTo(const std::string& target, const std::string& blocks = "0-7") {
    return Progsim({"dump", "--devices", Devices(), "--socket", "1", "--blocks", blocks, "--out", target});
  }

  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(out)) names.insert(e.path().filename().string());
    return names;
  }

  static fs::path dir;
  static Bytes reference;  // blocks 0-7 of socket 1, dumped to a new regular file
  fs::path out;
};

fs::path Dump::dir;
Bytes Dump::reference;

TEST_F(Dump, OneBlockOrARange) {
  // Block 4095 as the factory marked it: 00h at the first spare byte of page 0, FF elsewhere.
  Result r = DumpTo(Out("last.raw"), "4095");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(Contains(std::string(r.out.begin(), r.out.end()), "Skt1: block 4095, 64 pages written to "));
  Bytes want(BLOCK_BYTES, 0xFF);
  want[2048] = 0x00;
  EXPECT_EQ(ReadBytes(Out("last.raw")), want);
  ASSERT_EQ(DumpTo(Out("one.raw"), "3").status, 0);
  EXPECT_EQ(ReadBytes(Out("one.raw")), Bytes(reference.begin() + 3 * BLOCK_BYTES, reference.begin() + 4 * BLOCK_BYTES));

  for (const char* blocks : {"4096", "0-4096", "5-4", "x", "1-", "-1", "2-3-4", "0x"}) {
    r = DumpTo(Out("refused.raw"), blocks);
    EXPECT_EQ(r.status, 2) << blocks;
    EXPECT_TRUE(Contains(r.err, std::string("blocks '") + blocks + "' are not a block N or a range A-B within 0-4095"))
        << r.err;
    EXPECT_FALSE(fs::exists(Out("refused.raw"))) << blocks;
  }
}

// A reader of its own drains the FIFO until the dump has ended.
Bytes Drain(const std::string& fifo, const std::atomic<bool>& ended) {
  // Non-blocking, so that a dump that never opens the FIFO cannot hang the reader.
  const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  Bytes got;
  if (fd < 0) return got;
  unsigned char buf[65536];
  for (;;) {
    pollfd pf{fd, POLLIN, 0};
    poll(&pf, 1, 50);
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      got.insert(got.end(), buf, buf + n);
    } else if (n == 0 && ended) {
      break;  // no writer, and none to come
    }
  }
  close(fd);
  return got;
}

TEST_F(Dump, FifoAndLinkToOneAreWrittenInPlace) {
  const std::string fifo = Out("reader.fifo"), link = Out("link.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, link);
  for (const std::string& target : {fifo, link}) {
    std::atomic<bool> ended{false};
    Bytes got;
    std::thread reader([&] { got = Drain(fifo, ended); });
    const Result r = DumpTo(target);
    ended = true;
    reader.join();
    EXPECT_EQ(r.status, 0) << r.err;
    // Eight blocks are many times a pipe's buffer: the dump waits for the reader as it goes.
    EXPECT_EQ(got, reference) << target << ": " << got.size() << " bytes";
    struct stat st {};
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), fifo);
    EXPECT_EQ(Entries(), (std::set<std::string>{"reader.fifo", "link.fifo"}));
  }
}

TEST_F(Dump, DashIsStandardOutput) {
  const fs::path here = fs::current_path();
  fs::current_path(out);
  const Result r = DumpTo("-");
  fs::current_path(here);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, reference);  // the summary line keeps out of it
  EXPECT_TRUE(Contains(r.err, "Skt1: blocks 0-7, 512 pages written to standard output")) << r.err;
  EXPECT_TRUE(Entries().empty());
}

TEST_F(Dump, ARegularFileIsReplacedAndNothingElse) {
  // An old dump, and files of the user's beside it that a temporary name could meet.
  std::ofstream(Out("skt1.raw")) << "an old dump";
  std::ofstream(Out("skt1.raw.tmp")) << "the user's";
  fs::create_directory(Out("a folder"));
  std::ofstream(Out("target.raw")) << "kept";
  fs::create_symlink(Out("target.raw"), Out("link.raw"));
  fs::create_symlink(Out("gone.raw"), Out("dangling.raw"));
  const std::set<std::string> before = Entries();

  Result r = DumpTo(Out("skt1.raw"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadBytes(Out("skt1.raw")), reference);
  EXPECT_EQ(ReadText(Out("skt1.raw.tmp")), "the user's");

  const struct {
    const char* name;
    const char* kind;
  } refused[] = {{"a folder", "a folder"}, {"link.raw", "a link to a regular file"}, {"dangling.raw", "a link to nothing"}};
  for (const auto& row : refused) {
    r = DumpTo(Out(row.name));
    EXPECT_EQ(r.status, 2) << row.name;
    EXPECT_TRUE(Contains(r.err, "progsim: --out " + Out(row.name) + " is " + row.kind)) << r.err;
  }
  EXPECT_EQ(ReadText(Out("target.raw")), "kept");
  EXPECT_TRUE(fs::is_symlink(Out("link.raw")));
  EXPECT_TRUE(fs::is_symlink(Out("dangling.raw")));
  EXPECT_TRUE(fs::is_empty(Out("a folder")));
  EXPECT_EQ(Entries(), before);
}

}  // namespace
