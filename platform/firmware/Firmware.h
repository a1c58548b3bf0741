// The firmware stand-in: the programming-services object the module calls, backed by real data
// (settings, the event log, selection lists, host memory, the data image, socket states) and with
// a record of what the module asked of it, for the job runner and for tests.
#ifndef SIM_FIRMWARE_H
#define SIM_FIRMWARE_H

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "FlashProgAPI.h"
#include "KSAlgorithm.h"

namespace sim {

class FilledImage;

// The fatal error of a job. ExceptionThrow throws it; the job runner (or a test) catches it.
struct FirmwareError : std::exception {
  u32 code = 0;
  u16 line = 0;
  std::string file;
  std::string message;
  std::string text;
  FirmwareError(u32 c, u16 l, std::string f, std::string m);
  const char* what() const noexcept override { return text.c_str(); }
};

// A setting the module asked for as a number (SFValueGet) whose value is text that is not one.
struct SettingNotNumber : std::exception {
  std::string name;
  std::string value;
  std::string text;
  SettingNotNumber(std::string n, std::string v);
  const char* what() const noexcept override { return text.c_str(); }
};

struct MisCompareCall {
  AlgorithmTypes::DEV_OP_E op;
  u8 mask;
  u32 address;
  u16 value;
};

struct SectorSelSetCall {
  u32 list;
  u32 sector;
  bool selected;
};

struct SupplyCall {
  char supply;  // 'c' Vcc, 'p' Vpp, 'i' Vih
  u16 level;
  u8 flag;
};

struct PinCall {
  std::string op;  // "PinSet", "PinConfigSet", "CtrlPinsSet", "HWModeSet", "SktAccessModeSet", ...
  std::vector<u32> args;
};

class Firmware : public FlashProgAPI {
 public:
  static constexpr u32 SELECTION_LISTS = 3;
  static constexpr u32 DEFAULT_SECTORS = 4096 + 30;

  Firmware();
  ~Firmware();
  Firmware(const Firmware&) = delete;
  Firmware& operator=(const Firmware&) = delete;

  // --- Settings (special features).
  void SetValue(const std::string& name, u32 value) { m_values[name] = value; }
  void SetString(const std::string& name, const std::string& text) { m_strings[name] = text; }
  void ClearSetting(const std::string& name);
  // Every name the module asked for, through SFValueGet or SFStringGet, whether set or not.
  const std::set<std::string>& SettingsAsked() const { return m_asked; }
  // The asks for a number whose setting holds text that is not one, in order; each is answered
  // "not set", or, with stop_on_text_for_number, ends the job at once: SFValueGet throws
  // SettingNotNumber.
  std::vector<SettingNotNumber> text_for_number;
  bool stop_on_text_for_number = false;

  // --- The data image and the job windows over it.
  void SetImage(std::vector<u8> image);
  // The bytes set; with a fill, the job windows see them followed by 0xFF (ImageData).
  const std::vector<u8>& Image() const { return m_image; }
  // The programmer's buffer is this many bytes, reading 0xFF beyond the image's own (0, or no more
  // than the image: the image alone). Kept across SetImage.
  void SetImageFill(u64 bytes);
  // The buffer as the job windows, ImageDataGet and the stream see it: the image, then any fill.
  u8* ImageData();
  const u8* ImageData() const { return const_cast<Firmware*>(this)->ImageData(); }
  u64 ImageSize() const;
  // Copies buffer bytes from offset, at most n; the count copied.
  u32 ImageCopy(u64 offset, u8* dst, u32 n) const;
  // A window of bytes [offset, offset + bytes) of the buffer, for a job over the given sectors.
  ImagePageInfo PageInfo(u32 start_sector, u32 num_sectors, u64 offset, u32 bytes);

  // --- Selection lists (0 erase, 1 program/verify/read/blank check, 2 protect).
  void SelectAll(u32 list, bool selected);
  void SetSectorCount(u32 sectors);
  // The sectors in [first, end) of the list that the module selected itself (its last
  // SectorSelSet of each said selected) and that are selected now.
  std::vector<u32> SelectedByModule(u32 list, u32 first, u32 end) const;
  std::vector<SectorSelSetCall> sel_set_calls;
  u32 sel_update_calls = 0;

  // --- Host memory: every block is tracked.
  size_t LiveAllocations() const { return m_blocks.size(); }
  u64 LiveBytes() const;
  u32 bad_frees = 0;  // frees of pointers not handed out (or already freed)
  u32 alloc_calls = 0;
  // The n-th next allocation fails (0 = the very next); -1 = none fails.
  void FailAllocationAfter(int n) { m_fail_alloc_in = n; }

  // --- Host work space.
  void SetWorkSpaceSize(u32 bytes);
  static constexpr u32 DEFAULT_WORKSPACE_BYTES = 1u << 20;

  // --- Operator abort: SysEvtChk answers non-zero from its n-th next call on (0 = the next).
  void AbortAfter(int n) { m_abort_in = n; }
  u32 sys_evt_calls = 0;
  // Called on every SysEvtChk with the count so far: the algorithm asks once per block or so.
  std::function<void(u32)> progress;

  // --- Failures reported by the algorithm.
  std::vector<MisCompareCall> miscompares;
  bool miscompare_answer = true;
  // As the programmer does in a job: a socket reported failed takes part in nothing further.
  bool disable_failed_sockets = false;

  // --- Event log.
  const std::vector<std::string>& EventLog() const { return m_log; }
  void ClearEventLog() { m_log.clear(); }

  // --- Errors the module raised (also when ExceptionThrow did not end a job).
  std::vector<FirmwareError> errors;

  // --- Job context.
  void SetDevOp(u32 op) { m_dev_op = op; }
  void SetJobType(u32 type) { m_job_type = type; }
  void SetJobInfo(u32 item, const std::string& text) { m_job_info[item] = text; }
  void SetOption(u32 option, bool value) { m_options[option] = value; }
  u32 socket_state[4] = {1, 1, 1, 1};  // socket number 1..4 at index 0..3; 1 active

  // --- Supplies and pins, recorded.
  std::vector<SupplyCall> supplies;
  std::vector<PinCall> pins;
  std::vector<u32> power_states;
  std::vector<u32> bbscan_states;
  u64 delay_us = 0;

  // --- The image stream to the FPGA (set by the board that streams).
  std::function<bool(u32, u32*, u64*, u32*)> rl_control;

  // FlashProgAPI
  int VccSet(u16 level, u8 flag) override;
  int VppSet(u16 level, u8 flag) override;
  int VihSet(u16 level, u8 flag) override;
  int PinSet(u32 pin, u32 level, u32 arg2, u32 arg3) override;
  u32 SysEvtChk() override;
  int PinConfigSet(u32 pin, u32 mode, u32 level) override;
  void DelayLong(u32 us) override;
  void DelayShort(u32 us) override;
  u32 AltSktBaseAddrGet() override;
  u32 GangSktBaseAddrGet() override;
  u32 GangCmpBaseAddrGet() override;
  u32 ExtBaseAddrGet() override;
  const char* JobInfoGet(u32 item) override;
  bool OptionGet(u32 option) override;
  u32 SingleSktBaseAddrGet() override;
  int CtrlPinsSet(u32 count, u32 we, u32 oe, u32 ale, u32 cle) override;
  bool MisCompare(AlgorithmTypes::DEV_OP_E op, u8 socket_mask, u32 address, u16 value) override;
  bool SectorSelGet(u32 list, u32 sector) override;
  void SectorSelSet(u32 list, u32 sector, bool selected) override;
  int HWModeSet(u32 mode) override;
  void* MemAlloc(u32 bytes) override;
  void MemFree(void* p) override;
  bool SFValueGet(const char* name, u32* value) override;
  bool SFStringGet(const char* name, const char** text) override;
  void Post2EvtLog(const char* text) override;
  bool PinValid(u32 pin) override;
  u32 ExceptionThrow(u32 code, u16 line, const char* file, const char* message) override;
  void SocketStateSet(u32 state, u32 socket) override;
  u32 DevOpGet() override;
  u32 SocketStateGet(u32 socket) override;
  u32 WorkSpaceGet(void** buf) override;
  u32 ImageDataGet(u64 offset, u8** dest, u32 length) override;
  int SktAccessModeSet(u32 mode) override;
  u32 FPGARegAddrGet(u32 index) override;
  void BBScanStateSet(u32 state) override;
  void PowerStateSet(u32 state) override;
  void SectorSelUpdate() override;
  u32 JobTypeGet() override;
  bool RL_Control(u32 command, u32 status[2], u64* position, u32 extra[2]) override;

  std::set<u32> valid_pins;

 private:
  std::map<std::string, u32> m_values;
  std::map<std::string, std::string> m_strings;
  std::set<std::string> m_asked;
  std::vector<u8> m_image;
  u64 m_fill_bytes = 0;
  std::unique_ptr<FilledImage> m_filled;  // the image and its fill, when the fill is larger
  std::vector<std::vector<bool>> m_sel;
  std::vector<std::vector<bool>> m_sel_by_module;
  std::map<void*, u32> m_blocks;
  int m_fail_alloc_in = -1;
  std::vector<u8> m_workspace;
  int m_abort_in = -1;
  std::vector<std::string> m_log;
  u32 m_dev_op = 0;
  u32 m_job_type = 0;
  std::map<u32, std::string> m_job_info;
  std::map<u32, bool> m_options;
};

}  // namespace sim

#endif
