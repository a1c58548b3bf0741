// What the EFS schemes share (9, 56 and 43, all on the Qualcomm scheme): an image of a boot/code
// partition, a gap and a file-system (FS) partition.
// - The code partition (image blocks 0 .. code size - 1) goes to each socket's good blocks from
//   device block 0 on; the gap (image blocks up to the image FS start) is not programmed; the FS
//   partition (image FS start up to the program count) goes to the socket's good blocks from the
//   device FS start on. The blocks from the code partition to the device FS start are the padding
//   that the code partition's bad blocks may use.
// - Settings (optional, in blocks, in this order): "EFS: Device Start block" (1023), "EFS: Image
//   Start block" (1023), "EFS: Boot/Code Partition Size" (900).
// - At every power-up, after the base check, each socket goes through the scheme's check table
//   (a row: the condition, the event-log text and the value it names); the first row that applies
//   fails the socket. Then the maps are built; an FS partition that runs past the device's end
//   fails its socket ("Not enough blocks for the FS partition on DUT%d") and is never translated.
// - The translation is the socket's map entry; a block that is not in the FS partition and has no
//   entry takes the entry of the image FS start - 1.
//
// A scheme is its check table, its gap step (GapMap) and its destructor line.
#ifndef BBEFSSCHEME_H
#define BBEFSSCHEME_H

#include "BBBlockMap.h"
#include "BBMgr_Qualcomm.h"

class BBEfsScheme : public BBMgr_Qualcomm {
 public:
  static constexpr u32 FS_START_DEFAULT = 1023;
  static constexpr u32 CODE_SIZE_DEFAULT = 900;

  // What fails a socket with n listed bad blocks.
  enum CHECK_E {
    CHECK_TOO_MANY,      // n > the maximum of bad blocks
    CHECK_FS_START_BAD,  // the device FS start is listed
    CHECK_PADDING,       // more listed blocks at or below the device FS start than the padding
    CHECK_RESERVE,       // n above the maximum or above the padding
  };
  // The numbers the text is given: the socket (DUT) alone, or a value, the socket and the maximum.
  enum VALUE_E { VALUE_NONE, VALUE_BAD, VALUE_PADDING };
  struct Check {
    CHECK_E condition;
    const char* message;
    VALUE_E value;
  };

  // 9's rows, which 43 shares but for the FS start's.
  static const Check CHECK_TOO_MANY_ROW;
  static const Check CHECK_FS_START_ROW;
  static const Check CHECK_PADDING_ROW;

  BBEfsScheme(BBM_CTOR_PARAMS, const Check* checks, u32 check_count)
      : BBMgr_Qualcomm(BBM_CTOR_ARGS), m_checks_p(checks), m_check_count(check_count) {}

  void Initialize() override;
  void BlockNumTranslate(u32 block, u32* phys) override;
  int BadBlocksReadNotify() override;


  u32 m_img_fs_start = FS_START_DEFAULT;
  u32 m_dev_fs_start = FS_START_DEFAULT;
  u32 m_fs_padding = 0;
  u32 m_code_size = CODE_SIZE_DEFAULT;
  const char* m_sDevFsStart = "EFS: Device Start block";
  const char* m_sImgFsStart = "EFS: Image Start block";
  const char* m_sCodeSize = "EFS: Boot/Code Partition Size";

 protected:
  // All four maps from the current lists; `failed`: the sockets a check failed. False when the
  // firmware ended the job.
  bool MapBlocks(u8 failed);
  // The gap of socket s (image blocks code size .. image FS start - 1): left unmapped.
  virtual void GapMap(u32 s) {}
  SkipRule CodeRule() const { return SkipRule(); }

  BBBlockMap m_map;

 private:
  bool CheckApplies(const Check& check, u32 s) const;

  const Check* m_checks_p;
  u32 m_check_count;
};

#endif
