/*
 * Register writes and stream control meet in one fetch routine that copies stream bytes into the
 * controller's page RAM. Control moves only the stream position; AddressSet copies that position
 * into the fetch offset and preloads, and later load-bit writes carry on from where the last fetch
 * stopped. A seek therefore reaches the loads only at the next AddressSet.
 */
#include "StreamEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "FpgaController.h"

namespace sim {

namespace {
std::string Hex(u32 v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%X", unsigned(v));
  return buf;
}
}  // namespace

StreamEngine::StreamEngine(FpgaController& fpga) : m_fpga(fpga) {
  // The field holds the page count minus one: 16 is stored as 15, so AddressSet before any control
  // write preloads 16 * 512 = 8,192 bytes.
  m_reg[0] = (DEFAULT_PAGES - 1) << MS_PAGES_SHIFT;
}

bool StreamEngine::Control(u32 command, u32 status[2], u64* position, u32 extra[2]) {
  switch (command) {
    case 1:
      if (status) {
        status[0] = 0;
        status[1] = 1;
      }
      if (position) *position = m_position;
      return true;
    case 2:
      if (position) m_position = *position;
      return true;
    case 3:
      if (m_seek_fail || !position) return false;
      m_position = *position;
      return true;
    default:
      return false;
  }
}

void StreamEngine::Fetch(u32 bytes) {
  u8* ram = m_fpga.RlPageRam();
  const bool wrap = (m_reg[0] & MS_WRAP) != 0;
  u8 chunk[UNIT];
  for (u32 done = 0; done < bytes;) {
    const u32 n = std::min<u32>(UNIT, bytes - done);
    std::memset(chunk, 0xFF, n);  // past the end of the image the stream delivers erased bytes
    if (m_source) m_source(m_fetch, chunk, n);
    for (u32 i = 0; i < n; ++i) {
      // Checked before each store, so a load ending exactly at the RAM's last byte raises no
      // overrun; the next byte wraps or fails. On overrun m_fetch stays at the start of the unit
      // in hand.
      if (m_load_addr >= RL_PAGE_RAM_SIZE) {
        if (!wrap) {
          m_errors |= MS_ERR_OVERRUN;
          return;
        }
        m_load_addr = 0;
      }
      ram[m_load_addr++] = chunk[i];
    }
    m_fetch += n;
    done += n;
  }
}

void StreamEngine::AddressSet(u32 ram_address) {
  m_load_addr = ram_address % RL_PAGE_RAM_SIZE;
  m_fetch = m_position;
  Fetch((((m_reg[0] & MS_PAGES_MASK) >> MS_PAGES_SHIFT) + 1) * UNIT);
}

u32 StreamEngine::Read(u32 offset, int width) {
  if (width != 4) throw BusFault("mass storage: " + std::to_string(width * 8) + "-bit access at " + Hex(offset));
  if (offset >= MS_RAM_WINDOW && offset < MASS_STORAGE_SIZE) {
    const u8* p = m_fpga.RlPageRam() + (offset - MS_RAM_WINDOW) % RL_PAGE_RAM_SIZE;
    // The window presents RAM bytes big-endian: 12 34 56 78 reads as 0x12345678.
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
  }
  if (offset < MS_REG_FIRST || offset > MS_REG_LAST || offset % 4)
    throw BusFault("mass storage: no register at " + Hex(offset));
  u32 v = m_reg[(offset - MS_REG_FIRST) / 4];
  if (offset == MS_CTRL) v = (v & ~(MS_BUSY | MS_ERRORS)) | m_errors | (m_busy_forever ? MS_BUSY : 0);
  return v;
}

void StreamEngine::Write(u32 offset, u32 value, int width) {
  if (width != 4) throw BusFault("mass storage: " + std::to_string(width * 8) + "-bit access at " + Hex(offset));
  if (offset < MS_REG_FIRST || offset > MS_REG_LAST || offset % 4)
    throw BusFault("mass storage: no register at " + Hex(offset));
  if (offset != MS_CTRL) {
    m_reg[(offset - MS_REG_FIRST) / 4] = value;
    return;
  }
  // Busy and the error bits are status; the load bit starts a load and clears itself.
  m_reg[0] = value & ~(MS_BUSY | MS_ERRORS | MS_LOAD);
  // The register is stored before this point because Fetch takes the wrap bit from m_reg[0].
  if (value & MS_LOAD) {
    const u32 units = ((value & MS_PAGES_MASK) >> MS_PAGES_SHIFT) + 1;
    Fetch(units * UNIT);
    m_units += units;
  }
}

}  // namespace sim
