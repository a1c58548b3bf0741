// The simulated processor bus: address ranges mapped to devices that react to every access.
#ifndef SIM_BUS_H
#define SIM_BUS_H

#include <stdexcept>
#include <string>
#include <vector>

#include "basetypes.h"

namespace sim {

// A bus access the board cannot serve: no device at the address, or the wrong width for it.
struct BusFault : std::runtime_error {
  explicit BusFault(const std::string& what) : std::runtime_error(what) {}
};

class BusDevice {
 public:
  virtual ~BusDevice() = default;
  // width is 1, 2 or 4 bytes; offset is from the start of the device's mapping.
  virtual u32 Read(u32 offset, int width) = 0;
  virtual void Write(u32 offset, u32 value, int width) = 0;
  // Runs of 32-bit accesses; a device with RAM behind it serves them without a call per word.
  virtual void ReadBlock32(u32 offset, u32* dst, u32 words) {
    for (u32 i = 0; i < words; ++i) dst[i] = Read(offset + 4 * i, 4);
  }
  virtual void WriteBlock32(u32 offset, const u32* src, u32 words) {
    for (u32 i = 0; i < words; ++i) Write(offset + 4 * i, src[i], 4);
  }
  virtual void WriteBytes32(u32 offset, const u8* src, u32 words) {
    for (u32 i = 0; i < words; ++i, src += 4)
      Write(offset + 4 * i, u32(src[0]) << 24 | u32(src[1]) << 16 | u32(src[2]) << 8 | src[3], 4);
  }
};

class Bus {
 public:
  Bus() = default;
  Bus(const Bus&) = delete;  // the last range is a pointer into the ranges
  Bus& operator=(const Bus&) = delete;

  void Map(u32 base, u32 size, BusDevice* device);
  void Unmap(BusDevice* device);
  void SprSet(u32 spr, u32 value);

  u32 Read(u32 addr, int width);
  void Write(u32 addr, u32 value, int width);
  void ReadBlock32(u32 addr, u32* dst, u32 words);
  void WriteBlock32(u32 addr, const u32* src, u32 words);
  void WriteBytes32(u32 addr, const u8* src, u32 words);
  u32 SprRead(u32 spr) const;

  // The bus that the module's hwbus accesses reach; one board at a time.
  static void Install(Bus* bus);
  static Bus* Installed();

 private:
  struct Range {
    u32 base;
    u32 size;
    BusDevice* device;
  };
  // Accesses come in runs to one device: the range of the last one is tried first.
  const Range& Find(u32 addr, u32 bytes) const {
    if (m_last && addr - m_last->base < m_last->size && bytes <= m_last->size - (addr - m_last->base)) return *m_last;
    return FindAny(addr, bytes);
  }
  const Range& FindAny(u32 addr, u32 bytes) const;

  std::vector<Range> m_ranges;
  mutable const Range* m_last = nullptr;  // the range of the last access
  std::vector<std::pair<u32, u32>> m_sprs;
};

// A device of plain storage, bytes in big-endian order, for registers without side effects.
class RamDevice : public BusDevice {
 public:
  explicit RamDevice(u32 size) : m_bytes(size, 0) {}
  u32 Read(u32 offset, int width) override;
  void Write(u32 offset, u32 value, int width) override;
  void ReadBlock32(u32 offset, u32* dst, u32 words) override;
  void WriteBlock32(u32 offset, const u32* src, u32 words) override;
  std::vector<u8>& Bytes() { return m_bytes; }

 private:
  void Check(u32 offset, u32 bytes) const;
  std::vector<u8> m_bytes;
};

}  // namespace sim

#endif
