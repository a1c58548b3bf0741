// Jobs as the firmware starts them on the simulated board: the image in the firmware with its
// window, the job's operation code and selection lists, and the devices' contents to check.
#ifndef TESTS_JOBFIXTURE_H
#define TESTS_JOBFIXTURE_H

#include <string>
#include <vector>

#include "NandFixture.h"

constexpr u32 PAGE_BYTES = 2112;
constexpr u32 PAGES = 64;
constexpr u32 BLOCK_BYTES = PAGES * PAGE_BYTES;

// The firmware's operation codes of the jobs (DevOpGet).
constexpr u32 OP_BLANK_CHECK = 1, OP_ERASE = 2, OP_PROGRAM = 3, OP_VERIFY = 5, OP_READ = 13;

class NandJobTest : public NandAlgTest {
 protected:
  // The power-up's safety ID check before each block's scan is off (it has tests of its own), so
  // that a job test's power-up is short; the default road keeps it.
  void SetUp() override;

  // An image of whole blocks: pseudo-random bytes with the bad-block mark byte of every page
  // (main area + 0) erased, so that no image page looks like a bad block.
  static std::vector<u8> ImageMake(u32 blocks, u32 seed);
  // The image goes to the firmware (job info 18 = its size); erase and program lists select
  // blocks [0, selected) only, which keeps a job on the simulated board short.
  void ImageSet(std::vector<u8> image, u32 selected);
  // The window of a program, verify or read job over the whole image.
  ImagePageInfo ImageInfo();
  u32 ImageBlocks() const { return u32(fw.Image().size() / BLOCK_BYTES); }

  int Erase();
  int BlankCheck();
  int Program();
  int Verify();
  // Reads into a cleared image and returns what the read job put there.
  int Read(std::vector<u8>* out);

  // The device of socket index k holds page p of image block b at physical block phys.
  bool DeviceHolds(int k, u32 phys, u32 b) const;
  // Socket k's physical block for logical block b, as the scheme maps it.
  u32 PhysGet(int k, u32 b);

  FlashAlg* falg() { return static_cast<FlashAlg*>(kalg); }
  std::vector<u8> m_image;
};

// The firmware got exactly one failure report, this one.
void ExpectOneFailure(const sim::Firmware& fw, AlgorithmTypes::DEV_OP_E op, u8 mask, u32 address);

// The firmware's failure reports, one "op mask address" per line, for failure messages.
std::string MisComparesText(const sim::Firmware& fw);

#endif
