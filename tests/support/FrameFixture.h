// The frame's test fixture: a simulated board on the bus, a firmware stand-in registered with the
// module's services, and the debug console captured.
#ifndef TESTS_FRAMEFIXTURE_H
#define TESTS_FRAMEFIXTURE_H

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Board.h"
#include "Firmware.h"
#include "LM_Phapi.h"
#include "ModuleState.h"

namespace testing_support {

// Collects debug-console text while alive.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  std::vector<std::string> Lines() const;
  std::string Text() const;
  bool Contains(const std::string& needle) const { return Text().find(needle) != std::string::npos; }
  void Clear();

 private:
  mutable std::mutex m_mutex;
  std::string m_text;
};

}  // namespace testing_support

// LM_Phapi starts from a freshly loaded state for each test; with `register_api` the firmware is
// registered (LMRegisterAPI) as signal 3 would do.
class FrameTest : public ::testing::Test {
 protected:
  explicit FrameTest(bool register_api = true, const sim::BoardConfig& config = {});
  void SetUp() override;
  void TearDown() override;

  sim::Board board;
  sim::Firmware fw;
  testing_support::ConsoleCapture console;

 private:
  bool m_register;
};

#endif
