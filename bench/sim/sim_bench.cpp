// Pages per second of the simulator for a four-socket page program and compare through the FPGA
// page state machine, driven by the controller driver exactly as the algorithm drives it, next to a
// plain memory copy of the same bytes (the page into each socket's storage) in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Board.h"
#include "Firmware.h"
#include "LM_Phapi.h"
#include "ModuleState.h"
#include "NANDAPI.h"

namespace {

constexpr u32 PAGE_BYTES = 2112;
constexpr u32 SOCKETS = 4;
// The benchmark's argument is the number of blocks cycled through, the same for the copy: 1 block
// keeps every socket's pages in the caches, 16 blocks (8.6 MB of storage) do not.
u32 Pages(const benchmark::State& state) { return u32(state.range(0)) * 64; }

struct Rig {
  sim::Board board;
  sim::Firmware fw;
  NANDHardwareAPI* api = nullptr;
  std::vector<u8> page = std::vector<u8>(PAGE_BYTES);

  Rig() {
    board.Install();
    sim::ModuleStateReset();
    LM_Phapi::LMRegisterAPI(&fw);
    api = NANDHardwareAPI::CreateObj();
    api->Initialize(&fw, true);
    api->InitPins(PIN_CE, PIN_LEGACY_WE, PIN_LEGACY_OE, PIN_LEGACY_ALE, PIN_LEGACY_CLE);
    api->SetFPGADefaults();
    const NAND_API_PARMS parms{PAGE_BYTES, 5, 8, 0, true, 0};
    api->SM_InitNandParameters(&parms);
    api->PinSet(PIN_CE, PIN_LOW);
    api->SM_Clear();
    api->SM_SetSwitchMask(2, 1);
    for (u32 i = 0; i < PAGE_BYTES; ++i) page[i] = u8(i * 13 + 5);
  }
  ~Rig() {
    NANDHardwareAPI::DeleteObj(api);
    sim::ModuleStateReset();
  }
  void Address(u32 row, bool bank) {
    const u32 words[5] = {0, 0, (row & 0xFF) * 0x01010101u, ((row >> 8) & 0xFF) * 0x01010101u,
                          ((row >> 16) & 0xFF) * 0x01010101u};
    api->SM_SetNandAddr(words, bank);
  }
  u8 Program(u32 row, bool bank) {
    Address(row, bank);
    api->CopyData2BRAM(page.data(), bank, PAGE_BYTES);
    api->SM_DataWriteBuff8(PAGE_BYTES, bank);
    return api->SM_ProgData_GetResult();
  }
  u8 Compare(u32 row, bool bank) {
    Address(row, bank);
    api->CopyData2BRAM(page.data(), bank, PAGE_BYTES);
    api->SM_DataCompareBuff8(PAGE_BYTES, bank, true);
    return api->SM_VerData_GetResult();
  }
};

void Finish(benchmark::State& state, u32 copiesPerPage) {
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * int64_t(copiesPerPage) * PAGE_BYTES);
}

// The timed loop over the pages of the benchmark's blocks, the bank alternating; step(row, bank)
// is non-zero on a failure. erase: each block is erased again (on the devices, inside the timed
// loop) before its pages are programmed once more, as a job programs erased pages.
template <class STEP>
void PageLoop(benchmark::State& state, Rig& rig, bool erase, u32 copiesPerPage, STEP step) {
  const u32 PAGES = Pages(state);
  u32 row = 0;
  bool bank = false;
  for (auto _ : state) {
    if (erase && row % 64 == 0)
      for (int k = 0; k < int(SOCKETS); ++k) rig.board.device(k).BlockErase(row / 64);
    if (step(row, bank)) state.SkipWithError("page failed");
    row = (row + 1) % PAGES;
    bank = !bank;
  }
  Finish(state, copiesPerPage);
}

// Programs of erased pages.
void BM_StateMachineProgram(benchmark::State& state) {
  Rig rig;
  PageLoop(state, rig, true, SOCKETS, [&](u32 row, bool bank) { return rig.Program(row, bank); });
}

// Programs of pages already programmed with the same data: every byte ANDed into the stored page.
void BM_StateMachineReprogram(benchmark::State& state) {
  Rig rig;
  PageLoop(state, rig, false, SOCKETS, [&](u32 row, bool bank) { return rig.Program(row, bank); });
}

void BM_StateMachineCompare(benchmark::State& state) {
  Rig rig;
  for (u32 row = 0; row < Pages(state); ++row) rig.Program(row, false);
  PageLoop(state, rig, false, SOCKETS, [&](u32 row, bool bank) { return rig.Compare(row, bank); });
}

void BM_StateMachineProgramAndCompare(benchmark::State& state) {
  Rig rig;
  PageLoop(state, rig, true, 2 * SOCKETS,
           [&](u32 row, bool bank) { return rig.Program(row, bank) || rig.Compare(row, !bank); });
}

// The baseline: the page copied into each socket's storage, over the same number of pages.
void BM_CopyPagePerSocket(benchmark::State& state) {
  const u32 PAGES = Pages(state);
  std::vector<std::unique_ptr<u8[]>> store(size_t(SOCKETS) * PAGES);
  for (auto& p : store) p.reset(new u8[PAGE_BYTES]());
  std::vector<u8> page(PAGE_BYTES);
  for (u32 i = 0; i < PAGE_BYTES; ++i) page[i] = u8(i * 13 + 5);
  // The size hidden from the compiler, so that the copy is the library's (a copy of known size is
  // inlined as a string move, about half as fast).
  size_t bytes = PAGE_BYTES;
  benchmark::DoNotOptimize(bytes);
  u32 row = 0;
  for (auto _ : state) {
    for (u32 k = 0; k < SOCKETS; ++k) std::memcpy(store[k * PAGES + row].get(), page.data(), bytes);
    benchmark::ClobberMemory();
    row = (row + 1) % PAGES;
  }
  Finish(state, SOCKETS);
}

BENCHMARK(BM_CopyPagePerSocket)->Arg(1)->Arg(16);
BENCHMARK(BM_StateMachineProgram)->Arg(1)->Arg(16);
BENCHMARK(BM_StateMachineReprogram)->Arg(1)->Arg(16);
BENCHMARK(BM_StateMachineCompare)->Arg(1)->Arg(16);
BENCHMARK(BM_StateMachineProgramAndCompare)->Arg(1)->Arg(16);

}  // namespace

BENCHMARK_MAIN();
