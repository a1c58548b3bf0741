// The controller driver on the simulated board: the frame fixture with a NANDHardwareAPI made in
// scratch memory, and the helpers that the driver's tests share.
#ifndef TESTS_DRIVERFIXTURE_H
#define TESTS_DRIVERFIXTURE_H

#include <functional>
#include <vector>

#include "FrameFixture.h"
#include "NANDAPI.h"

// The error a call raised through the firmware (code 0 when it raised none).
sim::FirmwareError ErrorOf(const std::function<void()>& call);

class DriverTest : public FrameTest {
 protected:
  explicit DriverTest(const sim::BoardConfig& config = {}) : FrameTest(true, config) {}
  void SetUp() override;
  void TearDown() override;

  // Initialize in legacy mode (this part's algorithm number is in the fixed-pin list).
  void Start(bool legacy = true);
  void LegacyPins();
  // The state-machine set-up the algorithm makes before a page operation (8-bit bus, 2,112-byte
  // pages, five address cycles, two-byte read command), with every chip enable low.
  void EngineReady();
  // The five address words of a page: the same row on every socket, one byte per socket.
  static void PageAddr(u32 block, u32 page, u32 words[5]);
  static std::vector<u8> Pattern(u32 seed);

  NANDHardwareAPI* api = nullptr;
  NAND_API_PARMS parms{2112, 5, 8, 0, true, 0};
};

#endif
