#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "KSAlgorithm.h"
#include "ModuleLoader.h"
#include "Session.h"
#include "ose_sim.h"

namespace {

bool Digits(const std::string& s, size_t from, size_t n) {
  if (from + n > s.size()) return false;
  for (size_t i = from; i < from + n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// "Month D YYYY HH:MM:SS" with the month's English name and a day of one or two digits.
bool IsBuildDate(const std::string& s) {
  static const char* const MONTHS[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
  for (const char* month : MONTHS) {
    const std::string m = std::string(month) + " ";
    if (s.compare(0, m.size(), m) != 0) continue;
    size_t i = m.size();
    const size_t day = Digits(s, i, 2) ? 2 : Digits(s, i, 1) ? 1 : 0;
    if (!day || s.size() != i + day + 14) return false;
    i += day;
    return s[i] == ' ' && Digits(s, i + 1, 4) && s[i + 5] == ' ' && Digits(s, i + 6, 2) && s[i + 8] == ':' &&
           Digits(s, i + 9, 2) && s[i + 11] == ':' && Digits(s, i + 12, 2);
  }
  return false;
}

bool IsUpperHex(const std::string& s, size_t n) {
  if (s.size() != n) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c)) && (c < 'A' || c > 'F')) return false;
  return true;
}

u32 Word(const std::vector<u8>& b, size_t at) {
  return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3];
}

bool AllZero(const std::vector<u8>& b, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (b[i]) return false;
  return true;
}

TEST(ModuleFile, ConfigurationBlockBytes) {
  const sim::LmconBlock lm = sim::ReadLmcon(MODULE_FILE);
  const std::vector<u8>& raw = lm.raw;
  ASSERT_EQ(raw.size(), 4164u);
  EXPECT_EQ(raw[0], 0x2B);
  EXPECT_EQ(raw[1], 0xAD);
  EXPECT_EQ(raw[2], 0x4A);
  EXPECT_EQ(raw[3], 0xDA);
  EXPECT_EQ(Word(raw, 4), 0x1000u);
  EXPECT_EQ(Word(raw, 8), 0x10Eu);
  EXPECT_TRUE(AllZero(raw, 12, 20));
  EXPECT_TRUE(AllZero(raw, 24, 36));
  EXPECT_EQ(lm.title, "OSE load module");
  EXPECT_TRUE(AllZero(raw, 36 + 15, 68));
  const sim::NameValues expected = {
      {"OSE_LM_IDENTITY", "3090447E"},
      {"OSE_LM_STACK_SIZES", "64,128,256,512,0x400,0x800,0x1000,0x2000"},
      {"OSE_LM_SIGNAL_SIZES", "8,16,32,64,128,0x100,0x400,0x1000"},
      {"OSE_LM_POOL_SIZE", "0x8000"},
      {"OSE_LM_SUPERVISOR_MODE", "YES"},
      {"OSE_LM_MAIN_NAME", "3090447E"},
      {"OSE_LM_MAIN_STACK_SIZE", "0x1000"},
      {"OSE_LM_MAIN_PRIORITY", "20"},
  };
  EXPECT_EQ(lm.lines, expected);
  EXPECT_EQ(raw[68 + 0x10E - 1], '\n');
  EXPECT_TRUE(AllZero(raw, 68 + 0x10E, raw.size()));
}

TEST(ModuleFile, SignatureBlockBytes) {
  const sim::AlgoSigBlock sig = sim::ReadAlgoSig(MODULE_FILE);
  ASSERT_EQ(sig.raw.size(), 1052u);
  EXPECT_EQ(sig.title, "Veltrano Corporation Algorithm");
  EXPECT_TRUE(AllZero(sig.raw, 30, 40));
  ASSERT_EQ(sig.lines.size(), 5u);
  const char* names[] = {"OS", "Compiler", "Builddate", "Encryption", "Signature"};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(sig.lines[i].first, names[i]);
  EXPECT_EQ(sig.Get("OS"), "OSE 4.3.1");
  EXPECT_FALSE(sig.Get("Compiler").empty());
  EXPECT_TRUE(IsBuildDate(sig.Get("Builddate"))) << sig.Get("Builddate");
  EXPECT_EQ(sig.Get("Encryption"), "1");
  EXPECT_TRUE(IsUpperHex(sig.Get("Signature"), 58)) << sig.Get("Signature");
  // The last line ends with a zero byte; everything after it, padding included, is zero.
  size_t text_end = 40;
  while (sig.raw[text_end]) ++text_end;
  EXPECT_EQ(sig.raw[text_end - 1], sig.Get("Signature").back());
  EXPECT_TRUE(AllZero(sig.raw, text_end, sig.raw.size()));
}

TEST(ModuleFile, ParserRejectsDamagedBlocks) {
  std::vector<u8> raw = sim::ReadLmcon(MODULE_FILE).raw;
  raw[0] ^= 1;
  EXPECT_THROW(sim::ParseLmcon(raw), std::runtime_error);
  EXPECT_THROW(sim::ParseLmcon(std::vector<u8>(100)), std::runtime_error);
  EXPECT_THROW(sim::ParseAlgoSig(std::vector<u8>(1000)), std::runtime_error);
  EXPECT_THROW(sim::ReadLmcon("/nonexistent/module.so"), std::runtime_error);
}

TEST(ModuleRun, LoadsExchangesPointersAndEnds) {
  sim::Session session(MODULE_FILE);
  ASSERT_TRUE(session.ExchangePointers());
  EXPECT_EQ(session.algorithm()->AlgoTypeGet(), 5u);
  EXPECT_EQ(session.algorithm()->APITypeGet(), PROG_API_FLASH);
  EXPECT_TRUE(session.Destroy());
  EXPECT_TRUE(session.Destroy());  // signal 4 is always answered
  EXPECT_TRUE(session.End());
  EXPECT_TRUE(sim::ProcessEnded(session.alg_process()));
}

}  // namespace
