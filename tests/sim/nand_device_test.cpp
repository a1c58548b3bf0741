// The NAND device model on its own: the bus cycles of the part and what they do to its storage.
#include <gtest/gtest.h>

#include <set>

#include "NandDevice.h"
#include "ose_sim.h"

namespace {

using sim::NandDevice;

// Drives one device by its cycles, as the controller would.
struct Nand {
  NandDevice d;
  void Cmd(u8 c) { d.Command(c); }
  void PageAddr(u32 block, u32 page, u32 col = 0) {
    const u32 row = NandDevice::Row(block, page);
    for (u8 b : {u8(col), u8(col >> 8), u8(row), u8(row >> 8), u8(row >> 16)}) d.Address(b);
  }
  u8 Status() {
    Cmd(0x70);
    return d.DataOut();
  }
  void WaitReady() {
    for (int i = 0; i < 100 && !(Status() & NandDevice::ST_RDY); ++i) {
    }
  }
  void Program(u32 block, u32 page, const std::vector<u8>& data, u8 setup = 0x80) {
    Cmd(setup);
    PageAddr(block, page);
    for (u8 b : data) d.DataIn(b);
    Cmd(0x10);
    WaitReady();
  }
  std::vector<u8> Read(u32 block, u32 page, u32 n, u32 col = 0, u8 setup = 0x00) {
    Cmd(setup);
    PageAddr(block, page, col);
    Cmd(0x30);
    WaitReady();
    Cmd(0x00);
    std::vector<u8> out(n);
    for (u8& b : out) b = d.DataOut();
    return out;
  }
  void Feature(u8 p1) {
    Cmd(0xEF);
    d.Address(NandDevice::FEATURE_OPMODE);
    for (u8 b : {p1, u8(0), u8(0), u8(0)}) d.DataIn(b);
    sim::VirtualClockAdvanceUs(NandDevice::T_FEATURE.us);
  }
};

TEST(NandDevice, ProgramOnlyClearsBitsAndEraseRestoresFF) {
  Nand n;
  EXPECT_EQ(n.Read(7, 3, 4), std::vector<u8>(4, 0xFF));
  n.Program(7, 3, {0x0F, 0xF0, 0xAA});
  n.Program(7, 3, {0xFC, 0x3F, 0xFF});
  EXPECT_EQ(n.Read(7, 3, 4), (std::vector<u8>{0x0C, 0x30, 0xAA, 0xFF}));
  EXPECT_EQ(n.Status(), NandDevice::ST_IDLE);
  EXPECT_EQ(n.d.ProgrammedPages(), 1u);
  n.Cmd(0x60);
  for (u32 row = NandDevice::Row(7, 0), i = 0; i < 3; ++i) n.d.Address(u8(row >> (8 * i)));
  n.Cmd(0xD0);
  n.WaitReady();
  EXPECT_FALSE(n.d.PageProgrammed(7, 3));
  EXPECT_EQ(n.Read(7, 3, 1), std::vector<u8>{0xFF});
}

TEST(NandDevice, BareReadCommandAfterStatusReturnsToPageData) {
  Nand n;
  n.Program(1, 0, {1, 2, 3, 4, 5});
  EXPECT_EQ(n.Read(1, 0, 2, 1), (std::vector<u8>{2, 3}));
  EXPECT_EQ(n.Status(), 0xE0);
  EXPECT_EQ(n.d.DataOut(), 0xE0);  // status repeats while in status mode
  n.Cmd(0x00);
  EXPECT_EQ(n.d.DataOut(), 4);
  EXPECT_EQ(n.d.DataOut(), 5);
}

TEST(NandDevice, BusyLastsItsPollsAndIgnoresCommandsButStatusAndReset) {
  Nand n;
  n.Program(2, 0, {0x00});
  n.Cmd(0x80);
  n.PageAddr(2, 1);
  n.d.DataIn(0x11);
  n.Cmd(0x10);
  // Busy: a read set-up is ignored; the status shows busy for the program's polls.
  n.Cmd(0x00);
  n.PageAddr(2, 0);
  n.Cmd(0x30);
  u32 busy = 0;
  n.Cmd(0x70);
  while (!(n.d.DataOut() & NandDevice::ST_RDY)) ++busy;
  EXPECT_EQ(busy, NandDevice::T_PROG.polls);
  EXPECT_EQ(n.d.PageRead(2, 1)[0], 0x11);

  n.d.BusyForeverSet(true);
  n.Cmd(0xFF);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(n.Status() & NandDevice::ST_RDY, 0);
}

TEST(NandDevice, InjectedFailuresShowInStatusAndLeaveThePage) {
  Nand n;
  n.d.FailProgramAt(5, 2);
  n.d.FailEraseAt(9);
  n.Program(5, 2, {0x00});
  EXPECT_EQ(n.Status(), NandDevice::ST_IDLE | NandDevice::ST_FAIL | NandDevice::ST_FAILC);
  EXPECT_FALSE(n.d.PageProgrammed(5, 2));
  n.Program(5, 3, {0x00});  // another page of the block programs
  EXPECT_EQ(n.Status(), NandDevice::ST_IDLE);
  EXPECT_TRUE(n.d.PageProgrammed(5, 3));

  n.d.PageWrite(9, 0, std::vector<u8>(NandDevice::PAGE_BYTES, 0));
  n.Cmd(0x60);
  for (u32 row = NandDevice::Row(9, 0), i = 0; i < 3; ++i) n.d.Address(u8(row >> (8 * i)));
  n.Cmd(0xD0);
  n.WaitReady();
  EXPECT_EQ(n.Status() & NandDevice::ST_FAIL, NandDevice::ST_FAIL);
  EXPECT_TRUE(n.d.PageProgrammed(9, 0));
}

TEST(NandDevice, IdFactoryMarkAndUniqueId) {
  Nand n;
  n.Cmd(0x90);
  n.d.Address(0x00);
  std::vector<u8> id;
  for (int i = 0; i < 5; ++i) id.push_back(n.d.DataOut());
  EXPECT_EQ(id, (std::vector<u8>{0x2C, 0xAC, 0x90, 0x15, 0x56}));
  n.d.IdSet({0x2C, 0xDA});
  n.Cmd(0x90);
  n.d.Address(0x00);
  n.d.DataOut();
  EXPECT_EQ(n.d.DataOut(), 0xDA);

  // The two factory markings, as a table scheme's scan reads page 0 at bytes 512, 517 and 2048.
  n.d.MarkFactoryBad(12);
  n.d.MarkFactoryBad(13, NandDevice::FactoryMark::PAGE_ZERO);
  for (const u32 byte : {512u, 517u}) {
    EXPECT_EQ(n.Read(12, 0, 1, byte)[0], 0xFF) << byte;
    EXPECT_EQ(n.Read(13, 0, 1, byte)[0], 0x00) << byte;
  }
  EXPECT_EQ(n.Read(12, 0, 2, 2047), (std::vector<u8>{0xFF, 0x00}));
  EXPECT_EQ(n.Read(13, 0, NandDevice::PAGE_BYTES), std::vector<u8>(NandDevice::PAGE_BYTES, 0x00));
  EXPECT_EQ(n.Read(13, 1, 1)[0], 0xFF);
  EXPECT_EQ(n.d.FactoryBadBlocks(), (std::set<u32>{12, 13}));

  n.Cmd(0xED);
  n.d.Address(0x00);
  sim::VirtualClockAdvanceUs(100);
  std::vector<u8> copy(32);
  for (u8& b : copy) b = n.d.DataOut();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(copy[i] ^ copy[i + 16], 0xFF) << i;
}

TEST(NandDevice, OtpModeProgramsTheOtpPagesUntilProtected) {
  Nand n;
  n.Feature(NandDevice::OPMODE_OTP);
  n.Program(0, 2, {0x12});
  n.Program(0, 31, {0x34});
  EXPECT_EQ(n.Status(), NandDevice::ST_IDLE);
  EXPECT_EQ(n.Read(0, 2, 1), std::vector<u8>{0x12});
  n.Feature(0);
  EXPECT_FALSE(n.d.PageProgrammed(0, 2));  // the array page is untouched
  EXPECT_EQ(n.d.OtpPageRead(29)[0], 0x34);

  // Features survive a reset, not a power cycle.
  n.Feature(NandDevice::OPMODE_OTP | NandDevice::OPMODE_ECC);
  n.Cmd(0xFF);
  n.WaitReady();
  EXPECT_TRUE(n.d.OtpMode());
  n.d.PowerCycle();
  EXPECT_FALSE(n.d.OtpMode());

  n.Feature(NandDevice::OPMODE_OTP);
  n.Program(0, 1, {0x00});  // page 1 with 00h protects
  EXPECT_TRUE(n.d.OtpProtected());
  n.Program(0, 3, {0x00});
  EXPECT_EQ(n.Status() & NandDevice::ST_FAIL, NandDevice::ST_FAIL);
  EXPECT_FALSE(n.d.OtpProgrammed(1));
}

TEST(NandDevice, LegacyOtpCommandsWorkWithoutOtpMode) {
  Nand n;
  n.Program(0, 4, {0x5A}, 0xA0);
  EXPECT_EQ(n.Read(0, 4, 1, 0, 0xAF), std::vector<u8>{0x5A});
  EXPECT_EQ(n.Read(0, 4, 1), std::vector<u8>{0xFF});
  n.Cmd(0xA5);
  n.PageAddr(0, 1);
  n.Cmd(0x10);
  n.WaitReady();
  EXPECT_TRUE(n.d.OtpProtected());
  n.Program(0, 5, {0x00}, 0xA0);
  EXPECT_EQ(n.Status() & NandDevice::ST_FAIL, NandDevice::ST_FAIL);
}

// 30h that confirms no read, then 65h: OTP access, in which 00h and 80h with an address read and
// program the OTP pages (the data register loads at the last address cycle); a reset leaves it.
// A 30h after a bare 00h keeps the page already read.
TEST(NandDevice, OtpAccessCommandsReadAndProgramTheOtpPagesUntilReset) {
  Nand n;
  n.Program(0, 6, {0x77, 0x11});
  EXPECT_EQ(n.Read(0, 6, 1), std::vector<u8>{0x77});
  n.Cmd(0x00);
  n.Cmd(0x30);
  EXPECT_EQ(n.d.DataOut(), 0x11) << "the page read stays: byte 1 of block 0 page 6";
  n.d.OtpPageWrite(4, {0x5A, 0xA5});
  n.Cmd(0x30);
  n.Cmd(0x65);
  ASSERT_TRUE(n.d.OtpAccess());
  n.Cmd(0x00);
  n.PageAddr(0, 6);
  sim::VirtualClockAdvanceUs(NandDevice::T_OTP_ACCESS_READ.us);
  EXPECT_EQ(n.d.DataOut(), 0x5A);
  EXPECT_EQ(n.d.DataOut(), 0xA5);
  n.Program(0, 7, {0x3C});
  EXPECT_EQ(n.d.OtpPageRead(5)[0], 0x3C);
  EXPECT_FALSE(n.d.PageProgrammed(0, 7));
  n.Cmd(0xFF);
  n.WaitReady();
  EXPECT_FALSE(n.d.OtpAccess());
  EXPECT_EQ(n.Read(0, 6, 1), std::vector<u8>{0x77});
  n.Cmd(0x65);
  EXPECT_FALSE(n.d.OtpAccess()) << "65h alone";
}

TEST(NandDevice, ReadFlipsAreHiddenByOnChipEccAndDeadSocketsFloat) {
  Nand n;
  n.d.FlipOnRead(3, 3, 10, 0x81);
  EXPECT_EQ(n.Read(3, 3, 1, 10), std::vector<u8>{0x7E});
  EXPECT_EQ(n.d.PageRead(3, 3)[10], 0xFF);  // the stored page is unchanged
  n.Feature(NandDevice::OPMODE_ECC);
  EXPECT_EQ(n.Read(3, 3, 1, 10), std::vector<u8>{0xFF});

  n.d.DeadSet(true, 0x00);
  n.Program(3, 4, {0x00});
  EXPECT_EQ(n.Status(), 0x00);
  n.d.DeadSet(false);
  EXPECT_FALSE(n.d.PageProgrammed(3, 4));
}

// The state machine's whole-page program against the same data cycle by cycle: the same storage,
// status and trace, from an erased page, over a programmed one, with FAIL and in OTP mode.
TEST(NandDevice, PageProgramFromTheMachineEqualsTheCycles) {
  std::vector<u8> a(NandDevice::PAGE_BYTES), b(NandDevice::PAGE_BYTES);
  for (u32 i = 0; i < NandDevice::PAGE_BYTES; ++i) {
    a[i] = u8(i * 37 + 1);
    b[i] = u8(~(i * 11));
  }
  const std::vector<u8> ff(NandDevice::PAGE_BYTES, 0xFF);
  const struct {
    const char* name;
    std::vector<u8> before;  // stored first, empty: erased
    std::vector<u8> data;
    u32 n;                   // data cycles: a whole page takes the machine's path
    bool fail, otp, trace;
  } rows[] = {
      {"erased page", {}, a, NandDevice::PAGE_BYTES, false, false, false},
      {"over a programmed page", b, a, NandDevice::PAGE_BYTES, false, false, false},
      {"the same data again", a, a, NandDevice::PAGE_BYTES, false, false, false},
      {"all FFh stays erased", {}, ff, NandDevice::PAGE_BYTES, false, false, false},
      {"program FAIL", b, a, NandDevice::PAGE_BYTES, true, false, false},
      {"OTP page", {}, a, NandDevice::PAGE_BYTES, false, true, false},
      {"part of a page", b, a, 100, false, false, false},
      {"traced", {}, a, NandDevice::PAGE_BYTES, false, false, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Nand cycles, machine;
    for (Nand* n : {&cycles, &machine}) {
      if (!r.before.empty()) n->d.PageWrite(6, 2, r.before);
      if (r.fail) n->d.FailProgramAt(6, 2);
      if (r.otp) n->Feature(NandDevice::OPMODE_OTP);
      n->d.TraceSet(r.trace);
      n->Cmd(0x80);
      n->PageAddr(r.otp ? 0 : 6, 2);
    }
    for (u32 i = 0; i < r.n; ++i) cycles.d.DataIn(r.data[i]);
    cycles.Cmd(0x10);
    machine.d.DataInConfirm(r.data.data(), r.n);
    for (Nand* n : {&cycles, &machine}) n->WaitReady();
    EXPECT_EQ(machine.Status(), cycles.Status());
    EXPECT_EQ(machine.d.PageRead(6, 2), cycles.d.PageRead(6, 2));
    EXPECT_EQ(machine.d.ProgrammedPages(), cycles.d.ProgrammedPages());
    EXPECT_EQ(machine.d.OtpPageRead(0), cycles.d.OtpPageRead(0));
    EXPECT_EQ(machine.d.Trace(), cycles.d.Trace());
  }
  // Over a programmed page only bits are cleared.
  Nand n;
  n.d.PageWrite(6, 2, b);
  n.Cmd(0x80);
  n.PageAddr(6, 2);
  n.d.DataInConfirm(a.data(), NandDevice::PAGE_BYTES);
  const std::vector<u8> page = n.d.PageRead(6, 2);
  for (u32 i = 0; i < NandDevice::PAGE_BYTES; ++i) ASSERT_EQ(page[i], a[i] & b[i]) << i;
}

// The controller's command with its address cycles in one call against the cycles one by one:
// the same state after set-ups that take all, fewer or more bytes than they need, while busy,
// dead or traced.
TEST(NandDevice, CommandWithAddressEqualsTheCycles) {
  const u32 row = NandDevice::Row(5, 3);
  const std::vector<u8> page = {0x00, 0x00, u8(row), u8(row >> 8), u8(row >> 16)};
  const std::vector<u8> rowOnly = {u8(row), u8(row >> 8), u8(row >> 16)};
  const struct {
    const char* name;
    u8 cmd;
    std::vector<u8> addr;
    bool busy, dead, trace;
  } rows[] = {
      {"read", 0x00, page, false, false, false},
      {"program", 0x80, page, false, false, false},
      {"erase", 0x60, rowOnly, false, false, false},
      {"erase with extra cycles", 0x60, page, false, false, false},
      {"read with too few cycles", 0x00, {0x00, 0x00, u8(row)}, false, false, false},
      {"ID", 0x90, {0x00}, false, false, false},
      {"get feature", 0xEE, {NandDevice::FEATURE_OPMODE}, false, false, false},
      {"unknown command", 0x42, page, false, false, false},
      {"while busy", 0x00, page, true, false, false},
      {"dead socket", 0x00, page, false, true, false},
      {"traced", 0x00, page, false, false, true},
  };
  std::vector<u8> data(NandDevice::PAGE_BYTES);
  for (u32 i = 0; i < NandDevice::PAGE_BYTES; ++i) data[i] = u8(i * 7 + 9);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Nand cycles, call;
    for (Nand* n : {&cycles, &call}) {
      n->d.PageWrite(5, 3, data);
      n->Feature(NandDevice::OPMODE_ECC);
      n->d.TraceSet(r.trace);
      n->d.DeadSet(r.dead, 0x5A);
      if (r.busy) {
        n->d.BusyForeverSet(true);
        n->Cmd(0xFF);
      }
    }
    cycles.Cmd(r.cmd);
    for (u8 b : r.addr) cycles.d.Address(b);
    call.d.CommandAddress(r.cmd, r.addr.data(), u32(r.addr.size()));
    for (Nand* n : {&cycles, &call}) {
      n->d.DataIn(0x3C);
      n->Cmd(0x10);
      n->Cmd(0x30);
      n->Cmd(0xD0);
    }
    std::vector<u8> got[2];
    for (int k = 0; k < 2; ++k) {
      Nand& n = k ? call : cycles;
      got[k].push_back(n.d.DataOut());
      n.d.BusyForeverSet(false);
      n.WaitReady();
      got[k].push_back(n.Status());
      n.Cmd(0x00);
      for (int i = 0; i < 6; ++i) got[k].push_back(n.d.DataOut());
    }
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(call.d.PageRead(5, 3), cycles.d.PageRead(5, 3));
    EXPECT_EQ(call.d.Trace(), cycles.d.Trace());
  }
}

// The machine's program and read sequences in one call against their cycles: the same result,
// data and state left behind, on an idle part and on every case that takes the cycles' path.
TEST(NandDevice, MachineSequencesEqualTheCycles) {
  const u32 row = NandDevice::Row(5, 3);
  const std::vector<u8> page = {0x00, 0x00, u8(row), u8(row >> 8), u8(row >> 16)};
  const std::vector<u8> column = {0x10, 0x00, u8(row), u8(row >> 8), u8(row >> 16)};
  const struct {
    const char* name;
    std::vector<u8> addr;
    bool confirm, busy, dead, trace, flips, fail;
    u32 bytes, limit;
  } rows[] = {
      {"idle part", page, true, false, false, false, false, false, NandDevice::PAGE_BYTES, 1000},
      {"program FAIL", page, true, false, false, false, false, true, NandDevice::PAGE_BYTES, 1000},
      {"flips on read", page, true, false, false, false, true, false, NandDevice::PAGE_BYTES, 1000},
      {"a column", column, true, false, false, false, false, false, 100, 1000},
      {"part of a page", page, true, false, false, false, false, false, 100, 1000},
      {"no read confirm", page, false, false, false, false, false, false, NandDevice::PAGE_BYTES, 1000},
      {"poll limit short", page, true, false, false, false, false, false, NandDevice::PAGE_BYTES, 1},
      {"busy for ever", page, true, true, false, false, false, false, NandDevice::PAGE_BYTES, 1000},
      {"dead socket", page, true, false, true, false, false, false, NandDevice::PAGE_BYTES, 1000},
      {"traced", page, true, false, false, true, false, false, NandDevice::PAGE_BYTES, 1000},
  };
  std::vector<u8> before(NandDevice::PAGE_BYTES), data(NandDevice::PAGE_BYTES);
  for (u32 i = 0; i < NandDevice::PAGE_BYTES; ++i) {
    before[i] = u8(i * 7 + 9);
    data[i] = u8(~(i * 3));
  }
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Nand cycles, call;
    for (Nand* n : {&cycles, &call}) {
      n->d.PageWrite(5, 3, before);
      if (r.flips) n->d.FlipBitsOnRead(5, 3, 4);
      if (r.fail) n->d.FailProgramAt(5, 3);
      n->d.TraceSet(r.trace);
      n->d.DeadSet(r.dead, 0x5A);
      n->d.BusyForeverSet(r.busy);
    }
    const u8* a = r.addr.data();
    const u32 n = u32(r.addr.size());
    auto state = [&](Nand& x) {
      std::vector<u8> s = {x.d.Status()};
      for (int i = 0; i < 4; ++i) s.push_back(x.d.DataOut());
      return s;
    };
    // Read.
    cycles.d.CommandAddress(0x00, a, n);
    if (r.confirm) cycles.Cmd(0x30);
    cycles.Cmd(0x70);
    const int expected = cycles.d.StatusPollReady(r.limit);
    std::vector<u8> want, got;
    if (expected >= 0) {
      cycles.Cmd(0x00);
      want.resize(r.bytes);
      cycles.d.DataOutBlock(want.data(), r.bytes);
    }
    const u8* span = nullptr;
    EXPECT_EQ(call.d.MachineRead(a, n, r.confirm, r.limit, r.bytes, &span), expected);
    if (expected >= 0) {
      got.resize(r.bytes);
      if (span)
        std::copy(span, span + r.bytes, got.begin());
      else
        call.d.DataOutBlock(got.data(), r.bytes);
    } else {
      EXPECT_EQ(span, nullptr);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(state(call), state(cycles));
    // Program.
    cycles.d.CommandAddress(0x80, a, n);
    cycles.d.DataInConfirm(data.data(), r.bytes);
    cycles.Cmd(0x70);
    EXPECT_EQ(call.d.MachineProgram(a, n, data.data(), r.bytes, r.limit), cycles.d.StatusPollReady(r.limit));
    EXPECT_EQ(state(call), state(cycles));
    EXPECT_EQ(call.d.PageRead(5, 3), cycles.d.PageRead(5, 3));
    EXPECT_EQ(call.d.Trace(), cycles.d.Trace());
  }
}

// After a read the data register reads the stored page in place; a program, erase or write of
// that page afterwards leaves the register with the bytes it was loaded with.
TEST(NandDevice, DataRegisterKeepsTheReadPageWhenTheStorageChanges) {
  std::vector<u8> a(NandDevice::PAGE_BYTES);
  for (u32 i = 0; i < NandDevice::PAGE_BYTES; ++i) a[i] = u8(i * 5 + 3);
  const std::vector<u8> zeros(NandDevice::PAGE_BYTES, 0x00);
  const std::vector<void (*)(Nand&)> changes = {
      [](Nand& n) {
        n.d.BlockErase(8);
        n.d.PageWrite(9, 0, std::vector<u8>(NandDevice::PAGE_BYTES, 0x00));  // may reuse the erased page's room
      },
      [](Nand& n) { n.d.PageWrite(8, 1, std::vector<u8>(NandDevice::PAGE_BYTES, 0x00)); },
      [](Nand& n) {
        n.Cmd(0x80);
        n.PageAddr(8, 1);
        n.d.DataInConfirm(std::vector<u8>(NandDevice::PAGE_BYTES, 0x00).data(), NandDevice::PAGE_BYTES);
        n.WaitReady();
        n.Cmd(0x00);  // back to the data register, where the program left its column
      },
  };
  for (size_t c = 0; c < changes.size(); ++c) {
    Nand n;
    n.d.PageWrite(8, 1, a);
    EXPECT_EQ(n.Read(8, 1, 4), std::vector<u8>(a.begin(), a.begin() + 4)) << c;
    changes[c](n);
    if (c == 2) {
      // The program took the register's bytes: the page's new data.
      EXPECT_EQ(n.d.PageRead(8, 1), zeros) << c;
      continue;
    }
    std::vector<u8> rest(NandDevice::PAGE_BYTES - 4);
    for (u8& b : rest) b = n.d.DataOut();
    EXPECT_EQ(rest, std::vector<u8>(a.begin() + 4, a.end())) << c;
  }
}

// The controller's status wait against a loop of status reads: the same status byte or time-out,
// and the same busy polls left behind.
TEST(NandDevice, StatusPollEqualsTheStatusReads) {
  const struct {
    const char* name;
    bool forever, dead;
    u32 limit;
  } rows[] = {
      {"ready within the limit", false, false, 1000},
      {"limit at the busy polls", false, false, NandDevice::T_PROG.polls},
      {"limit past the busy polls", false, false, NandDevice::T_PROG.polls + 1},
      {"limit short of them", false, false, 2},
      {"busy for ever", true, false, 3},
      {"dead socket", false, true, 5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Nand loop, poll;
    for (Nand* n : {&loop, &poll}) {
      n->Program(3, 0, {0x00});
      n->d.BusyForeverSet(r.forever);
      n->d.DeadSet(r.dead, 0x40);
      n->Cmd(0x80);
      n->PageAddr(3, 1);
      n->d.DataIn(0x12);
      n->Cmd(0x10);
      n->Cmd(0x70);
    }
    int expected = -1;
    for (u32 i = 0; i < r.limit; ++i) {
      const u8 s = loop.d.DataOut();
      if (s & NandDevice::ST_RDY) {
        expected = s;
        break;
      }
    }
    EXPECT_EQ(poll.d.StatusPollReady(r.limit), expected);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(poll.d.DataOut(), loop.d.DataOut()) << i;
  }
  Nand idle;
  idle.Cmd(0x70);
  EXPECT_EQ(idle.d.StatusPollReady(1), NandDevice::ST_IDLE);
}

}  // namespace
