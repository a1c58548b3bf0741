#include "FrameFixture.h"

#include "ose_sim.h"

namespace testing_support {

ConsoleCapture::ConsoleCapture() {
  sim::SetConsoleSink([this](const char* text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_text += text;
  });
}

ConsoleCapture::~ConsoleCapture() { sim::SetConsoleSink(nullptr); }

std::string ConsoleCapture::Text() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_text;
}

std::vector<std::string> ConsoleCapture::Lines() const {
  std::vector<std::string> out;
  const std::string t = Text();
  size_t pos = 0;
  while (pos < t.size()) {
    size_t end = t.find('\n', pos);
    if (end == std::string::npos) end = t.size();
    out.push_back(t.substr(pos, end - pos));
    pos = end + 1;
  }
  return out;
}

void ConsoleCapture::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_text.clear();
}

}  // namespace testing_support

FrameTest::FrameTest(bool register_api, const sim::BoardConfig& config) : board(config), m_register(register_api) {}

void FrameTest::SetUp() {
  sim::ModuleStateReset();
  board.Install();
  if (m_register) LM_Phapi::LMRegisterAPI(&fw);
}

void FrameTest::TearDown() { sim::ModuleStateReset(); }
