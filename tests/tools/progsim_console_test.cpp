// `progsim schemes` on a loaded machine: many listings at once, more than there are cores, so that
// the module's own process writes its start-up lines to the console while the registry lists
// itself. Every listing must hold the registry's lines and nothing else.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The whole output (standard output and error) of a command.
std::string Output(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return "popen failed";
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  if (status != 0) out += "\n(exit status " + std::to_string(status) + ")";
  return out;
}

// Empty when the text is the registry's listing alone: its heading, one line a scheme and the count
// of them; else the first line that is not.
std::string NotListing(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != "Registered Bad Blocking schemes are:") return "heading: " + line;
  int schemes = 0;
  while (std::getline(in, line)) {
    if (line.rfind("    ", 0) == 0 && line.find("\tID=0x") != std::string::npos &&
        line.find("  FileName=") != std::string::npos) {
      ++schemes;
      continue;
    }
    if (line != std::to_string(schemes) + " schemes registered") return line;
    if (std::getline(in, line)) return "after the count: " + line;
    return schemes > 0 ? "" : "no scheme listed";
  }
  return "no count at the end";
}

TEST(SchemesListing, HoldsOnlyTheRegistrysLinesUnderLoad) {
  constexpr int LISTINGS = 400;
  const unsigned runners = 2 * std::max(4u, std::thread::hardware_concurrency());
  std::atomic<int> next{0};
  std::vector<std::string> faults(LISTINGS);
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < runners; ++t)
    threads.emplace_back([&] {
      for (int i; (i = next++) < LISTINGS;) {
        const std::string out = Output(std::string(PROGSIM) + " schemes");
        const std::string why = NotListing(out);
        if (!why.empty()) faults[size_t(i)] = why + "\n" + out;
      }
    });
  for (std::thread& t : threads) t.join();
  int failed = 0;
  for (const std::string& f : faults)
    if (!f.empty() && ++failed == 1) ADD_FAILURE() << "a listing holds another line: " << f;
  EXPECT_EQ(failed, 0) << "of " << LISTINGS << " listings";
}

}  // namespace
