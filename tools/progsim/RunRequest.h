// What an operator asks of `progsim run`: settings, image, sockets, devices and the jobs, parsed
// and checked before anything runs.
#ifndef PROGSIM_RUN_REQUEST_H
#define PROGSIM_RUN_REQUEST_H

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

// A setting's value is always text; one that reads as a number is numeric too.
struct Setting {
  std::string name;
  bool numeric = false;
  u32 value = 0;
  std::string text;
};

constexpr u32 DEVICE_BLOCKS = 4096;
constexpr u32 PAGES_PER_BLOCK = 64;
constexpr u32 PAGE_BYTES = 2112;
constexpr u32 BLOCK_BYTES = PAGE_BYTES * PAGES_PER_BLOCK;
constexpr u64 DEVICE_BYTES = u64(DEVICE_BLOCKS) * BLOCK_BYTES;
constexpr u32 OTP_SECTORS = 30;
constexpr int SOCKETS = 4;

// The settings line that is progsim's own, not a special feature: the host's work space in bytes.
constexpr const char* WORKSPACE_SETTING = "workspace";

// A number in decimal or 0x hexadecimal; false when the text is not one.
bool ParseNumber(const std::string& text, u32* value);

// "NAME=VALUE": numeric when the value is a number. A value written as a number that is not one
// of 0..4294967295 ("-1", "99999999999999999999") is a usage error naming the setting.
Setting ParseSetting(const std::string& assignment);
// NAME=VALUE lines; '#' starts a comment, blank lines are skipped.
std::vector<Setting> ReadSettingsFile(const std::string& path);

// "1,2,4" -> socket numbers.
std::vector<int> ParseSockets(const std::string& list);
// "SOCKET:BLOCK[,BLOCK...]"
std::pair<int, std::vector<u32>> ParseBadBlocks(const std::string& arg);
// "SOCKET:KIND:BLOCK[:PAGE]" (dead takes no block).
Fault ParseFault(const std::string& arg);
// The host's work space, 1 byte to the device's size; where names the option or setting.
u32 ParseWorkSpace(const std::string& text, const std::string& where);
// "--fill BLOCKS|device": 1 to 4096 blocks.
u32 ParseFill(const std::string& text);

extern const std::vector<std::string> JOB_NAMES;
void CheckJobs(const std::vector<std::string>& jobs);

// What an operator gives `progsim run`, as the command line has it.
struct RunOptions {
  std::string module;
  int scheme = -1;  // -1: not given
  std::vector<std::string> sets;
  std::string settings_file;
  std::string image_file;
  std::string workspace;  // empty: the settings' "workspace", else the firmware's default
  std::string fill;       // empty: the image alone
  std::string sockets = "1,2,3,4";
  std::string devices_file;
  std::vector<std::string> bad;            // factory bad blocks marked at the first spare byte
  std::vector<std::string> bad_page_zero;  // factory bad blocks whose page 0 reads 00h throughout
  std::vector<std::string> faults;
  std::vector<std::string> jobs;
  bool debug = false;
};

struct FactoryBad {
  int socket = 0;
  std::vector<u32> blocks;
  bool page_zero = false;
};

// A run's options parsed and checked, before anything runs.
struct RunPlan {
  std::vector<std::string> jobs;
  std::vector<int> active;       // socket numbers
  std::vector<Setting> settings;  // special features, in the order given (a later one wins)
  std::vector<std::string> named;  // the names of the features given (--set, --settings), each once
  u32 workspace = 0;              // 0: the firmware's default
  std::vector<FactoryBad> bad;
  std::vector<Fault> faults;
  std::vector<u8> image;  // the file's bytes, or the generated image
  u32 image_blocks = 0;   // blocks of the job windows: the image padded with FF, or the fill
  std::string image_note;  // "image: 1000 bytes, padded with FF to 1 block", when padded
};
RunPlan Plan(const RunOptions& options);

// The image used when none is given: a fixed pseudo-random pattern of this many blocks.
constexpr u32 DEFAULT_IMAGE_BLOCKS = 32;
std::vector<u8> DefaultImage(u32 blocks);

}  // namespace progsim

#endif
