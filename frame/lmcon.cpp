// The two blocks the firmware's loader reads from the module file before it starts the module: the
// load-module configuration (.lmcon) and the algorithm signature (.algo_sig). The module never
// reads them itself. Both are byte arrays built at compile time, every word written big-endian
// byte by byte, so that they come out the same from any compiler host.
#include <array>
#include <cstddef>

#include "basetypes.h"

#ifndef LM_BUILD_IDENTITY
#define LM_BUILD_IDENTITY "3090447E"
#endif
#ifndef LM_BUILD_DATE
#define LM_BUILD_DATE "January 1 2026 00:00:00"
#endif
#ifndef LM_SIGNATURE
#define LM_SIGNATURE "0000000000000000000000000000000000000000000000000000000000"
#endif

namespace {

constexpr u32 LMCON_MAGIC = 0x2BAD4ADA;
constexpr size_t LMCON_TEXT_OFFSET = 68;
constexpr size_t LMCON_TEXT_BYTES = 4096;
constexpr size_t LMCON_BYTES = LMCON_TEXT_OFFSET + LMCON_TEXT_BYTES;  // 4,164
constexpr size_t LMCON_TITLE_OFFSET = 36;
constexpr size_t LMCON_SELF_OFFSET = 20;  // the block's own address, for the loader to relocate

constexpr size_t SIG_TITLE_BYTES = 40;
constexpr size_t SIG_TEXT_BYTES = 1000;
constexpr size_t SIG_BYTES = SIG_TITLE_BYTES + SIG_TEXT_BYTES;  // 1,040
constexpr size_t SIG_SECTION_BYTES = 1052;

constexpr const char LMCON_TEXT[] =
    "OSE_LM_IDENTITY=" LM_BUILD_IDENTITY "\n"
    "OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n"
    "OSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\n"
    "OSE_LM_POOL_SIZE=0x8000\n"
    "OSE_LM_SUPERVISOR_MODE=YES\n"
    "OSE_LM_MAIN_NAME=" LM_BUILD_IDENTITY "\n"
    "OSE_LM_MAIN_STACK_SIZE=0x1000\n"
    "OSE_LM_MAIN_PRIORITY=20\n";
static_assert(sizeof(LMCON_TEXT) - 1 == 0x10E, "the configuration text is 270 bytes");

constexpr const char SIG_TEXT[] =
    "OS=OSE 4.3.1\n"
    "Compiler=GCC " __VERSION__ "\n"
    "Builddate=" LM_BUILD_DATE "\n"
    "Encryption=1\n"
    "Signature=" LM_SIGNATURE;
static_assert(sizeof(SIG_TEXT) <= SIG_TEXT_BYTES, "the signature text fits its area");

template <size_t N>
constexpr void PutWord(std::array<u8, N>& a, size_t at, u32 v) {
  a[at] = u8(v >> 24);
  a[at + 1] = u8(v >> 16);
  a[at + 2] = u8(v >> 8);
  a[at + 3] = u8(v);
}

template <size_t N>
constexpr void PutText(std::array<u8, N>& a, size_t at, const char* text, size_t len) {
  for (size_t i = 0; i < len; ++i) a[at + i] = u8(text[i]);
}

constexpr size_t Length(const char* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

constexpr std::array<u8, LMCON_BYTES> MakeLmcon() {
  std::array<u8, LMCON_BYTES> a{};
  PutWord(a, 0, LMCON_MAGIC);
  PutWord(a, 4, LMCON_TEXT_BYTES);
  PutWord(a, 8, sizeof(LMCON_TEXT) - 1);
  PutWord(a, LMCON_SELF_OFFSET, 0);
  PutText(a, LMCON_TITLE_OFFSET, "OSE load module", Length("OSE load module"));
  PutText(a, LMCON_TEXT_OFFSET, LMCON_TEXT, sizeof(LMCON_TEXT) - 1);
  return a;
}

struct SigSection {
  std::array<u8, SIG_BYTES> block;
  std::array<u8, SIG_SECTION_BYTES - SIG_BYTES> pad;
};

constexpr SigSection MakeSig() {
  SigSection s{};
  PutText(s.block, 0, "Veltrano Corporation Algorithm", Length("Veltrano Corporation Algorithm"));
  // The last line ends with a zero byte: the terminator of SIG_TEXT.
  PutText(s.block, SIG_TITLE_BYTES, SIG_TEXT, sizeof(SIG_TEXT));
  return s;
}

}  // namespace

extern "C" {
__attribute__((section(".lmcon"), used)) const std::array<u8, LMCON_BYTES> lm_configuration = MakeLmcon();
__attribute__((section(".algo_sig"), used)) const SigSection algo_sig_section = MakeSig();
}

// The symbol names the 1,040-byte block; the section around it is padded to 1,052.
asm(".globl algo_signature\n"
    ".set algo_signature, algo_sig_section\n"
    ".type algo_signature, %object\n"
    ".size algo_signature, 1040\n");
