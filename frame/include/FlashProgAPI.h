// The programmer firmware's programming-services object, as the module sees it.
//
// The firmware owns the object and hands it over in signal 3; the module only calls it, through its
// table of virtual operations, which must stay in this order. Every operation runs in the firmware's
// calling process.
#ifndef FLASHPROGAPI_H
#define FLASHPROGAPI_H

#include "AlgorithmTypes.h"
#include "basetypes.h"

// The plain service interface. The firmware's object is always a FlashProgAPI; the algorithm keeps
// the pointer it received in both forms.
class ProgAPI {
 protected:
  ProgAPI() = default;
  ~ProgAPI() = default;
};

class FlashProgAPI : public ProgAPI {
 public:
  // Supplies: level in 10 mV units.
  virtual int VccSet(u16 level, u8 flag) = 0;
  virtual int VppSet(u16 level, u8 flag) = 0;
  virtual int VihSet(u16 level, u8 flag) = 0;
  virtual int PinSet(u32 pin, u32 level, u32 arg2, u32 arg3) = 0;
  // Non-zero when the operator aborted the job.
  virtual u32 SysEvtChk() = 0;
  virtual int PinConfigSet(u32 pin, u32 mode, u32 level) = 0;
  virtual void DelayLong(u32 us) = 0;
  virtual void DelayShort(u32 us) = 0;
  virtual u32 AltSktBaseAddrGet() = 0;
  virtual u32 GangSktBaseAddrGet() = 0;
  // Compare-value and compare-mask registers of the gang compare.
  virtual u32 GangCmpBaseAddrGet() = 0;
  virtual u32 ExtBaseAddrGet() = 0;
  // Job information by item; item 18 is the user-data size as decimal text.
  virtual const char* JobInfoGet(u32 item) = 0;
  // Option 8: byte order of 16-bit image words.
  virtual bool OptionGet(u32 option) = 0;
  virtual u32 SingleSktBaseAddrGet() = 0;
  virtual int CtrlPinsSet(u32 count, u32 we, u32 oe, u32 ale, u32 cle) = 0;
  // Failure of the sockets in mask during op at address (block << 12 | page). True: go on with the
  // other sockets; false: end the job.
  virtual bool MisCompare(AlgorithmTypes::DEV_OP_E op, u8 socket_mask, u32 address, u16 value) = 0;
  // Selection lists: 0 erase; 1 program, verify, read, blank check; 2 protect.
  virtual bool SectorSelGet(u32 list, u32 sector) = 0;
  virtual void SectorSelSet(u32 list, u32 sector, bool selected) = 0;
  virtual int HWModeSet(u32 mode) = 0;
  virtual void* MemAlloc(u32 bytes) = 0;
  virtual void MemFree(void* p) = 0;
  // Special features by name: true when present, and only then is the output written.
  virtual bool SFValueGet(const char* name, u32* value) = 0;
  virtual bool SFStringGet(const char* name, const char** text) = 0;
  virtual void Post2EvtLog(const char* text) = 0;
  virtual bool PinValid(u32 pin) = 0;
  // Fatal error: ends the job and does not come back to the failing code.
  virtual u32 ExceptionThrow(u32 code, u16 line, const char* file, const char* message) = 0;
  // state 1 enable, 4 disable; socket 1..4.
  virtual void SocketStateSet(u32 state, u32 socket) = 0;
  // The current device operation code of the firmware (3 = program).
  virtual u32 DevOpGet() = 0;
  // 1 when socket 1..4 is active.
  virtual u32 SocketStateGet(u32 socket) = 0;
  // The host work space: its address through buf, its size as the result.
  virtual u32 WorkSpaceGet(void** buf) = 0;
  // Copies length image bytes from offset into *dest; returns the count copied.
  virtual u32 ImageDataGet(u64 offset, u8** dest, u32 length) = 0;
  virtual int SktAccessModeSet(u32 mode) = 0;
  // Bus address of FPGA register index 0..26.
  virtual u32 FPGARegAddrGet(u32 index) = 0;
  virtual void BBScanStateSet(u32 state) = 0;
  virtual void PowerStateSet(u32 state) = 0;
  virtual void SectorSelUpdate() = 0;
  // 1 in a program job.
  virtual u32 JobTypeGet() = 0;
  // Image stream to the FPGA: command 1 status, 2 report the position after a pass, 3 seek.
  // False on a failed seek.
  virtual bool RL_Control(u32 command, u32 status[2], u64* position, u32 extra[2]) = 0;

 protected:
  FlashProgAPI() = default;
  ~FlashProgAPI() = default;
};

#endif
