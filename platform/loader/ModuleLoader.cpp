#include "ModuleLoader.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gelf.h>
#include <libelf.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "ose_sim.h"

namespace sim {
namespace {

constexpr u32 LMCON_MAGIC = 0x2BAD4ADA;
constexpr size_t LMCON_BYTES = 4164;
// A block of the minimum 4,164 bytes has 4,096 left from this offset on.
constexpr size_t LMCON_TEXT_OFFSET = 68;
constexpr size_t SIG_TITLE_BYTES = 40;
constexpr size_t SIG_BYTES = 1040;
constexpr u32 SIG_END_MODULE = 252;

// Assembles a big-endian word whatever the host's byte order: 00 00 10 44 gives 4164. It does not
// check bounds, so callers test the block's size first.
u32 Word(const std::vector<u8>& b, size_t at) {
  return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3];
}

// Stops at the first zero byte, so a field filled to its full length needs no terminator.
std::string ZeroPadded(const std::vector<u8>& b, size_t at, size_t len) {
  std::string s;
  for (size_t i = at; i < at + len && i < b.size() && b[i]; ++i) s += char(b[i]);
  return s;
}

// "A=1", an empty line, "B=x=y" and "C" give A with "1", B with "x=y" and C with an empty value.
// The last line needs no newline.
NameValues Lines(const std::string& text) {
  NameValues out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    const size_t eq = line.find('=');
    if (!line.empty()) out.emplace_back(line.substr(0, eq), eq == std::string::npos ? "" : line.substr(eq + 1));
    pos = end + 1;
  }
  return out;
}

// The first of several equal names wins, and a missing name looks the same as an empty value.
std::string Lookup(const NameValues& lines, const std::string& name) {
  for (const auto& l : lines)
    if (l.first == name) return l.second;
  return {};
}

std::vector<u8> Section(const std::string& path, const char* name) {
  // libelf requires this version handshake before elf_begin.
  if (elf_version(EV_CURRENT) == EV_NONE) throw std::runtime_error("libelf cannot be initialised");
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open module file " + path);
  Elf* elf = elf_begin(fd, ELF_C_READ, nullptr);
  std::vector<u8> bytes;
  bool found = false;
  size_t shstrndx = 0;
  if (elf && elf_kind(elf) == ELF_K_ELF && elf_getshdrstrndx(elf, &shstrndx) == 0) {
    for (Elf_Scn* scn = elf_nextscn(elf, nullptr); scn; scn = elf_nextscn(elf, scn)) {
      GElf_Shdr shdr;
      if (!gelf_getshdr(scn, &shdr)) continue;
      const char* sname = elf_strptr(elf, shstrndx, shdr.sh_name);
      if (!sname || std::string(sname) != name) continue;
      Elf_Data* data = elf_getdata(scn, nullptr);
      if (data && data->d_buf) {
        const u8* p = static_cast<const u8*>(data->d_buf);
        // Copied out because libelf's buffer is gone after elf_end.
        bytes.assign(p, p + data->d_size);
      }
      // A section without data still counts as found and comes back empty; the parsers then refuse
      // it as too short.
      found = true;
      break;
    }
  }
  // Taken before elf_end frees the handle. The throws wait until the handle and descriptor are
  // closed, so neither leaks.
  const bool is_elf = elf && elf_kind(elf) == ELF_K_ELF;
  if (elf) elf_end(elf);
  close(fd);
  if (!is_elf) throw std::runtime_error(path + " is not an ELF file");
  if (!found) throw std::runtime_error(path + " has no " + name + " section");
  return bytes;
}

}  // namespace

std::string LmconBlock::Get(const std::string& name) const { return Lookup(lines, name); }
std::string AlgoSigBlock::Get(const std::string& name) const { return Lookup(lines, name); }

LmconBlock ParseLmcon(const std::vector<u8>& raw) {
  if (raw.size() < LMCON_BYTES) throw std::runtime_error(".lmcon is shorter than 4,164 bytes");
  LmconBlock b;
  b.raw = raw;
  b.magic = Word(raw, 0);
  if (b.magic != LMCON_MAGIC) throw std::runtime_error(".lmcon magic word is wrong");
  b.text_area_bytes = Word(raw, 4);
  b.text_used_bytes = Word(raw, 8);
  b.self_address = Word(raw, 20);
  b.title = ZeroPadded(raw, 36, 32);
  // The sums are done in 64 bits so that a huge size word cannot wrap past the test. In a
  // 4,164-byte block an area of 4096 just fits, since 68 + 4096 = 4164, and 4097 is refused.
  if (u64(b.text_used_bytes) > b.text_area_bytes || LMCON_TEXT_OFFSET + u64(b.text_area_bytes) > raw.size())
    throw std::runtime_error(".lmcon text sizes do not fit the block");
  b.lines = Lines(std::string(raw.begin() + LMCON_TEXT_OFFSET, raw.begin() + LMCON_TEXT_OFFSET + b.text_used_bytes));
  return b;
}

AlgoSigBlock ParseAlgoSig(const std::vector<u8>& raw) {
  if (raw.size() < SIG_BYTES) throw std::runtime_error(".algo_sig is shorter than 1,040 bytes");
  AlgoSigBlock b;
  b.raw = raw;
  b.title = ZeroPadded(raw, 0, SIG_TITLE_BYTES);
  // The lines take up the 1,000 bytes after the title, up to the first zero.
  b.lines = Lines(ZeroPadded(raw, SIG_TITLE_BYTES, SIG_BYTES - SIG_TITLE_BYTES));
  return b;
}

LmconBlock ReadLmcon(const std::string& path) { return ParseLmcon(Section(path, ".lmcon")); }
AlgoSigBlock ReadAlgoSig(const std::string& path) { return ParseAlgoSig(Section(path, ".algo_sig")); }

LoadedModule::LoadedModule(const std::string& path) {
  m_lmcon = ReadLmcon(path);
  m_sig = ReadAlgoSig(path);
  const std::string main_name = m_lmcon.Get("OSE_LM_MAIN_NAME");
  if (main_name.empty()) throw std::runtime_error(".lmcon names no main process");
  // Loading runs the module's static initialisers (its services first, then every scheme's
  // registration) before anything of it starts.
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // RTLD_NOW resolves functions at load, so a missing one is reported here and not in the middle
  // of a job.
  if (!m_handle) throw std::runtime_error(std::string("cannot load module: ") + dlerror());
  // dlsym looks up the plain name, so the module must export lm_main with C linkage.
  auto entry = reinterpret_cast<ose::OSENTRYPOINT>(dlsym(m_handle, "lm_main"));
  if (!entry) throw std::runtime_error("module has no entry lm_main");
  // Base 0 accepts both "4096" and "0x1000"; an absent line reads as 0.
  const u32 stack = u32(std::strtoul(m_lmcon.Get("OSE_LM_MAIN_STACK_SIZE").c_str(), nullptr, 0));
  const u32 prio = u32(std::strtoul(m_lmcon.Get("OSE_LM_MAIN_PRIORITY").c_str(), nullptr, 0));
  // The module's processes form a block of their own.
  m_main = ose::create_process(main_name.c_str(), entry, stack, ose::OSPRIORITY(prio), ose::NEW_BLOCK);
  ose::start(m_main);
}

bool LoadedModule::End(unsigned timeout_ms) {
  // A module known to have ended gets no second signal, so the destructor may follow an explicit
  // End. After a timeout, another call sends the signal again and waits anew.
  if (m_ended) return true;
  ose::SIGNAL* sig = ose::alloc(sizeof(ose::SIGSELECT), SIG_END_MODULE);
  ose::send(&sig, m_main);
  // Waits on the whole block, so processes the main one created within it count too.
  m_ended = WaitBlockEnded(ose::get_bid(m_main), timeout_ms);
  return m_ended;
}

LoadedModule::~LoadedModule() {
  const bool ended = End(5000);
  JoinEndedProcesses();
  // Threads of a module that did not end still run its code: keep it loaded.
  if (ended && m_handle) dlclose(m_handle);
}

}  // namespace sim
