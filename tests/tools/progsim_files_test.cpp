// progsim as separate processes on its files, as a hostile user or a busy line would try it:
// damaged devices files, failed saves, a kill during a save, two runs on one file, inputs that are
// not regular files, jobs out of order and settings files from editors. Every run's output is
// checked for sanitizer reports.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Starts the progsim binary in child processes and judges each run by its exit status, its output
// and the files it leaves in a folder made for the test. Process forks the child with its output
// on a pipe; Finish drains the pipe, reaps the child and returns a Result, and the Progsim helpers
// do both in one call. Tests that need runs to overlap, or to be killed midway, hold Process
// objects themselves. The statuses expected here are 0 for success, 2 for refused input, 3 for a
// fatal error in a job and 4 for a failed save.
constexpr size_t PAGE_BYTES = 2112, MAIN_BYTES = 2048, BLOCK_BYTES = 64 * PAGE_BYTES;
constexpr unsigned NOBODY = 65534;

// A file that cannot be opened gives an empty result, so a missing file and an empty one compare
// equal; tests that care check existence as well.
Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& b) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // run is started on it.
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()),
                                                                std::streamsize(b.size()));
}

// An image of whole blocks: pseudo-random data, erased spare bytes (no byte reads as a bad-block mark).
Bytes ImageBlock(unsigned block) {
  Bytes b(BLOCK_BYTES, 0xFF);
  // The multiplier is odd, so no two block numbers share a starting state, and a block read from
  // the wrong place shows up as different data.
  unsigned x = 0x9E3779B9u ^ (block * 0x85EBCA6Bu + 1);
  for (size_t p = 0; p < 64; ++p)
    for (size_t i = 0; i < MAIN_BYTES; i += 4) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      // The bytes are taken from the low end by shifts, so the image is the same whatever the byte
      // order of the host. Bytes 2048 to 2111 of each page keep their FF.
      for (size_t k = 0; k < 4; ++k) b[p * PAGE_BYTES + i + k] = (unsigned char)(x >> (8 * k));
    }
  return b;
}

// Blocks are made and written one at a time: the 4,096 blocks of the kill test come to 4,096 x
// 135,168 = 553,648,128 bytes, which need not be held in memory.
void WriteImage(const std::string& path, unsigned blocks) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (unsigned k = 0; k < blocks; ++k) {
    const Bytes b = ImageBlock(k);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  }
}

unsigned long long Fnv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> buf(1 << 20);
  unsigned long long h = 1469598103934665603ull;
  // The last read is usually short and sets the stream's fail state, but gcount still tells how
  // much came, so the tail is hashed too. The next read yields 0 bytes and ends the loop.
  while (in.read(buf.data(), std::streamsize(buf.size())) || in.gcount())
    for (std::streamsize i = 0; i < in.gcount(); ++i) h = (h ^ (unsigned char)buf[size_t(i)]) * 1099511628211ull;
  return h;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct Launch {
  // The arguments after the program name; Process puts PROGSIM in front of them.
  std::vector<std::string> args;
  bool as_nobody = false;      // drop root's rights, so that a folder's mode stops the run
  long long file_limit = -1;   // RLIMIT_FSIZE: the disk is full after this many bytes of a file
};

struct Result {
  int status = -1;  // the exit status; -1 when ended by a signal
  int signal = 0;
  bool timed_out = false;
  std::string out;  // stdout and stderr
};

// One progsim process; its output is read through a pipe until it ends.
class Process {
 public:
  explicit Process(const Launch& l) {
    int p[2];
    if (pipe(p) != 0) return;
    m_pid = fork();
    if (m_pid == 0) {
      // Both streams go to the one pipe, so r.out holds messages and errors together.
      dup2(p[1], 1);
      dup2(p[1], 2);
      close(p[0]);
      close(p[1]);
      if (l.file_limit >= 0) {
        const rlimit lim{rlim_t(l.file_limit), rlim_t(l.file_limit)};
        setrlimit(RLIMIT_FSIZE, &lim);
        // An ignored signal stays ignored across execv, so progsim itself gets the write error
        // instead of being killed by SIGXFSZ.
        signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails, as on a full disk
      }
      // The group goes first, because after setuid the process no longer has the right to change
      // it. Status 126 tells FailedSavesKeepTheOldFile that the rights could not be dropped.
      if (l.as_nobody && (setgid(NOBODY) != 0 || setuid(NOBODY) != 0)) _exit(126);
      std::vector<char*> argv{const_cast<char*>(PROGSIM)};
      for (const std::string& a : l.args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(PROGSIM, argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied from
      // the test process, which would otherwise run or be written twice.
      _exit(127);
    }
    // The parent must give up its write end: read reports the end of the output only when no
    // process holds one open.
    close(p[1]);
    m_out = p[0];
  }
  ~Process() {
    // Covers a test that leaves early, for example by a failed ASSERT. m_done keeps the signal
    // from a pid that has been reaped and may belong to another process by now; Finish then
    // collects the killed child.
    if (m_pid > 0 && !m_done) {
      kill(m_pid, SIGKILL);
      Finish(5);
    }
    if (m_out >= 0) close(m_out);
  }
  pid_t pid() const { return m_pid; }
  // True until the process has ended (it is not reaped here).
  bool Running() const {
    // With WNOHANG, waitid also returns 0 when nothing has ended, and leaves si_pid at 0; that is
    // the sign of a live child. WNOWAIT leaves an ended one for Finish to collect.
    siginfo_t info{};
    return waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
  }

  Result Finish(double seconds = 300) {
    Result r;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    char buf[4096];
    for (;;) {
      // The time left is worked out anew on each pass, so output that trickles in cannot extend
      // the limit.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        r.timed_out = true;
        kill(m_pid, SIGKILL);
        break;
      }
      pollfd pf{m_out, POLLIN, 0};
      if (poll(&pf, 1, int(left.count())) <= 0) continue;
      const ssize_t n = read(m_out, buf, sizeof buf);
      // End of output: the child has closed its end of the pipe, as happens when it exits.
      if (n <= 0) break;
      m_text.append(buf, size_t(n));
    }
    // Waiting comes after the draining. A child with more output than the pipe holds would block
    // in its write and never exit if it were waited for first.
    int ws = 0;
    waitpid(m_pid, &ws, 0);
    m_done = true;
    r.out = m_text;
    if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    if (WIFSIGNALED(ws)) r.signal = WTERMSIG(ws);
    if (Contains(r.out, "Sanitizer") || Contains(r.out, "runtime error:"))
      ADD_FAILURE() << "sanitizer report:\n" << r.out;
    return r;
  }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  bool m_done = false;
  std::string m_text;
};

Result Progsim(const Launch& l, double seconds = 300) { return Process(l).Finish(seconds); }
Result Progsim(std::vector<std::string> args) { return Progsim(Launch{std::move(args)}); }

class ProgsimFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The test name and the pid keep test programs that run side by side out of each other's
    // folders.
    dir = fs::path(::testing::TempDir()) / ("progsim_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    std::error_code ec;
    // FailedSavesKeepTheOldFile takes the write permission from this folder, and its contents
    // could not be deleted without it. In other tests the folder does not exist, and ec takes up
    // the error.
    fs::permissions(dir / "ro", fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  // A devices file of a run: scheme 1 on socket 1 of new devices, power-up and power-down.
  std::string SmallDevices(const std::string& name, std::vector<std::string> extra = {}) {
    const std::string f = Path(name);
    std::vector<std::string> args = {"run", "--scheme", "1", "--sockets", "1", "--devices", f};
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), {"power-up", "power-down"});
    const Result r = Progsim(args);
    // An EXPECT, since a fatal ASSERT cannot be used in a function that returns a value. The
    // caller goes on with the path even after a failed run.
    EXPECT_EQ(r.status, 0) << r.out;
    return f;
  }
  fs::path dir;
};

// A refused devices file: exit 2 before any job, its bytes as they were, no temporary left.
void ExpectRefused(const Result& r, const std::string& file, const Bytes& before, const std::string& what) {
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_TRUE(Contains(r.out, "progsim: devices file " + file + ": " + what)) << r.out;
  // The text "power-up:" would show that the first job had started before the file was refused.
  EXPECT_FALSE(Contains(r.out, "power-up:")) << r.out;
  EXPECT_EQ(ReadBytes(file), before) << file;
  EXPECT_FALSE(fs::exists(file + ".tmp")) << file;
}

TEST_F(ProgsimFiles, DevicesFileCutAtEveryByteIsRefused) {
  const Bytes whole = ReadBytes(SmallDevices("whole.dev"));
  ASSERT_GT(whole.size(), 100u);
  // Eight runs at a time, each on its own cut.
  constexpr size_t AT_ONCE = 8;
  for (size_t first = 0; first < whole.size(); first += AT_ONCE) {
    std::vector<std::unique_ptr<Process>> runs;
    std::vector<std::string> files;
    // The cuts run from 0, an empty file, to one byte short of the whole. The last group is
    // smaller when the size is no multiple of eight.
    for (size_t cut = first; cut < std::min(whole.size(), first + AT_ONCE); ++cut) {
      files.push_back(Path("cut" + std::to_string(cut) + ".dev"));
      WriteBytes(files.back(), Bytes(whole.begin(), whole.begin() + long(cut)));
      runs.emplace_back(new Process(Launch{{"run", "--scheme", "1", "--devices", files.back(), "power-up", "power-down"}}));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      const size_t cut = first + i;
      ExpectRefused(runs[i]->Finish(), files[i], Bytes(whole.begin(), whole.begin() + long(cut)), "");
      fs::remove(files[i]);
    }
  }
}

TEST_F(ProgsimFiles, CraftedDevicesFilesAreRefused) {
  // Socket 4's records start at byte 28 (flags, dead value, ID length at 30, ID, unique ID, then the
  // factory bad-block count at 52); socket 1's, after three records of 48 bytes, at 172.
  const Bytes base = ReadBytes(SmallDevices("base.dev", {"--bad", "1:7"}));
  auto u32_at = [](Bytes& b, size_t at, unsigned v) {
    // Numbers in the file have their high byte first: 0xFF000005 is stored as FF 00 00 05.
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = (unsigned char)(v >> (24 - 8 * i));
  };
  const struct {
    const char* name;
    std::function<void(Bytes&)> craft;
    std::string what;
  } rows[] = {
      {"flag 0x80", [](Bytes& b) { b[28] = 0x80; }, "socket 4: flags 0x80 hold undefined bits at byte 28"},
      {"ID length 0", [](Bytes& b) { b[30] = 0; }, "socket 4: ID length 0, not 1 to 8 at byte 30"},
      {"bad block 0xFF000005", [&](Bytes& b) { u32_at(b, 172 + 28, 0xFF000005); },
       "socket 1: factory bad block 0xFF000005 beyond the device at byte 200"},
      {"page count overrun", [&](Bytes& b) { u32_at(b, 172 + 44, 2); }, "socket 1: 2 programmed pages overrun the file"},
      {"trailing bytes", [&](Bytes& b) { b.insert(b.end(), {1, 2, 3}); },
       "3 bytes after the end record at byte " + std::to_string(base.size())},
  };
  for (const auto& r : rows) {
    // Each row starts from a fresh copy, so the file holds just the one fault that the message
    // must name. With one bad block listed, socket 1 has that block at 172 + 28 = 200 and its page
    // count at 172 + 44 = 216.
    Bytes b = base;
    r.craft(b);
    const std::string f = Path("crafted.dev");
    WriteBytes(f, b);
    SCOPED_TRACE(r.name);
    ExpectRefused(Progsim({"run", "--scheme", "1", "--devices", f, "power-up", "power-down"}), f, b, r.what);
    // The dump command must refuse the same file for the same reason, not only a run.
    const Result d = Progsim({"dump", "--devices", f, "--socket", "1", "--out", Path("crafted.raw")});
    EXPECT_EQ(d.status, 2) << d.out;
    EXPECT_TRUE(Contains(d.out, r.what)) << d.out;
  }
}

TEST_F(ProgsimFiles, PresentVersionFileRunsAndIsSavedAsTheNext) {
  const std::string f = SmallDevices("v1.dev", {"--bad", "1:7"});
  Bytes v1 = ReadBytes(f);
  // Byte 7 is the version digit. Setting it to 1 and cutting the 16-byte end record turns the file
  // just saved into one of the earlier form.
  v1[7] = '1';
  v1.resize(v1.size() - 16);  // no end record
  WriteBytes(f, v1);
  const Result r = Progsim({"run", "--scheme", "1", "--sockets", "1", "--devices", f, "power-up", "power-down"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Contains(r.out, "Skt1 bad blocks= < 1> 7,")) << r.out;
  const Bytes v2 = ReadBytes(f);
  ASSERT_EQ(v2.size(), v1.size() + 16);
  EXPECT_EQ(v2[7], '2');
  // Everything from byte 8 to the end of the old file must be carried over unchanged; only the
  // digit and the new end record differ.
  EXPECT_TRUE(std::equal(v1.begin() + 8, v1.end(), v2.begin() + 8));
}

TEST_F(ProgsimFiles, FailedSavesKeepTheOldFile) {
  const std::string base = SmallDevices("base.dev", {"--bad", "1:7"});
  // Root is not held back by a folder's mode, so the read-only row gives up root's rights; any
  // other user is stopped as it is.
  const bool root = geteuid() == 0;
  const struct {
    const char* name;
    std::string file;
    std::function<void()> prepare;
    Launch launch;
    std::string cause;
  } rows[] = {
      {"missing folder", Path("missing/x.dev"), [] {}, {}, "cannot create "},
      {"taken temporary", Path("taken.dev"), [&] { fs::create_directory(Path("taken.dev.tmp")); }, {},
       "the temporary name " + Path("taken.dev.tmp") + " is taken by a folder"},
      {"no room", Path("full.dev"), [] {}, {{}, false, 1000}, "File too large"},
      {"read-only folder", Path("ro/x.dev"),
       [&] { fs::permissions(Path("ro"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec); },
       {{}, root}, "Permission denied"},  // last: where no ordinary user can be had, it is skipped
  };
  fs::create_directory(Path("ro"));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // True when the row's folder exists. The "missing folder" row has none, so there is no old
    // file to keep and none may appear.
    const bool old = fs::exists(row.file.substr(0, row.file.rfind('/')));
    if (old) fs::copy_file(base, row.file, fs::copy_options::overwrite_existing);
    // Runs after the copy, because a read-only folder would refuse the copy as well.
    row.prepare();
    Launch l = row.launch;
    l.args = {"run", "--scheme", "1", "--sockets", "1", "--devices", row.file, "power-up", "erase", "power-down"};
    const Result r = Progsim(l);
    if (r.status == 126) GTEST_SKIP() << "cannot run as an ordinary user here";
    EXPECT_EQ(r.status, 4) << r.out;
    EXPECT_TRUE(Contains(r.out, "erase: done")) << r.out;
    EXPECT_TRUE(Contains(r.out, "progsim: cannot save devices file " + row.file + ": ")) << r.out;
    EXPECT_TRUE(Contains(r.out, row.cause)) << r.out;
    if (old) {
      EXPECT_EQ(ReadBytes(row.file), ReadBytes(base));
      // The folder that takes the temporary's name must survive; in the other rows no temporary
      // may be left.
      EXPECT_TRUE(fs::is_directory(row.file + ".tmp") || !fs::exists(row.file + ".tmp"));
    } else {
      EXPECT_FALSE(fs::exists(row.file));
    }
  }
}

TEST_F(ProgsimFiles, KillDuringAFullDeviceSaveLeavesTheOldFile) {
  const std::string image = Path("device.bin"), f = Path("full.dev"), tmp = f + ".tmp";
  WriteImage(image, 4096);
  Result r = Progsim({"run", "--scheme", "1", "--sockets", "1", "--image", image, "--devices", f, "power-up", "erase",
                      "program", "power-down"});
  ASSERT_EQ(r.status, 0) << r.out;
  fs::remove(image);
  // The save must be long enough to be caught midway, which needs a device with every block
  // programmed.
  ASSERT_GT(fs::file_size(f), 500000000u);
  const unsigned long long before = Fnv(f);

  // The same devices saved again: stopped once its temporary holds part of them.
  Process run(Launch{{"run", "--scheme", "1", "--sockets", "1", "--devices", f, "power-up", "power-down"}});
  bool stopped = false;
  for (int i = 0; i < 120000 && !stopped; ++i) {
    std::error_code ec;
    // For a missing file, file_size returns the largest value and sets ec, so the size test alone
    // would pass before the save has begun. The threshold is 64 x 1,048,576 = 67,108,864 bytes,
    // well below the full file.
    if (fs::file_size(tmp, ec) > (64u << 20) && !ec) stopped = kill(run.pid(), SIGKILL) == 0;
    if (!stopped) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  r = run.Finish();
  ASSERT_TRUE(stopped) << "the run was not caught in its save:\n" << r.out;
  // kill also succeeds on a child that has ended but is not yet reaped, so the signal is what
  // proves the run was cut short.
  EXPECT_EQ(r.signal, SIGKILL);
  EXPECT_EQ(Fnv(f), before);

  r = Progsim({"dump", "--devices", f, "--socket", "1", "--out", Path("block0.raw"), "--blocks", "0-0"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadBytes(Path("block0.raw")), ImageBlock(0));
  // The temporary the stopped run left is no data, and does not stop the next save.
  ASSERT_TRUE(fs::exists(tmp));
  r = Progsim({"run", "--scheme", "1", "--sockets", "1", "--devices", f, "power-up", "power-down"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(tmp));
  EXPECT_EQ(Fnv(f), before);
}

TEST_F(ProgsimFiles, TwoRunsAtOnceLoseNoUpdate) {
  const std::string image = Path("image.bin"), base = SmallDevices("base.dev"), f = Path("shared.dev");
  WriteImage(image, 2);
  int refused = 0;
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    // Every attempt starts from the same unprogrammed devices, so data from an earlier attempt
    // cannot hide a lost update.
    fs::copy_file(base, f, fs::copy_options::overwrite_existing);
    auto job = [&](const char* socket) {
      return Launch{{"run", "--scheme", "1", "--sockets", socket, "--image", image, "--devices", f, "power-up", "erase",
                     "program", "power-down"}};
    };
    Process one(job("1")), two(job("2"));
    const Result a = one.Finish(), b = two.Finish();
    std::string done;
    for (const auto& [socket, r] : {std::make_pair("1", a), std::make_pair("2", b)}) {
      if (r.status == 0) {
        // Builds the socket list for the verify run: "1", "2", or "1,2" when the runs followed one
        // another closely enough for both to succeed.
        done += done.empty() ? socket : std::string(",") + socket;
      } else {
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_TRUE(Contains(r.out, "progsim: devices file " + f + " is in use by another run")) << r.out;
        ++refused;
      }
    }
    ASSERT_FALSE(done.empty()) << a.out << b.out;
    // Every socket whose run finished holds what that run programmed.
    const Result v = Progsim({"run", "--scheme", "1", "--sockets", done, "--image", image, "--devices", f, "power-up",
                              "verify", "power-down"});
    EXPECT_EQ(v.status, 0) << v.out;
  }
  // The count is printed and not checked, because how often the runs collide depends on the
  // machine.
  std::printf("%d of 40 runs refused while the other held the file\n", refused);
}

TEST_F(ProgsimFiles, DumpReadsTheFileWhileARunHoldsIt) {
  const std::string image = Path("image.bin"), f = Path("held.dev");
  WriteImage(image, 1);
  Result r = Progsim({"run", "--scheme", "1", "--sockets", "1", "--image", image, "--devices", f, "power-up", "erase",
                      "program", "power-down"});
  ASSERT_EQ(r.status, 0) << r.out;
  Process held(Launch{{"run", "--scheme", "1", "--sockets", "2", "--fill", "device", "--devices", f, "power-up", "erase",
                       "program", "verify", "power-down"}});
  // The temporary's appearance shows that the other run has the file in hand. The wait gives up
  // after 20,000 steps of 500 microseconds, about 10 seconds.
  for (int i = 0; i < 20000 && !fs::exists(f + ".tmp"); ++i) std::this_thread::sleep_for(std::chrono::microseconds(500));
  r = Progsim({"dump", "--devices", f, "--socket", "1", "--out", Path("block0.raw"), "--blocks", "0-0"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadBytes(Path("block0.raw")), ImageBlock(0));
  const bool still_held = held.Running();
  r = Progsim({"run", "--scheme", "1", "--sockets", "3", "--devices", f, "power-up", "power-down"});
  // A refusal is demanded only if the holder was alive both before and after the third run. If it
  // ended in between, either outcome is legitimate.
  if (still_held && held.Running()) {
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_TRUE(Contains(r.out, "is in use by another run")) << r.out;
  }
  r = held.Finish();
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(ProgsimFiles, ImagesMustBeRegularFiles) {
  const std::string fifo = Path("image.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string image;
    const char* kind;
  } rows[] = {{fifo, "a FIFO"}, {"/dev/zero", "a character device"}, {dir.string(), "a folder"}};
  // The FIFO has no writer, so an ordinary open for reading would block, and /dev/zero never ends.
  for (const auto& row : rows) {
    // A hang or an unbounded read would run into the time limit.
    const Result r = Progsim(Launch{{"run", "--scheme", "1", "--image", row.image, "power-up", "power-down"}}, 10);
    EXPECT_FALSE(r.timed_out) << row.image;
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_TRUE(Contains(r.out, "image file " + row.image + ": not a regular file (" + row.kind + ")")) << r.out;
  }
}

TEST_F(ProgsimFiles, OtpJobsWithAShortImageGiveTheWindowError) {
  const std::string image = Path("one-block.bin");
  WriteImage(image, 1);
  for (const char* job : {"otp-read", "otp-verify", "otp-program"}) {
    const Result r = Progsim({"run", "--scheme", "1", "--image", image, "power-up", job, "power-down"});
    EXPECT_EQ(r.status, 3) << r.out;
    EXPECT_TRUE(Contains(r.out, std::string(job) + ": fatal error 40 at ")) << r.out;
    EXPECT_TRUE(Contains(r.out, "OTP sector lies outside the image window")) << r.out;
  }
}

TEST_F(ProgsimFiles, DeviceJobsNeedAPowerUpFirst) {
  const std::string f = Path("never.dev");
  for (const char* job : {"program", "verify", "read", "erase", "id-check"}) {
    const Result r = Progsim({"run", "--scheme", "1", "--devices", f, job, "power-down"});
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_TRUE(Contains(r.out, std::string("job '") + job + "' comes before the first power-up")) << r.out;
    // The order of the jobs is checked before the devices file is created, so a refused run leaves
    // neither the file nor its temporary.
    EXPECT_FALSE(fs::exists(f));
    EXPECT_FALSE(fs::exists(f + ".tmp"));
  }
  // A power-down with no power-up before it is allowed.
  const Result r = Progsim({"run", "--scheme", "1", "power-down"});
  EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(ProgsimFiles, SettingsFilesFromEditors) {
  const std::string ok = Path("editor.settings"), nul = Path("nul.settings");
  // EF BB BF is the UTF-8 byte order mark. Together with the CR LF line ends below, it must not
  // become part of a setting's name or value.
  WriteBytes(ok, Bytes{0xEF, 0xBB, 0xBF});
  std::ofstream(ok, std::ios::binary | std::ios::app) << "# saved on another system\r\nBad block handling type = 1\r\n";
  Result r = Progsim({"run", "--settings", ok, "power-up", "power-down"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Contains(r.out, "Bad blocking scheme = Skip Bad Blocks")) << r.out;

  const char with_nul[] = "Bad block handling type = 1\nBad Block Marker\0Offset = 0\n";
  std::ofstream(nul, std::ios::binary) << std::string(with_nul, sizeof with_nul - 1);
  r = Progsim({"run", "--settings", nul, "power-up", "power-down"});
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_TRUE(Contains(r.out, "settings file " + nul + " line 2: a NUL byte")) << r.out;
}

}  // namespace
