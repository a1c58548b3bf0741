// The part this module programs: 4,096 blocks of 64 pages of 2,048 + 64 bytes on an 8-bit bus,
// one die, 30 OTP pages (pages 2..31 of block 0 in OTP mode), 1.8 V. The tables are the firmware's
// view of the part (parameters, pins, address map) and the algorithm's (geometry, pins, OTP
// commands); AlgoCreate builds the algorithm object from them.
#include "MTI_MT29F4G08ABBDAH4_VFBGA63.h"

#include "StdNand_MT29FOTP.h"
#include "lm_alg.h"

namespace {

constexpr u32 BLOCKS = 4096;
constexpr u32 PAGES_PER_BLOCK = 64;
constexpr u32 MAIN_BYTES = 2048;
constexpr u32 SPARE_BYTES = 64;
constexpr u32 PAGE_BYTES = MAIN_BYTES + SPARE_BYTES;
constexpr u32 BLOCK_BYTES = PAGES_PER_BLOCK * PAGE_BYTES;
constexpr u32 OTP_PAGES = 30;
constexpr u32 OTP_FIRST_PAGE = 2;  // OTP page k is page 2 + k of block 0 in OTP mode
constexpr u32 OTP_FIRST_SECTOR = BLOCKS;
constexpr u32 NUM_PINS = 63;
constexpr u32 NO_SIGNAL = 31;

}  // namespace

DEVPARMS _parms = {
    1,                                            // host_info0
    0x937,                                        // algo_number
    {0x64, 0x00},                                 // host_info8
    0x2C,                                         // manufacturer_id
    0xAC,                                         // device_id
    8,                                            // data_width
    0,                                            //
    BLOCKS * BLOCK_BYTES + OTP_PAGES * PAGE_BYTES,  // dev_size: all sector groups
    BLOCKS + OTP_PAGES,                           // num_sectors
    NUM_PINS,                                     // num_pins
    180,                                          // voltage_vcc: 1.80 V
    0,                                            // voltage_vpp
    175,                                          // voltage_vih: 1.75 V
    0,                                            // voltage_ref
    0,                                            //
    100000,                                       // erase_timeout (busy polls)
    1000,                                         // prog_timeout (busy polls)
    0x01000003,                                   // host_info2c
    // reserved1 bit 15: the mark offset is given (bits 0-14: spare byte 0).
    0x8000,
    // reserved2 bit 0: large-page read (00h, address, 30h).
    0x00000001,
    0,  // reserved3
    // reserved4 bit 6: page 0 carries the factory mark; bit 7: a mark 00h means bad.
    0xC0,
    0, 0, 0, 0, 0, 0, 0, 0, 0,  // voltage_vcc_high .. voltage_vih_prog
};

namespace {

struct PinEntry {
  u32 ball;
  DEVPINS pin;
};
// The balls that carry a signal; the firmware knows the codes.
constexpr PinEntry SIGNAL_PINS[] = {
    {0, {0xA8, 1}},  {1, {0xA5, 1}},  {3, {0x100A0, 1}}, {4, {0xA6, 4}},  {5, {15, 1}},   {7, {0xA7, 4}},
    {8, {0xA4, 1}},  {31, {32, 4}},   {35, {1, 10}},     {37, {33, 4}},   {39, {1, 10}},  {40, {37, 4}},
    {41, {39, 4}},   {42, {3, 11}},   {43, {34, 4}},     {44, {35, 4}},   {45, {36, 4}},  {46, {38, 4}},
    {47, {3, 11}},
};

struct PinTable {
  DEVPINS e[NUM_PINS];
};
constexpr PinTable PinTableBuild() {
  PinTable t{};
  for (u32 i = 0; i < NUM_PINS; ++i) t.e[i] = {NO_SIGNAL, 0};
  for (const PinEntry& p : SIGNAL_PINS) t.e[p.ball] = p.pin;
  return t;
}
PinTable g_pins = PinTableBuild();

struct OTPSectorTable {
  NAND_OTP_Sector e[OTP_PAGES + 1];  // ended by a zero entry
};
constexpr OTPSectorTable OTPSectorsBuild() {
  OTPSectorTable t{};
  for (u32 k = 0; k < OTP_PAGES; ++k) t.e[k] = {OTP_FIRST_SECTOR + k, 0, OTP_FIRST_PAGE + k, 0};
  return t;
}

}  // namespace

DEVPINS* const _pins = g_pins.e;


DEVSECTORGROUPS IntTarnSectorGroups[] = {
    {0, BLOCK_BYTES, BLOCKS},
    {u64(BLOCKS) * BLOCK_BYTES, PAGE_BYTES, OTP_PAGES},
    {0, 0, 0},
};

const OTPSectorTable g_OTPSectors = OTPSectorsBuild();
const NAND_OTP_Sector* const OTPSectors = g_OTPSectors.e;

// OTP entry commands 30h 65h; page reads confirm with 30h, programs with 10h (flag bit 1).
NAND_OTP_Info nandotp_info = {OTP_PAGES, 2, {0x30, 0x65, 0, 0}, 0x02, 0x30, 0x10, OTPSectors};

StdNandParamsPins alg_params = {
    {
        BLOCKS,           // dev_blocks
        BLOCKS,           // img_blocks
        PAGES_PER_BLOCK,  // pages_per_blk
        80,               // blk_bad_max
        MAIN_BYTES,       // main_words (8-bit bus)
        SPARE_BYTES,      // spare_words
        5,                // ale_style: two column and three row cycles
        10000,            // read_timeout
        10000,            // reset_timeout
    },
    PIN_NAME_E(0xA6),          // WE
    PIN_NAME_E(0xA7),          // OE
    PIN_NAME_E(0xA5),          // ALE
    PIN_NAME_E(0xA4),          // CLE
    PIN_NAME_E(8),             // CE
    PIN_NAME_E(0xA9),          // SE
    nullptr,                   // the scheme id is "Bad block handling type"
    0,                         // sector_select_base
    0,                         // wait_states
};

u16 default_BBmark_16bitsmallpage[DEFAULT_BBMARK_ENTRIES] = {
    BadBlockMgr::BBMARK_WORD_OR, 0, 0, 0, 0, 0, BadBlockMgr::BBMARK_END,
};

u8 bDisable_RL = 0;

KSAlgorithm* AlgoCreate() {
  StdNand* alg = StdNand_MT29FOTP::CreateObj(&_parms, _pins, IntTarnSectorGroups, &alg_params, &nandotp_info,
                                             static_cast<NandDieInfo*>(nullptr),
                                             static_cast<DEVPARMS_64*>(nullptr),
                                             AlgorithmTypes::ALGO_TYPE_FLASHALG64, u64(0), u64(0), u64(0), u64(0),
                                             u64(0), false);
  if (!alg) return nullptr;
  return static_cast<FlashAlg*>(alg);
}
