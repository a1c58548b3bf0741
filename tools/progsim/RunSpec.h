// What an operator asks of `progsim run`: settings, image, sockets, devices and the jobs, parsed
// and checked before anything runs.
#ifndef PROGSIM_RUNSPEC_H
#define PROGSIM_RUNSPEC_H

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "basetypes.h"

namespace progsim {

// A usage error: one clear line for the operator, exit status 2.
struct UsageError : std::runtime_error {
  explicit UsageError(const std::string& what) : std::runtime_error(what) {}
};

enum class FaultKind { Program, Erase, Flip, Busy, Id, Dead };

struct Fault {
  int socket = 0;  // 1..4, as the event log numbers them
  FaultKind kind = FaultKind::Program;
  u32 block = 0;
  int page = -1;  // -1: every page of the block
  u32 bits = 1;   // flipN: bits flipped on read
};

struct Setting {
  std::string name;
  bool numeric = false;
  u32 value = 0;
  std::string text;
};

constexpr u32 DEVICE_BLOCKS = 4096;
constexpr u32 PAGES_PER_BLOCK = 64;
constexpr int SOCKETS = 4;

// A number in decimal or 0x hexadecimal; false when the text is not one.
bool ParseNumber(const std::string& text, u32* value);

// "NAME=VALUE": numeric when the value is a number, else text.
Setting ParseSetting(const std::string& assignment);
// NAME=VALUE lines; '#' starts a comment, blank lines are skipped.
std::vector<Setting> ReadSettingsFile(const std::string& path);

// "1,2,4" -> socket numbers.
std::vector<int> ParseSockets(const std::string& list);
// "SOCKET:BLOCK[,BLOCK...]"
std::pair<int, std::vector<u32>> ParseBadBlocks(const std::string& arg);
// "SOCKET:KIND:BLOCK[:PAGE]" (dead takes no block).
Fault ParseFault(const std::string& arg);

extern const std::vector<std::string> JOB_NAMES;
void CheckJobs(const std::vector<std::string>& jobs);

}  // namespace progsim

#endif
