#include "Bus.h"

#include <cstdio>

#include "hwbus.h"

namespace sim {
namespace {

Bus* g_bus = nullptr;

std::string Hex(u32 v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", unsigned(v));
  return buf;
}

Bus& Current() {
  if (!g_bus) throw BusFault("bus access with no board installed");
  return *g_bus;
}

}  // namespace

void Bus::Map(u32 base, u32 size, BusDevice* device) {
  for (const Range& r : m_ranges)
    if (u64(base) < u64(r.base) + r.size && u64(r.base) < u64(base) + size)
      throw BusFault("overlapping mapping at " + Hex(base));
  m_ranges.push_back({base, size, device});
  m_last = nullptr;  // the vector may have moved
}

void Bus::Unmap(BusDevice* device) {
  for (auto it = m_ranges.begin(); it != m_ranges.end();)
    it = it->device == device ? m_ranges.erase(it) : it + 1;
  m_last = nullptr;
}

void Bus::SprSet(u32 spr, u32 value) {
  for (auto& s : m_sprs)
    if (s.first == spr) {
      s.second = value;
      return;
    }
  m_sprs.push_back({spr, value});
}

u32 Bus::SprRead(u32 spr) const {
  for (const auto& s : m_sprs)
    if (s.first == spr) return s.second;
  throw BusFault("special register " + std::to_string(spr) + " not present");
}

const Bus::Range& Bus::FindAny(u32 addr, u32 bytes) const {
  for (const Range& r : m_ranges)
    if (addr >= r.base && u64(addr) + bytes <= u64(r.base) + r.size) {
      m_last = &r;
      return r;
    }
  throw BusFault("no device at " + Hex(addr));
}

u32 Bus::Read(u32 addr, int width) {
  const Range& r = Find(addr, u32(width));
  return r.device->Read(addr - r.base, width);
}

void Bus::Write(u32 addr, u32 value, int width) {
  const Range& r = Find(addr, u32(width));
  r.device->Write(addr - r.base, value, width);
}

void Bus::ReadBlock32(u32 addr, u32* dst, u32 words) {
  if (!words) return;
  const Range& r = Find(addr, 4 * words);
  r.device->ReadBlock32(addr - r.base, dst, words);
}

void Bus::WriteBlock32(u32 addr, const u32* src, u32 words) {
  if (!words) return;
  const Range& r = Find(addr, 4 * words);
  r.device->WriteBlock32(addr - r.base, src, words);
}

void Bus::WriteBytes32(u32 addr, const u8* src, u32 words) {
  if (!words) return;
  const Range& r = Find(addr, 4 * words);
  r.device->WriteBytes32(addr - r.base, src, words);
}

void Bus::Install(Bus* bus) { g_bus = bus; }
Bus* Bus::Installed() { return g_bus; }

void RamDevice::Check(u32 offset, u32 bytes) const {
  if (u64(offset) + bytes > m_bytes.size()) throw BusFault("RAM access past its end at offset " + Hex(offset));
}

u32 RamDevice::Read(u32 offset, int width) {
  Check(offset, u32(width));
  u32 v = 0;
  for (int i = 0; i < width; ++i) v = (v << 8) | m_bytes[offset + i];
  return v;
}

void RamDevice::Write(u32 offset, u32 value, int width) {
  Check(offset, u32(width));
  for (int i = width - 1; i >= 0; --i) {
    m_bytes[offset + i] = u8(value);
    value >>= 8;
  }
}

void RamDevice::ReadBlock32(u32 offset, u32* dst, u32 words) {
  Check(offset, 4 * words);
  const u8* p = &m_bytes[offset];
  for (u32 i = 0; i < words; ++i, p += 4) dst[i] = u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
}

void RamDevice::WriteBlock32(u32 offset, const u32* src, u32 words) {
  Check(offset, 4 * words);
  u8* p = &m_bytes[offset];
  for (u32 i = 0; i < words; ++i, p += 4) {
    p[0] = u8(src[i] >> 24);
    p[1] = u8(src[i] >> 16);
    p[2] = u8(src[i] >> 8);
    p[3] = u8(src[i]);
  }
}

}  // namespace sim

namespace hwbus {

u8 Read8(u32 addr) { return u8(sim::Current().Read(addr, 1)); }
u16 Read16(u32 addr) { return u16(sim::Current().Read(addr, 2)); }
u32 Read32(u32 addr) { return sim::Current().Read(addr, 4); }
void Write8(u32 addr, u8 value) { sim::Current().Write(addr, value, 1); }
void Write16(u32 addr, u16 value) { sim::Current().Write(addr, value, 2); }
void Write32(u32 addr, u32 value) { sim::Current().Write(addr, value, 4); }
void ReadBlock32(u32 addr, u32* dst, u32 words) { sim::Current().ReadBlock32(addr, dst, words); }
void WriteBlock32(u32 addr, const u32* src, u32 words) { sim::Current().WriteBlock32(addr, src, words); }
void WriteBytes32(u32 addr, const u8* src, u32 words) { sim::Current().WriteBytes32(addr, src, words); }
u32 SprRead(u32 spr) { return sim::Current().SprRead(spr); }

namespace {
u32 g_interrupts_enabled = 1;
}
u32 InterruptsDisable() {
  const u32 prev = g_interrupts_enabled;
  g_interrupts_enabled = 0;
  return prev;
}
void InterruptsRestore(u32 state) { g_interrupts_enabled = state; }

}  // namespace hwbus
