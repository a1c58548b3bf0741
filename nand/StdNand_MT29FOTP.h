// The algorithm object of this part: the standard NAND algorithm with the part's OTP command set
// (SET FEATURES into OTP mode when "MT29FCMD" is set, else the older AFh/A0h/A5h commands) and its
// status check for OTP programming.
#ifndef STDNAND_MT29FOTP_H
#define STDNAND_MT29FOTP_H

#include "stdnand.h"

class StdNand_MT29FOTP : public StdNand {
 public:
  using StdNand::StdNand;

  // One CreateObj per constructor form: the object in scratch memory, or null.
  template <class... Args>
  static StdNand_MT29FOTP* CreateObj(Args... args) {
    return Place<StdNand_MT29FOTP>(args...);
  }

  ~StdNand_MT29FOTP() override = default;
  int ProgStatusCheck() override;
  int BlankCheckOTP() override;
  int ProgramOTP(ImagePageInfo& info) override;
  int VerifyOTP(ImagePageInfo& info) override;
  int ReadOTP(ImagePageInfo& info) override;
  virtual int ReadOTP(ImagePageInfo& info, bool all);
  virtual void EnterOTPMode();
  virtual void ExitOTPMode();
  // Posts each active socket's unique ID (16 bytes) from the first of its 16 copies that checks
  // (each byte followed 16 bytes on by its complement).
  virtual void ReadUniqueID();
  int Protect() override;

  // The status of an OTP program (protect: the write-protect bit is expected clear); the mismatch
  // mask, 0 when every socket passed.
  u8 StatusCheck(bool protect);
  // Command and address cycles with a column, each socket on its own block. A style above 7 sends
  // nothing, not even the command.
  void CmdAddrLatch(u8 cmd, const u32 blocks[MAX_SOCKET_NUM], u16 page, u16 column, bool rowOnly);

 private:
  // Die 0, chip enable low and, with "MT29FCMD", OTP mode around body(features).
  template <class F>
  int OTPFrame(F body);
  // An OTP page into the data register, ready for data reads.
  void OTPPageLoad(bool features, const NAND_OTP_Sector& e);
  // The status of the last OTP program or protect; the sockets that never passed.
  u8 StatusPoll(bool protect);
};

#endif
