#include "Run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "FlashAlg64.h"
#include "Session.h"
#include "Setup.h"
#include "ose_sim.h"

namespace progsim {
namespace {

constexpr u32 OTP_FIRST_SECTOR = DEVICE_BLOCKS;
constexpr u64 OTP_IMAGE_OFFSET = DEVICE_BYTES;

// The firmware's current-operation codes for DevOpGet.
constexpr u32 DEVOP_BLANK = 1, DEVOP_ERASE = 2, DEVOP_PROGRAM = 3, DEVOP_PROTECT = 4, DEVOP_VERIFY = 5,
              DEVOP_READ = 13;

const char* OpName(u32 op) {
  switch (op) {
    case 0: return "ID check";
    case AlgorithmTypes::BLANK_CHECK: return "blank check";
    case AlgorithmTypes::ERASE: return "erase";
    case AlgorithmTypes::PROGRAM: return "program";
    case AlgorithmTypes::PROTECT: return "protect";
    case AlgorithmTypes::VERIFY: return "verify";
    case AlgorithmTypes::READ: return "read";
    case AlgorithmTypes::BBMARK_STYLE: return "bad-block mark";
    default: return "operation";
  }
}

// "SktN bad blocks= < COUNT>" in an event-log line: the count of bad blocks the scheme posted for
// socket N (1..4).
bool PostedBadBlocks(const std::string& line, int* socket, int* count) {
  static const std::string KEY = " bad blocks=";
  const auto blank = [&](size_t i) { return i < line.size() && (line[i] == ' ' || line[i] == '\t'); };
  for (size_t at = line.find(KEY); at != std::string::npos; at = line.find(KEY, at + 1)) {
    if (at < 4 || line.compare(at - 4, 3, "Skt") != 0 || line[at - 1] < '1' || line[at - 1] > '4') continue;
    size_t i = at + KEY.size();
    while (blank(i)) ++i;
    if (i >= line.size() || line[i] != '<') continue;
    ++i;
    while (blank(i)) ++i;
    const size_t digits = i;
    long n = 0;
    for (; i < line.size() && i - digits < 9 && line[i] >= '0' && line[i] <= '9'; ++i) n = n * 10 + (line[i] - '0');
    if (i == digits || i >= line.size() || line[i] != '>') continue;
    *socket = line[at - 1] - '0';
    *count = int(n);
    return true;
  }
  return false;
}

std::string BlockRange(u32 first, u32 last) {
  return std::to_string(first) + (last == first ? "" : "-" + std::to_string(last));
}

// "block 7", "blocks 4094-4095", "blocks 3, 10-12": ascending block numbers, runs as ranges.
std::string BlockList(const std::vector<u32>& blocks) {
  std::string out;
  for (size_t i = 0; i < blocks.size();) {
    size_t j = i;
    while (j + 1 < blocks.size() && blocks[j + 1] == blocks[j] + 1) ++j;
    out += (out.empty() ? "" : ", ") + BlockRange(blocks[i], blocks[j]);
    i = j + 1;
  }
  return (blocks.size() == 1 ? "block " : "blocks ") + out;
}

struct SocketReport {
  bool active = false;
  bool failed = false;
  std::vector<std::string> failures;
  int bad_blocks = -1;  // as the scheme posted them
};

class Runner {
 public:
  explicit Runner(const RunOptions& o) : m_opt(o) {}

  int Go() {
    m_plan = Plan(m_opt);
    if (!m_opt.devices_file.empty()) HoldDevicesFile();
    m_session.reset(new sim::Session(m_opt.module));
    sim::Board& board = m_session->board();
    sim::Firmware& fw = m_session->firmware();
    SetUpDevices(board);
    FirmwareSetUp(fw, m_plan);
    if (!m_plan.image_note.empty()) std::printf("%s\n", m_plan.image_note.c_str());
    if (!m_session->ExchangePointers()) throw std::runtime_error("the module did not answer the pointer exchange");
    // From here on, a setting read as a number that holds other text ends the job where it is read.
    if (!fw.text_for_number.empty()) throw UsageError(fw.text_for_number.front().what());
    fw.stop_on_text_for_number = true;
    m_alg = static_cast<FlashAlg64*>(static_cast<FlashAlg*>(m_session->algorithm()));
    const bool tty = isatty(2);
    fw.progress = tty ? std::function<void(u32)>([this](u32 n) { Progress(n); }) : nullptr;

    int status = EXIT_PASS;
    size_t posted = 0;
    bool ran_any = false;
    try {
      Job("initialize", [&] { return m_alg->Initialize(); }, 0);
      for (const std::string& job : m_plan.jobs) {
        m_job = job;
        ran_any = true;
        const int result = RunJob(job);
        posted = PrintLog(posted);
        if (tty) std::fprintf(stderr, "\r%-40s\r", "");
        std::printf("%s: %s\n", job.c_str(), ResultText(result).c_str());
        if (job == "program" || job == "verify") LeftOutOfWindow(job);
        if (result != ALG_OK) status = EXIT_SOCKET_FAILED;
        if (result == ALG_ABORTED) break;
      }
    } catch (const sim::FirmwareError& e) {
      PrintLog(posted);
      std::printf("%s: fatal error %u at %s line %u: %s\n", m_job.c_str(), unsigned(e.code), e.file.c_str(),
                  unsigned(e.line), e.message.empty() ? "(no message)" : e.message.c_str());
      status = EXIT_FATAL;
    } catch (const sim::SettingNotNumber& e) {
      // A usage error found only when the module reads the setting: the run ends here and the
      // devices file is not saved, so that it holds what it held before the run.
      PrintLog(posted);
      End();
      std::string text = e.what();
      if (m_devices) text += "; devices file " + m_opt.devices_file + " left as it was";
      throw UsageError(text);
    }
    End();
    if (status != EXIT_FATAL) status = Table(status);
    UnreadSettings();
    if (ran_any && m_devices && !SaveDevices(board)) status = EXIT_SAVE_FAILED;
    return status;
  }

 private:
  // The devices file is this run's from here to the save, and is read and checked whole before
  // the module starts: a damaged file is refused before any job, and left as it is.
  void HoldDevicesFile() {
    const std::string& path = m_opt.devices_file;
    m_devices.reset(new sim::DevicesFileLock(path));
    if (m_devices->state() == sim::DevicesFileLock::State::IN_USE)
      throw UsageError("devices file " + path + " is in use by another run");
    std::string error;
    if (!m_devices->Read(&m_device_bytes, &m_devices_exist, &error) ||
        (m_devices_exist && !sim::CheckDevices(m_device_bytes, &error)))
      throw UsageError("devices file " + path + ": " + error);
  }

  void SetUpDevices(sim::Board& board) {
    if (m_devices_exist) {
      std::string error;
      if (!sim::LoadDevices(board, m_device_bytes, &error))
        throw UsageError("devices file " + m_opt.devices_file + ": " + error);
      std::vector<u8>().swap(m_device_bytes);
      if (!m_plan.bad.empty())
        std::fprintf(stderr, "progsim: --bad ignored: the devices already exist in %s\n", m_opt.devices_file.c_str());
    }
    DevicesSetUp(board, m_plan, !m_devices_exist);
  }

  void End() {
    sim::Firmware& fw = m_session->firmware();
    fw.progress = nullptr;
    fw.stop_on_text_for_number = false;
    m_session->Destroy();
  }

  // The special features given that nothing in the run asked for: misspelt, or not this scheme's.
  void UnreadSettings() {
    const std::set<std::string>& asked = m_session->firmware().SettingsAsked();
    for (const std::string& name : m_plan.named)
      if (!asked.count(name)) std::printf("setting '%s' was not read by this run\n", name.c_str());
  }

  // The blocks the scheme selected itself (its tables, mirrors, headers) beyond the job's window:
  // the job's loop ends with the window, so they are neither programmed nor verified.
  void LeftOutOfWindow(const std::string& job) {
    const std::vector<u32> left = m_session->firmware().SelectedByModule(1, ImageBlocks(), DEVICE_BLOCKS);
    if (left.empty()) return;
    const bool one = left.size() == 1;
    const std::string window = BlocksText(0, ImageBlocks() - 1);
    std::printf("%s: %s that the scheme selected %s beyond the job's window (%s) and %s not %s; --fill device "
                "takes the window to the device's end\n",
                job.c_str(), BlockList(left).c_str(), one ? "lies" : "lie", window.c_str(), one ? "was" : "were",
                job == "program" ? "programmed" : "verified");
  }

  u32 ImageBlocks() const { return m_plan.image_blocks; }

  ImagePageInfo BlockWindow() {
    return m_session->firmware().PageInfo(0, ImageBlocks(), 0, ImageBlocks() * BLOCK_BYTES);
  }

  ImagePageInfo OtpWindow() {
    // The OTP pages follow the blocks in the image; an image that stops short gives none.
    return m_session->firmware().PageInfo(OTP_FIRST_SECTOR, OTP_SECTORS, OTP_IMAGE_OFFSET, OTP_SECTORS * PAGE_BYTES);
  }

  int Job(const char* name, const std::function<int()>& fn, u32 devop) {
    m_job = name;
    m_session->firmware().SetDevOp(devop);
    return fn();
  }

  int RunJob(const std::string& job) {
    FlashAlg64* a = m_alg;
    if (job == "power-up") return Job("power-up", [&] { return a->PowerUp(); }, 0);
    if (job == "power-down") return Job("power-down", [&] { return a->PowerDown(); }, 0);
    if (job == "id-check") return Job("id-check", [&] { return a->IDCheck() ? ALG_OK : ALG_BLANK_FAIL; }, 0);
    if (job == "erase") return Job("erase", [&] { return a->Erase(); }, DEVOP_ERASE);
    if (job == "blank-check") return Job("blank-check", [&] { return a->BlankCheck(); }, DEVOP_BLANK);
    if (job == "program") return Job("program", [&] { ImagePageInfo i = BlockWindow(); return a->Program(i); }, DEVOP_PROGRAM);
    if (job == "verify") return Job("verify", [&] { ImagePageInfo i = BlockWindow(); return a->Verify(i); }, DEVOP_VERIFY);
    if (job == "read") return ReadJob(BlockWindow(), 0, ImageBlocks());
    if (job == "otp-program") return Job("otp-program", [&] { ImagePageInfo i = OtpWindow(); return a->Program(i); }, DEVOP_PROGRAM);
    if (job == "otp-verify") return Job("otp-verify", [&] { ImagePageInfo i = OtpWindow(); return a->Verify(i); }, DEVOP_VERIFY);
    if (job == "otp-read") return ReadJob(OtpWindow(), OTP_IMAGE_OFFSET, OTP_SECTORS);
    if (job == "otp-blank-check") return Job("otp-blank-check", [&] { return a->BlankCheck(); }, DEVOP_BLANK);
    if (job == "otp-protect") return Job("otp-protect", [&] { return a->Protect(); }, DEVOP_PROTECT);
    throw UsageError("unknown job '" + job + "'");
  }

  // A read fills a buffer of the window's size from the devices and compares it with the image.
  int ReadJob(ImagePageInfo window, u64 image_offset, u32 sectors) {
    // The window's size as the algorithm reckons it; an image that stops short of the window's
    // start gives an empty one, which the read buffer keeps: its end before its start, both within
    // the buffer.
    const std::uintptr_t beg = reinterpret_cast<std::uintptr_t>(window.beg_data_p);
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(window.end_data_p);
    const u64 bytes = last >= beg ? u64(last - beg) + 1 : 0;
    std::vector<u8> buffer(bytes + 1, 0xFF);
    ImagePageInfo info = window;
    info.beg_data_p = buffer.data() + (bytes ? 0 : 1);
    info.end_data_p = buffer.data() + (bytes ? bytes - 1 : 0);
    const int result = Job(m_job.c_str(), [&] { return m_alg->Read(info); }, DEVOP_READ);
    if (result == ALG_OK) {
      const sim::Firmware& fw = m_session->firmware();
      const bool same = image_offset + bytes <= fw.ImageSize() &&
                        std::equal(buffer.begin(), buffer.begin() + long(bytes), fw.ImageData() + image_offset);
      std::printf("read: %llu bytes of %u sectors %s the image\n", static_cast<unsigned long long>(bytes),
                  unsigned(sectors), same ? "equal" : "differ from");
    }
    return result;
  }

  size_t PrintLog(size_t from) {
    const std::vector<std::string>& log = m_session->firmware().EventLog();
    for (size_t i = from; i < log.size(); ++i) {
      std::printf("  %s\n", log[i].c_str());
      int socket = 0, count = 0;
      if (PostedBadBlocks(log[i], &socket, &count)) m_posted_bad[socket] = count;
    }
    return log.size();
  }

  int Table(int status) {
    std::map<int, SocketReport> rows;
    for (int n = 1; n <= SOCKETS; ++n) {
      rows[n].active = std::find(m_plan.active.begin(), m_plan.active.end(), n) != m_plan.active.end();
      if (m_posted_bad.count(n)) rows[n].bad_blocks = m_posted_bad[n];
    }
    for (const sim::MisCompareCall& c : m_session->firmware().miscompares)
      for (int k = 0; k < SOCKETS; ++k)
        if (c.mask & (1u << k)) {
          SocketReport& r = rows[SOCKETS - k];
          r.failed = true;
          char text[96];
          std::snprintf(text, sizeof text, "%s (op %u) at 0x%08X (block %u, page %u)", OpName(c.op), unsigned(c.op),
                        unsigned(c.address), unsigned(c.address >> 12), unsigned(c.address & 0xFFF));
          r.failures.push_back(text);
        }
    std::printf("\nsocket  result   bad blocks  failures\n");
    bool any_failed = false;
    for (auto& [n, r] : rows) {
      std::string bad = r.bad_blocks < 0 ? "-" : std::to_string(r.bad_blocks);
      std::string result = !r.active ? "off" : r.failed ? "FAIL" : status == EXIT_PASS ? "pass" : "-";
      any_failed |= r.active && r.failed;
      std::printf("Skt%d    %-8s %-11s %s\n", n, result.c_str(), bad.c_str(),
                  r.failures.empty() ? "" : r.failures.front().c_str());
      for (size_t i = 1; i < r.failures.size() && i < 8; ++i) std::printf("%32s%s\n", "", r.failures[i].c_str());
      if (r.failures.size() > 8) std::printf("%32s(%zu more)\n", "", r.failures.size() - 8);
    }
    return any_failed ? EXIT_SOCKET_FAILED : status;
  }

  bool SaveDevices(sim::Board& board) {
    for (const Fault& f : m_plan.faults) board.device(SocketIndex(f.socket)).FaultsClear();  // faults last one run
    std::string error;
    if (m_devices->Save(board, &error)) return true;
    std::fprintf(stderr, "progsim: cannot save devices file %s: %s\n", m_opt.devices_file.c_str(), error.c_str());
    return false;
  }

  void Progress(u32 calls) {
    if (calls % 64 == 0) std::fprintf(stderr, "\r%s: %u", m_job.c_str(), unsigned(calls));
  }

  static std::string ResultText(int r) {
    switch (r) {
      case ALG_OK: return "done";
      case ALG_ABORTED: return "aborted (1)";
      case ALG_NOT_SUPPORTED: return "not supported (2)";
      case ALG_BLANK_FAIL: return "blank check or reset failed (3)";
      case ALG_PROGRAM_FAIL: return "program failed (6)";
      case ALG_PROTECT_FAIL: return "protect failed (7)";
      case ALG_ERASE_FAIL: return "erase failed (10)";
      case ALG_VERIFY_FAIL: return "verify failed (11)";
      case ALG_READ_FAIL: return "read failed (12)";
      default: return "result " + std::to_string(r);
    }
  }

  const RunOptions& m_opt;
  RunPlan m_plan;
  std::unique_ptr<sim::DevicesFileLock> m_devices;
  std::vector<u8> m_device_bytes;
  bool m_devices_exist = false;
  std::unique_ptr<sim::Session> m_session;
  FlashAlg64* m_alg = nullptr;
  std::string m_job;
  std::map<int, int> m_posted_bad;
};

}  // namespace

std::string BlocksText(u32 first, u32 last) { return (first == last ? "block " : "blocks ") + BlockRange(first, last); }

int Run(const RunOptions& options) {
  Runner r(options);
  return r.Go();
}

}  // namespace progsim
