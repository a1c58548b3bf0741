// The fixture of bad-block scheme tests: a scheme built by the factory and driven in the order the
// NAND algorithm drives it, on the recording firmware stand-in (settings, event-log lines,
// MisCompare calls, SectorSelSet order and SectorSelUpdate calls, host allocations). Scratch memory
// is filled with a poison pattern before each test, so that a member no constructor sets shows.
//
// Header-only: it is compiled with the tests, which see the scheme headers.
#ifndef TESTS_SCHEMEFIXTURE_H
#define TESTS_SCHEMEFIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "AddressMap.h"
#include "BadBlockMgr.h"
#include "FrameFixture.h"
#include "hwbus.h"

class SchemeTest : public FrameTest {
 protected:
  static constexpr u8 SCRATCH_POISON = 0xC5;
  using BadLists = std::array<std::vector<u32>, MAX_SOCKET_NUM>;
  using Phys = std::array<u32, MAX_SOCKET_NUM>;

  // What the scheme answered to GetBlocksToMarkBad at the last power-up.
  struct MarkBad {
    int result = 2;
    int counts[MAX_SOCKET_NUM] = {};
    u32* lists[MAX_SOCKET_NUM] = {};
    std::vector<u8> page;
    int pages = 0;
  };

  void SetUp() override {
    FrameTest::SetUp();
    sim::ScratchFill(SCRATCH_POISON);
    ActiveSocketsSet(0xF);
    params = PartParams();
  }

  void TearDown() override {
    Destroy();
    EXPECT_EQ(sim::ScratchBlocksInUse(), 0u) << "scratch blocks left";
    if (check_host_memory) {
      EXPECT_EQ(fw.LiveAllocations(), 0u) << "host memory left after the scheme's destruction";
      EXPECT_EQ(fw.bad_frees, 0u);
    }
    FrameTest::TearDown();
  }

  // This part: 4,096 blocks of 64 pages of 2,048 + 64 bytes on an 8-bit bus, at most 80 bad.
  BadBlockMgr::BB_SCHEME_PARAMS PartParams() {
    BadBlockMgr::BB_SCHEME_PARAMS p{};
    p.dev_blocks = 4096;
    p.img_blocks = 4096;
    p.pages_per_blk = 64;
    p.blk_bad_max = 80;
    p.main_words = 2048;
    p.spare_words = 64;
    p.flashapi_p = &fw;
    p.data_width = 8;
    return p;
  }

  // Bits 12-15 of FPGA register 6: the sockets the firmware has active.
  void ActiveSocketsSet(u16 mask) { hwbus::Write16(sim::FpgaRegAddr(6), u16(mask << 12)); }

  // The factory's answer for scheme `id` ("Bad block handling type").
  BadBlockMgr* Build(u32 id) {
    fw.SetValue("Bad block handling type", id);
    scheme = BadBlockMgr::Construct(&params, nullptr);
    return scheme;
  }

  // Initialisation as the algorithm does it; the marker offset the scheme asked for.
  u32 Start(u32 id) {
    Build(id);
    const u32 offset = scheme->GetBadBlockMarkOffset();
    scheme->Initialize();
    scheme->NewImageDataNotify();
    return offset;
  }

  // The power-up calls after the scan found `bad` (per socket index); the result of
  // BadBlocksReadNotify.
  int PowerUp(const BadLists& bad) {
    map.assign(params.dev_blocks, 0);
    for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
      for (u32 b : bad[s]) map.at(b) |= u8(1u << s);
    scheme->ResetVariantBeforeBBScan();
    mark_bad = MarkBad();
    mark_bad.page.assign(size_t(params.data_width / 8) * (params.main_words + params.spare_words), 0xFF);
    mark_bad.result = scheme->GetBlocksToMarkBad(mark_bad.counts, mark_bad.lists, mark_bad.page.data(), &mark_bad.pages);
    if (mark_bad.result != 2) {
      const u16 active = LM_Phapi::ActiveDUTMaskGet();
      for (u32 s = 0; s < MAX_SOCKET_NUM; ++s)
        if (active & (1u << s))
          for (int i = 0; i < mark_bad.counts[s]; ++i) map.at(mark_bad.lists[s][i]) |= u8(1u << s);
    }
    scheme->NewDevicesNotify();
    for (u32 b = 0; b < map.size(); ++b)
      if (map[b]) {
        EXPECT_EQ(scheme->ReportBadBlock(map[b], b), 0) << "block " << b;
      }
    scheme->ReportBackBadBlock(map.data());
    scheme->PostBadBlockInfo();
    check_log_from = fw.EventLog().size();
    return scheme->BadBlocksReadNotify();
  }

  // The event-log lines that the last power-up's BadBlocksReadNotify posted.
  std::vector<std::string> CheckLog() const {
    const std::vector<std::string>& log = fw.EventLog();
    return std::vector<std::string>(log.begin() + long(std::min(check_log_from, log.size())), log.end());
  }

  void PowerDown() { scheme->CleanUpGetBlocksToMarkBad(mark_bad.counts, mark_bad.lists); }

  Phys Translate(u32 block) {
    Phys phys{};
    scheme->BlockNumTranslate(block, phys.data());
    return phys;
  }

  // A job's image window over `bytes`, which hold the image from byte `image_offset` on.
  static ImagePageInfo Window(std::vector<u8>& bytes, u64 image_offset) {
    ImagePageInfo info{};
    info.beg_data_p = bytes.data();
    info.end_data_p = bytes.data() + bytes.size() - 1;
    info.img_offset_lo = u32(image_offset);
    info.img_offset_hi = u32(image_offset >> 32);
    info.img_offset64 = image_offset;
    return info;
  }

  void Destroy() {
    if (scheme) scheme->DeleteObj();
    scheme = nullptr;
  }

  // The error `f` ends with; a test failure when it ends without one.
  template <class F>
  static sim::FirmwareError ErrorOf(F&& f) {
    try {
      std::forward<F>(f)();
    } catch (const sim::FirmwareError& e) {
      return e;
    }
    ADD_FAILURE() << "no error raised";
    return sim::FirmwareError(0, 0, "", "");
  }

  BadBlockMgr::BB_SCHEME_PARAMS params{};
  BadBlockMgr* scheme = nullptr;
  std::vector<u8> map;  // the last power-up's bad-block map, bit s = bad on socket s
  MarkBad mark_bad;
  size_t check_log_from = 0;  // the event log's length when BadBlocksReadNotify began
  bool check_host_memory = true;
};

#endif
