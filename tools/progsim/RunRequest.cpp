#include "RunRequest.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "HostFile.h"

namespace progsim {
namespace {

constexpr const char* SCHEME_SETTING = "Bad block handling type";
// The blocks and the OTP pages after them.
constexpr u64 MAX_IMAGE_BYTES = DEVICE_BYTES + u64(OTP_SECTORS) * PAGE_BYTES;

std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, sep)) out.push_back(part);
  if (!text.empty() && text.back() == sep) out.push_back("");
  return out;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

int Socket(const std::string& text, const std::string& arg) {
  u32 n = 0;
  if (!ParseNumber(text, &n) || n < 1 || n > SOCKETS)
    throw UsageError("socket '" + text + "' in '" + arg + "' is not 1 to 4");
  return int(n);
}

u32 Block(const std::string& text, const std::string& arg) {
  u32 b = 0;
  if (!ParseNumber(text, &b) || b >= DEVICE_BLOCKS)
    throw UsageError("block '" + text + "' in '" + arg + "' is not 0 to 4095");
  return b;
}

// A sign and digits, or 0x and hex digits: what an operator means as a number.
bool WrittenAsNumber(const std::string& text) {
  std::string t = text;
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) t.erase(0, 1);
  const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
  if (hex) t.erase(0, 2);
  if (t.empty()) return false;
  for (char c : t)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  return true;
}

std::vector<u8> ReadImage(const std::string& path) {
  u64 size = 0;
  std::string error;
  sim::Fd fd(sim::RegularFileOpen(path, &size, &error));
  if (fd.get() < 0) throw UsageError("image file " + path + ": " + error);
  if (size == 0) throw UsageError("image file " + path + " is empty");
  if (size > MAX_IMAGE_BYTES) throw UsageError("image file " + path + " is larger than the device");
  std::vector<u8> bytes;
  if (!sim::ReadExactly(fd.get(), size, &bytes, &error)) throw UsageError("image file " + path + ": " + error);
  return bytes;
}

// The length of the UTF-8 sequence at p (at most n bytes), or 0 when it is not one.
size_t Utf8Length(const u8* p, size_t n) {
  const u8 c = p[0];
  if (c < 0x80) return 1;
  size_t len = 0;
  u32 cp = 0, least = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, least = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, least = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
  return cp < least || cp > 0x10FFFF || surrogate ? 0 : len;
}

// Why a settings line is not text, or null: UTF-8 without control characters but tabs (and the
// carriage return of a CRLF ending).
const char* NotText(const std::string& line) {
  const u8* p = reinterpret_cast<const u8*>(line.data());
  const size_t n = line.size() - (!line.empty() && line.back() == '\r' ? 1 : 0);
  for (size_t i = 0; i < n;) {
    if (p[i] == 0) return "a NUL byte";
    if ((p[i] < 0x20 && p[i] != '\t') || p[i] == 0x7F) return "a control character: not text";
    const size_t len = Utf8Length(p + i, n - i);
    if (!len) return "not text (not UTF-8)";
    i += len;
  }
  return nullptr;
}

}  // namespace

const std::vector<std::string> JOB_NAMES = {"power-up", "id-check", "erase", "blank-check", "program",
                                            "verify", "read", "otp-program", "otp-verify", "otp-read",
                                            "otp-blank-check", "otp-protect", "power-down"};

bool ParseNumber(const std::string& text, u32* value) {
  const std::string t = Trim(text);
  if (t.empty() || t[0] == '-' || t[0] == '+') return false;
  const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
  const std::string digits = hex ? t.substr(2) : t;
  if (digits.empty()) return false;
  for (char c : digits)
    if (!(hex ? std::isxdigit(static_cast<unsigned char>(c)) : std::isdigit(static_cast<unsigned char>(c))))
      return false;
  errno = 0;
  const unsigned long long v = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
  if (errno || v > 0xFFFFFFFFull) return false;
  *value = u32(v);
  return true;
}

Setting ParseSetting(const std::string& assignment) {
  const size_t eq = assignment.find('=');
  if (eq == std::string::npos) throw UsageError("setting '" + assignment + "' is not NAME=VALUE");
  Setting s;
  s.name = Trim(assignment.substr(0, eq));
  s.text = Trim(assignment.substr(eq + 1));
  if (s.name.empty()) throw UsageError("setting '" + assignment + "' has no name");
  s.numeric = ParseNumber(s.text, &s.value);
  if (!s.numeric && WrittenAsNumber(s.text))
    throw UsageError("setting '" + s.name + "': '" + s.text + "' is not a number from 0 to 4294967295");
  return s;
}

std::vector<Setting> ReadSettingsFile(const std::string& path) {
  u64 size = 0;
  std::string error;
  sim::Fd fd(sim::RegularFileOpen(path, &size, &error));
  std::vector<u8> bytes;
  if (fd.get() < 0 || !sim::ReadExactly(fd.get(), size, &bytes, &error))
    throw UsageError("settings file " + path + ": " + error);
  std::string text(bytes.begin(), bytes.end());
  static const char BOM[] = "\xEF\xBB\xBF";  // what many editors put first
  if (text.compare(0, 3, BOM) == 0) text.erase(0, 3);
  std::vector<Setting> out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string where = "settings file " + path + " line " + std::to_string(number) + ": ";
    if (const char* why = NotText(line)) throw UsageError(where + why);
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    if (Trim(line).empty()) continue;
    try {
      out.push_back(ParseSetting(line));
    } catch (const UsageError& e) {
      throw UsageError(where + e.what());
    }
  }
  return out;
}

std::vector<int> ParseSockets(const std::string& list) {
  std::vector<int> out;
  for (const std::string& part : Split(list, ',')) {
    const int s = Socket(part, list);
    if (std::find(out.begin(), out.end(), s) != out.end())
      throw UsageError("socket " + part + " is named twice in '" + list + "'");
    out.push_back(s);
  }
  if (out.empty()) throw UsageError("no socket named");
  return out;
}

std::pair<int, std::vector<u32>> ParseBadBlocks(const std::string& arg) {
  const size_t colon = arg.find(':');
  if (colon == std::string::npos) throw UsageError("bad-block list '" + arg + "' is not SOCKET:BLOCK[,BLOCK...]");
  const int socket = Socket(arg.substr(0, colon), arg);
  std::vector<u32> blocks;
  for (const std::string& b : Split(arg.substr(colon + 1), ',')) blocks.push_back(Block(b, arg));
  if (blocks.empty()) throw UsageError("bad-block list '" + arg + "' names no block");
  return {socket, blocks};
}

Fault ParseFault(const std::string& arg) {
  const std::vector<std::string> f = Split(arg, ':');
  if (f.size() < 2) throw UsageError("fault '" + arg + "' is not SOCKET:KIND:BLOCK[:PAGE]");
  Fault fault;
  fault.socket = Socket(f[0], arg);
  const std::string& kind = f[1];
  bool needs_block = true;
  if (kind == "program") {
    fault.kind = FaultKind::Program;
  } else if (kind == "erase") {
    fault.kind = FaultKind::Erase;
  } else if (kind.rfind("flip", 0) == 0) {
    fault.kind = FaultKind::Flip;
    if (kind.size() > 4 && (!ParseNumber(kind.substr(4), &fault.bits) || fault.bits == 0 || fault.bits > 64))
      throw UsageError("fault '" + arg + "': flipN takes 1 to 64 bits");
  } else if (kind == "busy") {
    fault.kind = FaultKind::Busy;
  } else if (kind == "id") {
    fault.kind = FaultKind::Id;
    needs_block = false;
  } else if (kind == "dead") {
    fault.kind = FaultKind::Dead;
    needs_block = false;
  } else {
    throw UsageError("fault '" + arg + "': kind '" + kind + "' is not program, erase, flip, flipN, busy, id or dead");
  }
  if (!needs_block) {
    if (f.size() > 2) throw UsageError("fault '" + arg + "': " + kind + " takes no block");
    return fault;
  }
  if (kind == "busy" && f.size() == 2) return fault;  // busy from the first command on
  if (f.size() < 3 || f.size() > 4) throw UsageError("fault '" + arg + "' is not SOCKET:KIND:BLOCK[:PAGE]");
  fault.block = Block(f[2], arg);
  if (f.size() == 4) {
    u32 page = 0;
    if (!ParseNumber(f[3], &page) || page >= PAGES_PER_BLOCK)
      throw UsageError("page '" + f[3] + "' in '" + arg + "' is not 0 to 63");
    fault.page = int(page);
  }
  return fault;
}

u32 ParseWorkSpace(const std::string& text, const std::string& where) {
  u32 bytes = 0;
  if (!ParseNumber(text, &bytes) || bytes == 0 || bytes > DEVICE_BYTES)
    throw UsageError(where + ": '" + text + "' is not 1 to " + std::to_string(DEVICE_BYTES) + " bytes");
  return bytes;
}

u32 ParseFill(const std::string& text) {
  if (Trim(text) == "device") return DEVICE_BLOCKS;
  u32 blocks = 0;
  if (!ParseNumber(text, &blocks) || blocks == 0 || blocks > DEVICE_BLOCKS)
    throw UsageError("--fill: '" + text + "' is not 1 to 4096 blocks or 'device'");
  return blocks;
}

void CheckJobs(const std::vector<std::string>& jobs) {
  if (jobs.empty()) throw UsageError("no job named");
  for (const std::string& j : jobs)
    if (std::find(JOB_NAMES.begin(), JOB_NAMES.end(), j) == JOB_NAMES.end()) {
      std::string all;
      for (const std::string& n : JOB_NAMES) all += (all.empty() ? "" : ", ") + n;
      throw UsageError("unknown job '" + j + "' (jobs: " + all + ")");
    }
  // The devices are scanned at power-up: a job on them before it would run on unscanned devices.
  for (const std::string& j : jobs) {
    if (j == "power-up") break;
    if (j != "power-down") throw UsageError("job '" + j + "' comes before the first power-up");
  }
}

RunPlan Plan(const RunOptions& o) {
  RunPlan plan;
  CheckJobs(o.jobs);
  plan.jobs = o.jobs;
  plan.active = ParseSockets(o.sockets);
  std::vector<Setting> given;
  if (!o.settings_file.empty()) given = ReadSettingsFile(o.settings_file);
  for (const std::string& a : o.sets) given.push_back(ParseSetting(a));
  for (const Setting& s : given) {
    if (s.name == WORKSPACE_SETTING)
      plan.workspace = ParseWorkSpace(s.text, std::string("setting '") + WORKSPACE_SETTING + "'");
    else
      plan.settings.push_back(s);
    if (s.name != WORKSPACE_SETTING && std::find(plan.named.begin(), plan.named.end(), s.name) == plan.named.end())
      plan.named.push_back(s.name);
  }
  if (!o.workspace.empty()) plan.workspace = ParseWorkSpace(o.workspace, "--workspace");
  if (o.scheme >= 0) plan.settings.push_back({SCHEME_SETTING, true, u32(o.scheme), std::to_string(o.scheme)});
  for (const std::string& b : o.bad) {
    const auto bb = ParseBadBlocks(b);
    plan.bad.push_back({bb.first, bb.second, false});
  }
  for (const std::string& b : o.bad_page_zero) {
    const auto bb = ParseBadBlocks(b);
    plan.bad.push_back({bb.first, bb.second, true});
  }
  for (const std::string& f : o.faults) plan.faults.push_back(ParseFault(f));
  const u32 fill = o.fill.empty() ? 0 : ParseFill(o.fill);

  if (!o.image_file.empty()) {
    plan.image = ReadImage(o.image_file);
    if (plan.image.empty()) throw UsageError("image file " + o.image_file + " is empty");
  } else {
    plan.image = DefaultImage(DEFAULT_IMAGE_BLOCKS);
  }
  // The job windows cover whole blocks: the image's last block is padded with FF, and a fill
  // takes the windows further. Beyond the blocks come the OTP pages, as the image has them.
  const u64 size = plan.image.size();
  plan.image_blocks = std::max(u32((std::min(size, DEVICE_BYTES) + BLOCK_BYTES - 1) / BLOCK_BYTES), fill);
  if (size < u64(plan.image_blocks) * BLOCK_BYTES)
    plan.image_note = "image: " + std::to_string(size) + " bytes, padded with FF to " +
                      std::to_string(plan.image_blocks) + (plan.image_blocks == 1 ? " block" : " blocks");
  return plan;
}

std::vector<u8> DefaultImage(u32 blocks) {
  std::vector<u8> image(size_t(blocks) * BLOCK_BYTES);
  u32 x = 0x2545F491;
  for (size_t i = 0; i < image.size(); ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    image[i] = u8(x >> 24);
  }
  // The spare areas are erased, as in an image without ECC: no byte of them reads as a bad-block
  // mark, wherever a scheme looks for one.
  for (size_t p = 0; p < image.size() / PAGE_BYTES; ++p)
    std::fill(image.begin() + long(p * PAGE_BYTES + 2048), image.begin() + long((p + 1) * PAGE_BYTES), u8(0xFF));
  return image;
}

}  // namespace progsim
