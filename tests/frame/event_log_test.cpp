#include <gtest/gtest.h>

#include "FrameFixture.h"
#include "LM_Phapi.h"

namespace {

class EventLog : public FrameTest {};

TEST_F(EventLog, TextIsCutAtLineEndsAndInto85CharacterLines) {
  struct Row {
    std::string text;
    std::vector<std::string> posted;
  };
  const Row rows[] = {
      {"a\r\n\r\nb", {"a", "b"}},
      {std::string(200, 'x'), {std::string(85, 'x'), std::string(85, 'x'), std::string(30, 'x')}},
      {std::string(85, 'y'), {std::string(85, 'y')}},
      {"", {}},
      {"\n\n", {}},
      {"x\ry", {"x", "y"}},
      {"x\ry\nz", {"x\ry", "z"}},
      {"one\ntwo\n", {"one", "two"}},
  };
  for (const Row& r : rows) {
    fw.ClearEventLog();
    Post2EvtLog(r.text.c_str());
    EXPECT_EQ(fw.EventLog(), r.posted) << "text of " << r.text.size() << " characters";
  }
}

class EventLogNoFirmware : public FrameTest {
 protected:
  EventLogNoFirmware() : FrameTest(false) {}
};

TEST_F(EventLogNoFirmware, GoesToTheConsoleBeforeTheFirmwareIsKnown) {
  Post2EvtLog("early line\n");
  EXPECT_TRUE(console.Contains("early line"));
  EXPECT_TRUE(fw.EventLog().empty());
}

}  // namespace
