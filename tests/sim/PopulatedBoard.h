// A board whose devices hold something of every kind a devices file keeps: a programmed page, a
// factory bad block, an OTP page and the protection, program and erase failures, a read flip, a
// wrong ID and a dead socket.
#ifndef TESTS_SIM_POPULATEDBOARD_H
#define TESTS_SIM_POPULATEDBOARD_H

#include <vector>

#include "Board.h"

// Returns the pattern of the programmed and OTP pages (byte i = 7i).
inline std::vector<u8> Populate(sim::Board& board) {
  std::vector<u8> page(sim::NandDevice::PAGE_BYTES);
  for (size_t i = 0; i < page.size(); ++i) page[i] = u8(i * 7);
  board.device(0).PageWrite(4095, 63, page);
  board.device(2).PageWrite(0, 0, page);
  board.device(3).MarkFactoryBad(100);
  board.device(1).OtpPageWrite(29, page);
  board.device(1).OtpProtectSet(true);
  board.device(1).FailProgramAt(8);
  board.device(1).FailProgramAt(9, 3);
  board.device(1).FailEraseAt(10);
  board.device(2).FlipOnRead(1, 2, 2111, 0x80);
  board.device(3).IdSet({0x2C, 0x00});
  board.device(3).DeadSet(true, 0xFF);
  return page;
}

#endif
