/*
 * Gives each test a fresh driver object and brings it step by step to a ready engine, with helpers
 * for thrown errors, address words and page data.
 */
#include "DriverFixture.h"

sim::FirmwareError ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const sim::FirmwareError& e) {
    return e;
  }
  return sim::FirmwareError(0, 0, "", "");
}

void DriverTest::SetUp() {
  FrameTest::SetUp();
  api = NANDHardwareAPI::CreateObj();
}

void DriverTest::TearDown() {
  if (api) NANDHardwareAPI::DeleteObj(api);
  api = nullptr;
  FrameTest::TearDown();
}

void DriverTest::Start(bool legacy) { ASSERT_EQ(api->Initialize(&fw, legacy), 0); }

void DriverTest::LegacyPins() {
  api->InitPins(PIN_CE, PIN_LEGACY_WE, PIN_LEGACY_OE, PIN_LEGACY_ALE, PIN_LEGACY_CLE);
}

void DriverTest::EngineReady() {
  Start();
  LegacyPins();
  api->SetFPGADefaults();
  api->SM_InitNandParameters(&parms);
  api->PinSet(PIN_CE, PIN_LOW);
  api->SM_Clear();
  api->SM_SetSwitchMask(2, 1);
}

void DriverTest::PageAddr(u32 block, u32 page, u32 words[5]) {
  const u32 row = block * 64 + page;
  // The row goes out low byte first, each byte repeated on four lanes: block 5, page 3 is row
  // 0x143 and gives 0x43434343, 0x01010101, 0.
  words[0] = words[1] = 0;
  for (int i = 0; i < 3; ++i) words[2 + i] = ((row >> (8 * i)) & 0xFF) * 0x01010101u;
}

std::vector<u8> DriverTest::Pattern(u32 seed) {
  std::vector<u8> page(2112);
  // i * 31 alone repeats every 256 bytes; i >> 8 keeps those stretches different.
  for (size_t i = 0; i < page.size(); ++i) page[i] = u8(i * 31 + seed * 7 + (i >> 8));
  return page;
}
