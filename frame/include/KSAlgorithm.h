// The root of every programming algorithm: the contract with the firmware for a job, the device
// records the firmware reads, and the destruction of the algorithm object.
#ifndef KSALGORITHM_H
#define KSALGORITHM_H

#include "AlgorithmTypes.h"
#include "FlashProgAPI.h"
#include "basetypes.h"

// The part's parameter record; the firmware reads it through GetDevParms (84 bytes on the target).
struct DEVPARMS {
  u32 host_info0;
  u32 algo_number;
  u8 host_info8[2];
  u16 manufacturer_id;
  u16 device_id;
  u8 data_width;
  u8 pad0;
  u32 dev_size;
  u32 num_sectors;
  u16 num_pins;
  u16 voltage_vcc;  // supply levels in 10 mV units
  u16 voltage_vpp;
  u16 voltage_vih;
  u16 voltage_ref;
  u16 pad1;
  u32 erase_timeout;  // busy polls
  u32 prog_timeout;   // busy polls
  u32 host_info2c;
  u32 reserved1;  // option words; every bit the algorithm reads is named with the part descriptor
  u32 reserved2;
  u32 reserved3;
  u32 reserved4;
  u16 voltage_vcc_high;
  u16 voltage_vpp_high;
  u16 voltage_vih_high;
  u16 voltage_vcc_low;
  u16 voltage_vpp_low;
  u16 voltage_vih_low;
  u16 voltage_vcc_prog;
  u16 voltage_vpp_prog;
  u16 voltage_vih_prog;
};

// One {signal, pin type} pair per package ball.
struct DEVPINS {
  u32 signal;
  u32 pin_type;
};

// The older per-sector address map.
struct DEVSECTORS {
  u32 start;
  u32 size;
};

// The address map as groups of equal sectors, ended by a zero group.
struct DEVSECTORGROUPS {
  u64 start;
  u32 sector_size;
  u32 sector_count;
};

struct DEVPARMS_64;

// The firmware's description of a program, verify or read job.
struct ImagePageInfo {
  u8* beg_data_p;      // first byte of the image window in memory
  u8* end_data_p;      // last valid byte of the window
  u32 img_offset_lo;   // image byte offset of beg_data_p, low word
  u32 start_sector;    // first sector of the job (a block; the OTP pages follow the blocks)
  u32 num_sectors;
  u8 flag14;
  u8 flag15;
  u16 val16;
  u16 val18;
  u8 flag1a;
  u32 img_offset_hi;   // image byte offset of beg_data_p, high word
  u32 img_source;      // IMG_SOURCE_STREAM: the FPGA streams the image
  u32 unused24;
  u64 img_offset64;    // image byte offset of beg_data_p; IMG_OFFSET_NONE = use hi:lo
};

constexpr u32 IMG_SOURCE_STREAM = 4;
constexpr u64 IMG_OFFSET_NONE = ~u64(0);

// The image offset of the window start, as the firmware gave it.
inline u64 ImageWindowOffset(const ImagePageInfo& info) {
  if (info.img_offset64 != IMG_OFFSET_NONE) return info.img_offset64;
  return (u64(info.img_offset_hi) << 32) | info.img_offset_lo;
}

class KSAlgorithm {
 public:
  KSAlgorithm(DEVPARMS* parms, DEVPINS* pins);
  KSAlgorithm(DEVPARMS* parms, DEVPINS* pins, AlgorithmTypes::ALGO_TYPE_E type, PROG_API_TYPE_E api);

  virtual void ProgApiPtrSet(ProgAPI* p);
  virtual int Initialize();
  virtual DEVPARMS* GetDevParms();
  virtual DEVPINS* GetDevPins();
  virtual u32 AlgoTypeGet();
  virtual PROG_API_TYPE_E APITypeGet();
  virtual int PowerUp();
  virtual int PowerDown();

  static void AlgorithmDestruct(KSAlgorithm* alg);

  // Not in the table of operations: destruction goes through AlgorithmDestruct, which reaches the
  // full object's own destructor.
  ~KSAlgorithm() = default;

  // The creator of an object in scratch memory marks it so that destruction releases the block.
  void ScratchMemorySet() { m_AlgoType |= ALGO_TYPE_SCRATCH_BIT; }

 protected:
  ProgAPI* m_ProgAPI_p = nullptr;
  DEVPARMS* m_DevParms_p;
  DEVPINS* m_DevPins_p;
  u32 m_AlgoType;
  PROG_API_TYPE_E m_APIType;
  // The pair AltSktBaseAddrGet, GangSktBaseAddrGet three times over, then GangCmpBaseAddrGet and
  // ExtBaseAddrGet (compare value and compare mask of the gang compare); zero until Initialize.
  u32 m_BaseAddr[8];
};

#endif
