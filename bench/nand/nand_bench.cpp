// A full-device job on the simulated board: an image of every block the skip scheme places (4,016
// of 4,096 with 80 bad blocks allowed), four sockets with a few factory bad blocks, program then
// verify on the FPGA page state machine, as the firmware runs them. Printed: wall time, pages per
// second and peak memory, next to a plain copy and compare of the same bytes (the image into each
// socket's storage and back) in the same run.
//
// Run it from a Release build (-DNANDALG_BENCH=ON); an argument n > 0 takes the first n blocks only.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Board.h"
#include "Firmware.h"
#include "LM_Phapi.h"
#include "ModuleState.h"
#include "StdNand_MT29FOTP.h"
#include "lm_alg.h"

namespace {

constexpr u32 PAGE_BYTES = 2112;
constexpr u32 PAGES = 64;
constexpr u32 BLOCK_BYTES = PAGES * PAGE_BYTES;
constexpr u32 SOCKETS = 4;
constexpr u32 SCHEME_BLOCKS = 4096 - 80;
constexpr u32 BAD_PER_SOCKET = 6;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace

int main(int argc, char** argv) {
  const u32 blocks = argc > 1 && std::atoi(argv[1]) > 0 ? u32(std::atoi(argv[1])) : SCHEME_BLOCKS;
  const u64 imageBytes = u64(blocks) * BLOCK_BYTES;
  const double programmedMiB = double(imageBytes) * SOCKETS / (1024.0 * 1024.0);

  sim::Board board;
  board.Install();
  sim::Firmware fw;
  sim::ModuleStateReset();
  LM_Phapi::LMRegisterAPI(&fw);
  for (u32 n = 1; n <= SOCKETS; ++n) fw.SocketStateSet(1, n);
  for (u32 k = 0; k < SOCKETS; ++k)
    for (u32 i = 0; i < BAD_PER_SOCKET; ++i) board.device(int(k)).MarkFactoryBad(17 + 611 * i + 37 * k);

  std::vector<u8> image(imageBytes);
  u32 x = 12345;
  for (u8& b : image) {
    x = x * 1103515245u + 12345u;
    b = u8(x >> 24);
  }
  for (u64 p = 0; p < imageBytes / PAGE_BYTES; ++p) image[p * PAGE_BYTES + 2048] = 0xFF;
  fw.SetImage(std::move(image));
  fw.SetJobInfo(18, std::to_string(imageBytes));
  fw.SetValue("Bad block handling type", 1);
  const double baseMiB = PeakMiB();

  KSAlgorithm* kalg = AlgoCreate();
  kalg->ProgApiPtrSet(&fw);
  kalg->Initialize();
  if (kalg->PowerUp() != ALG_OK) {
    std::fprintf(stderr, "power-up failed\n");
    return 1;
  }
  StdNand* alg = static_cast<StdNand*>(static_cast<FlashAlg*>(kalg));
  ImagePageInfo info = fw.PageInfo(0, blocks, 0, u32(imageBytes));

  auto t0 = std::chrono::steady_clock::now();
  fw.SetDevOp(3);
  fw.SetJobType(1);
  const int programmed = alg->Program(info);
  const double tProgram = Seconds(t0);
  auto t1 = std::chrono::steady_clock::now();
  fw.SetDevOp(5);
  const int verified = alg->Verify(info);
  const double tVerify = Seconds(t1);
  const double jobPeakMiB = PeakMiB();
  kalg->PowerDown();
  KSAlgorithm::AlgorithmDestruct(kalg);
  if (programmed != ALG_OK || verified != ALG_OK || !fw.miscompares.empty()) {
    std::fprintf(stderr, "job failed: program %d verify %d, %zu failures\n", programmed, verified,
                 fw.miscompares.size());
    return 1;
  }

  // The bound: the same bytes copied into each socket's fresh storage and compared back.
  auto t2 = std::chrono::steady_clock::now();
  u64 differ = 0;
  for (u32 k = 0; k < SOCKETS; ++k) {
    std::vector<u8> storage(imageBytes);
    std::memcpy(storage.data(), fw.Image().data(), imageBytes);
    differ += std::memcmp(storage.data(), fw.Image().data(), imageBytes) != 0;
  }
  const double tCopy = Seconds(t2);

  const double pages = double(blocks) * PAGES;
  const double tJob = tProgram + tVerify;
  std::printf("full-device job: %u blocks, %u sockets, %.0f MiB programmed in all\n", blocks, SOCKETS, programmedMiB);
  std::printf("  program  %8.2f s  %10.0f pages/s (x%u sockets)\n", tProgram, pages / tProgram, SOCKETS);
  std::printf("  verify   %8.2f s  %10.0f pages/s (x%u sockets)\n", tVerify, pages / tVerify, SOCKETS);
  std::printf("  job      %8.2f s  %10.0f pages/s\n", tJob, 2 * pages / tJob);
  std::printf("  copy and compare of the same bytes %.2f s: job = %.2f x the bound (goal <= 4)\n", tCopy,
              tJob / tCopy);
  std::printf("  peak memory %.0f MiB (%.0f MiB before the job, image included); goal < %.0f MiB (2 x programmed)\n",
              jobPeakMiB, baseMiB, 2 * programmedMiB);
  return differ ? 1 : 0;
}
