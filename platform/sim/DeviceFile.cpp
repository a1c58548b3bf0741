// The device file: the four sockets' devices as they stand, for the next run.
//
// Every integer is big-endian. Header: "NANDDEV1", u32 device count, u32 blocks, u32 pages per
// block, u32 page bytes, u32 OTP pages. Then per device:
//   u8 flags (bit 0 dead, bit 1 busy for ever, bit 2 OTP protected), u8 dead bus value,
//   u8 ID length and the ID bytes, 16 unique-ID bytes,
//   u32 n + n u32 factory bad blocks,
//   u32 n + n {u32 block, u32 page (0xFFFFFFFF = every page)} program failures,
//   u32 n + n u32 blocks with erase failures,
//   u32 n + n {u32 row, u32 m + m {u16 byte, u8 mask}} read flips,
//   u32 n + n {u32 row, page bytes} programmed pages,
//   u32 n + n {u32 OTP page index, page bytes} programmed OTP pages.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "Board.h"

namespace sim {

namespace {

constexpr char MAGIC[] = "NANDDEV1";
constexpr u32 MAGIC_BYTES = 8;
constexpr u8 FLAG_DEAD = 1, FLAG_BUSY_FOREVER = 2, FLAG_OTP_PROTECTED = 4;
constexpr u32 ANY_PAGE = 0xFFFFFFFF;

class Writer {
 public:
  void U8(u8 v) { m_out.push_back(v); }
  void U16(u16 v) {
    U8(u8(v >> 8));
    U8(u8(v));
  }
  void U32(u32 v) {
    U16(u16(v >> 16));
    U16(u16(v));
  }
  void Bytes(const u8* p, size_t n) { m_out.insert(m_out.end(), p, p + n); }
  const std::vector<u8>& Out() const { return m_out; }

 private:
  std::vector<u8> m_out;
};

class Reader {
 public:
  explicit Reader(std::vector<u8> in) : m_in(std::move(in)) {}
  bool Ok() const { return m_ok; }
  u8 U8() {
    if (m_pos >= m_in.size()) {
      m_ok = false;
      return 0;
    }
    return m_in[m_pos++];
  }
  u16 U16() {
    const u16 hi = U8();
    return u16(hi << 8 | U8());
  }
  u32 U32() {
    const u32 hi = U16();
    return hi << 16 | U16();
  }
  bool Bytes(u8* p, size_t n) {
    if (m_in.size() - m_pos < n) return m_ok = false;
    std::memcpy(p, &m_in[m_pos], n);
    m_pos += n;
    return true;
  }
  // A count of records that the rest of the file could hold at least.
  u32 Count(size_t record_bytes) {
    const u32 n = U32();
    if (u64(n) * record_bytes > m_in.size() - m_pos) m_ok = false;
    return m_ok ? n : 0;
  }

 private:
  std::vector<u8> m_in;
  size_t m_pos = 0;
  bool m_ok = true;
};

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

void SaveDevice(Writer& w, const NandDevice& d) {
  w.U8(u8((d.Dead() ? FLAG_DEAD : 0) | (d.BusyForever() ? FLAG_BUSY_FOREVER : 0) |
          (d.OtpProtected() ? FLAG_OTP_PROTECTED : 0)));
  w.U8(d.DeadValue());
  w.U8(u8(d.Id().size()));
  w.Bytes(d.Id().data(), d.Id().size() & 0xFF);
  w.Bytes(d.UniqueId().data(), d.UniqueId().size());
  w.U32(u32(d.FactoryBadBlocks().size()));
  for (u32 b : d.FactoryBadBlocks()) w.U32(b);
  w.U32(u32(d.ProgramFaults().size()));
  for (const auto& f : d.ProgramFaults()) {
    w.U32(f.first);
    w.U32(f.second < 0 ? ANY_PAGE : u32(f.second));
  }
  w.U32(u32(d.EraseFaults().size()));
  for (u32 b : d.EraseFaults()) w.U32(b);
  w.U32(u32(d.ReadFlips().size()));
  for (const auto& row : d.ReadFlips()) {
    w.U32(row.first);
    w.U32(u32(row.second.size()));
    for (const auto& f : row.second) {
      w.U16(f.first);
      w.U8(f.second);
    }
  }
  w.U32(d.ProgrammedPages());
  for (u32 b = 0; b < NandDevice::BLOCKS; ++b)
    for (u32 p = 0; p < NandDevice::PAGES_PER_BLOCK; ++p)
      if (d.PageProgrammed(b, p)) {
        w.U32(NandDevice::Row(b, p));
        w.Bytes(d.PageRead(b, p).data(), NandDevice::PAGE_BYTES);
      }
  u32 otp = 0;
  for (u32 i = 0; i < NandDevice::OTP_PAGES; ++i) otp += d.OtpProgrammed(i);
  w.U32(otp);
  for (u32 i = 0; i < NandDevice::OTP_PAGES; ++i)
    if (d.OtpProgrammed(i)) {
      w.U32(i);
      w.Bytes(d.OtpPageRead(i).data(), NandDevice::PAGE_BYTES);
    }
}

bool LoadDevice(Reader& r, NandDevice& d, std::string* error) {
  d.Clear();
  const u8 flags = r.U8();
  const u8 dead_value = r.U8();
  std::vector<u8> id(r.U8());
  r.Bytes(id.data(), id.size());
  std::array<u8, 16> uid{};
  r.Bytes(uid.data(), uid.size());
  if (!r.Ok()) return Fail(error, "device file truncated");
  d.IdSet(id);
  d.UniqueIdSet(uid);
  d.DeadSet(flags & FLAG_DEAD, dead_value);
  d.BusyForeverSet(flags & FLAG_BUSY_FOREVER);
  d.OtpProtectSet(flags & FLAG_OTP_PROTECTED);
  std::vector<u32> factory(r.Count(4));
  for (u32& b : factory) b = r.U32();
  for (u32 n = r.Count(8); n; --n) {
    const u32 block = r.U32(), page = r.U32();
    d.FailProgramAt(block, page == ANY_PAGE ? -1 : int(page));
  }
  for (u32 n = r.Count(4); n; --n) d.FailEraseAt(r.U32());
  for (u32 rows = r.Count(8); rows; --rows) {
    const u32 row = r.U32();
    for (u32 n = r.Count(3); n; --n) {
      const u16 byte = r.U16();
      const u8 mask = r.U8();
      d.FlipOnRead(row / NandDevice::PAGES_PER_BLOCK, row % NandDevice::PAGES_PER_BLOCK, byte, mask);
    }
  }
  std::vector<u8> page(NandDevice::PAGE_BYTES);
  for (u32 n = r.Count(4 + NandDevice::PAGE_BYTES); n; --n) {
    const u32 row = r.U32();
    r.Bytes(page.data(), page.size());
    if (row >= NandDevice::ROWS) return Fail(error, "device file: page beyond the device");
    d.PageWrite(row / NandDevice::PAGES_PER_BLOCK, row % NandDevice::PAGES_PER_BLOCK, page);
  }
  // The factory marks are in the pages just loaded; the list only remembers which they were.
  for (u32 b : factory) d.FactoryBadListAdd(b);
  for (u32 n = r.Count(4 + NandDevice::PAGE_BYTES); n; --n) {
    const u32 index = r.U32();
    r.Bytes(page.data(), page.size());
    if (index >= NandDevice::OTP_PAGES) return Fail(error, "device file: OTP page beyond the OTP area");
    d.OtpPageWrite(index, page);
  }
  return r.Ok() ? true : Fail(error, "device file truncated");
}

}  // namespace

bool SaveDevices(const Board& board, const std::string& path, std::string* error) {
  Writer w;
  w.Bytes(reinterpret_cast<const u8*>(MAGIC), MAGIC_BYTES);
  w.U32(Board::SOCKETS);
  w.U32(NandDevice::BLOCKS);
  w.U32(NandDevice::PAGES_PER_BLOCK);
  w.U32(NandDevice::PAGE_BYTES);
  w.U32(NandDevice::OTP_PAGES);
  for (int k = 0; k < Board::SOCKETS; ++k) SaveDevice(w, board.device(k));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return Fail(error, "cannot write " + path);
  out.write(reinterpret_cast<const char*>(w.Out().data()), std::streamsize(w.Out().size()));
  out.close();
  return out ? true : Fail(error, "cannot write " + path);
}

bool LoadDevices(Board& board, const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot read " + path);
  Reader r(std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  u8 magic[MAGIC_BYTES] = {};
  r.Bytes(magic, MAGIC_BYTES);
  if (!r.Ok() || std::memcmp(magic, MAGIC, MAGIC_BYTES) != 0) return Fail(error, path + " is not a device file");
  const u32 sockets = r.U32(), blocks = r.U32(), pages = r.U32(), page_bytes = r.U32(), otp = r.U32();
  if (sockets != u32(Board::SOCKETS) || blocks != NandDevice::BLOCKS || pages != NandDevice::PAGES_PER_BLOCK ||
      page_bytes != NandDevice::PAGE_BYTES || otp != NandDevice::OTP_PAGES)
    return Fail(error, path + ": devices of another geometry");
  for (int k = 0; k < Board::SOCKETS; ++k)
    if (!LoadDevice(r, board.device(k), error)) return false;
  return true;
}

}  // namespace sim
