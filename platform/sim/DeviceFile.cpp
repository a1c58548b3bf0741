// The devices file, version 2.
//
// Every integer is big-endian. Header: "NANDDEV2", u32 device count (4), u32 blocks (4,096), u32
// pages per block (64), u32 page bytes (2,112), u32 OTP pages (30). Then per device, socket index
// 0..3 (socket number 4..1):
//   u8 flags (bit 0 dead, bit 1 busy for ever, bit 2 OTP protected; no other bit), u8 dead bus value,
//   u8 ID length (1..8) and the ID bytes, 16 unique-ID bytes,
//   u32 n + n u32 factory bad blocks,
//   u32 n + n {u32 block, u32 page (0xFFFFFFFF = every page)} program failures,
//   u32 n + n u32 blocks with erase failures,
//   u32 n + n {u32 row, u32 m + m {u16 byte, u8 mask}} read flips,
//   u32 n + n {u32 row, page bytes} programmed pages,
//   u32 n + n {u32 OTP page index, page bytes} programmed OTP pages.
// Then the end record: "NANDEND2" and u64 the bytes before it. Nothing follows it.
//
// Version 1 ("NANDDEV1") is the same without the end record; it is read, and saved as version 2.
// No list names a block, row or page twice. The stored page bytes are free to edit.
#include "DeviceFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>

#include "Board.h"
#include "HostFile.h"

namespace sim {

namespace {

constexpr char MAGIC_V1[] = "NANDDEV1";
constexpr char MAGIC_V2[] = "NANDDEV2";
constexpr char END_MAGIC[] = "NANDEND2";
constexpr u32 MAGIC_BYTES = 8;
constexpr u8 FLAG_DEAD = 1, FLAG_BUSY_FOREVER = 2, FLAG_OTP_PROTECTED = 4;
constexpr u8 FLAGS_DEFINED = FLAG_DEAD | FLAG_BUSY_FOREVER | FLAG_OTP_PROTECTED;
constexpr u32 ANY_PAGE = 0xFFFFFFFF;
constexpr u32 MAX_ID_BYTES = 8;  // what the ID command reads of a part
constexpr u32 UID_BYTES = 16;
// A flip is one bit of the page: a row lists at most one per bit.
constexpr u32 MAX_FLIPS_PER_ROW = NandDevice::PAGE_BYTES * 8;

// The largest file worth reading: every page and OTP page of four devices, with room to spare
// for the fault lists.
constexpr u64 MAX_FILE_BYTES =
    u64(Board::SOCKETS) * (u64(NandDevice::ROWS + NandDevice::OTP_PAGES) * (4 + NandDevice::PAGE_BYTES) + (u64(64) << 20));

struct Refusal {
  std::string what;
  size_t at;
};

std::string Hex(u32 v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", unsigned(v));
  return text;
}

class Writer {
 public:
  explicit Writer(FileSink& sink) : m_sink(sink) {}
  void U8(u8 v) { m_sink.Put(&v, 1); }
  void U16(u16 v) {
    const u8 b[2] = {u8(v >> 8), u8(v)};
    m_sink.Put(b, 2);
  }
  void U32(u32 v) {
    const u8 b[4] = {u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)};
    m_sink.Put(b, 4);
  }
  void U64(u64 v) {
    U32(u32(v >> 32));
    U32(u32(v));
  }
  void Bytes(const u8* p, size_t n) { m_sink.Put(p, n); }
  u64 Written() const { return m_sink.Written(); }

 private:
  FileSink& m_sink;
};

// Reads fields in order; a field that the file does not hold whole is a refusal at its byte.
class Reader {
 public:
  explicit Reader(const std::vector<u8>& in) : m_in(in) {}
  size_t Pos() const { return m_pos; }
  size_t Left() const { return m_in.size() - m_pos; }
  void Context(std::string c) { m_context = std::move(c); }
  [[noreturn]] void Refuse(const std::string& what, size_t at) const { throw Refusal{m_context + what, at}; }

  const u8* Bytes(size_t n, const char* what) {
    if (Left() < n) Refuse(std::string(what) + " cut short", m_pos);
    const u8* p = m_in.data() + m_pos;
    m_pos += n;
    return p;
  }
  u8 U8(const char* what) { return *Bytes(1, what); }
  u16 U16(const char* what) {
    const u8* p = Bytes(2, what);
    return u16(p[0] << 8 | p[1]);
  }
  u32 U32(const char* what) {
    const u8* p = Bytes(4, what);
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
  }
  u64 U64(const char* what) {
    const u64 hi = U32(what);
    return hi << 32 | U32(what);
  }
  // A count of records of at least record_bytes each: no more than most, nor than the rest of
  // the file holds.
  u32 Count(size_t record_bytes, u32 most, const char* what) {
    const size_t at = m_pos;
    const u32 n = U32(what);
    if (n > most) Refuse(std::to_string(n) + " " + what + ", more than " + std::to_string(most), at);
    if (u64(n) * record_bytes > Left()) Refuse(std::to_string(n) + " " + what + " overrun the file", at);
    return n;
  }

 private:
  const std::vector<u8>& m_in;
  size_t m_pos = 0;
  std::string m_context;
};

bool SaveDevice(Writer& w, const NandDevice& d, int socket, std::string* error) {
  if (d.Id().empty() || d.Id().size() > MAX_ID_BYTES) {
    *error = "socket " + std::to_string(socket) + ": an ID of " + std::to_string(d.Id().size()) +
             " bytes cannot be kept (1 to 8)";
    return false;
  }
  w.U8(u8((d.Dead() ? FLAG_DEAD : 0) | (d.BusyForever() ? FLAG_BUSY_FOREVER : 0) |
          (d.OtpProtected() ? FLAG_OTP_PROTECTED : 0)));
  w.U8(d.DeadValue());
  w.U8(u8(d.Id().size()));
  w.Bytes(d.Id().data(), d.Id().size());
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
  return true;
}

bool WriteDevices(const Board& board, FileSink& sink, std::string* error) {
  Writer w(sink);
  w.Bytes(reinterpret_cast<const u8*>(MAGIC_V2), MAGIC_BYTES);
  w.U32(Board::SOCKETS);
  w.U32(NandDevice::BLOCKS);
  w.U32(NandDevice::PAGES_PER_BLOCK);
  w.U32(NandDevice::PAGE_BYTES);
  w.U32(NandDevice::OTP_PAGES);
  for (int k = 0; k < Board::SOCKETS; ++k)
    if (!SaveDevice(w, board.device(k), Board::SOCKETS - k, error)) return false;
  const u64 before = w.Written();
  w.Bytes(reinterpret_cast<const u8*>(END_MAGIC), MAGIC_BYTES);
  w.U64(before);
  return true;
}

// One device's records: checked, and loaded into d unless d is null.
void ReadDevice(Reader& r, NandDevice* d) {
  size_t at = r.Pos();
  const u8 flags = r.U8("flags");
  if (flags & ~FLAGS_DEFINED) r.Refuse("flags " + Hex(flags) + " hold undefined bits", at);
  const u8 dead_value = r.U8("dead bus value");
  at = r.Pos();
  const u8 id_bytes = r.U8("ID length");
  if (id_bytes == 0 || id_bytes > MAX_ID_BYTES) r.Refuse("ID length " + std::to_string(id_bytes) + ", not 1 to 8", at);
  const u8* id = r.Bytes(id_bytes, "ID");
  const u8* uid = r.Bytes(UID_BYTES, "unique ID");
  if (d) {
    d->Clear();
    d->IdSet(std::vector<u8>(id, id + id_bytes));
    std::array<u8, UID_BYTES> u{};
    std::memcpy(u.data(), uid, UID_BYTES);
    d->UniqueIdSet(u);
    d->DeadSet(flags & FLAG_DEAD, dead_value);
    d->BusyForeverSet(flags & FLAG_BUSY_FOREVER);
    d->OtpProtectSet(flags & FLAG_OTP_PROTECTED);
  }
  auto block_at = [&](const char* what) {
    const size_t at = r.Pos();
    const u32 b = r.U32(what);
    if (b >= NandDevice::BLOCKS) r.Refuse(std::string(what) + " " + Hex(b) + " beyond the device", at);
    return std::make_pair(b, at);
  };

  std::set<u32> factory;
  for (u32 n = r.Count(4, NandDevice::BLOCKS, "factory bad blocks"); n; --n) {
    const auto b = block_at("factory bad block");
    if (!factory.insert(b.first).second) r.Refuse("factory bad block " + std::to_string(b.first) + " twice", b.second);
  }
  std::set<std::pair<u32, u32>> program;
  for (u32 n = r.Count(8, NandDevice::BLOCKS * (NandDevice::PAGES_PER_BLOCK + 1), "program failures"); n; --n) {
    const auto b = block_at("program failure block");
    at = r.Pos();
    const u32 page = r.U32("program failure page");
    if (page >= NandDevice::PAGES_PER_BLOCK && page != ANY_PAGE)
      r.Refuse("program failure page " + std::to_string(page) + " beyond the block", at);
    if (!program.insert({b.first, page}).second)
      r.Refuse("program failure at block " + std::to_string(b.first) + " twice", b.second);
    if (d) d->FailProgramAt(b.first, page == ANY_PAGE ? -1 : int(page));
  }
  std::set<u32> erase;
  for (u32 n = r.Count(4, NandDevice::BLOCKS, "erase failures"); n; --n) {
    const auto b = block_at("erase failure block");
    if (!erase.insert(b.first).second) r.Refuse("erase failure at block " + std::to_string(b.first) + " twice", b.second);
    if (d) d->FailEraseAt(b.first);
  }
  std::set<u32> flip_rows;
  for (u32 rows = r.Count(8, NandDevice::ROWS, "rows with read flips"); rows; --rows) {
    at = r.Pos();
    const u32 row = r.U32("read flip row");
    if (row >= NandDevice::ROWS) r.Refuse("read flip row " + Hex(row) + " beyond the device", at);
    if (!flip_rows.insert(row).second) r.Refuse("read flip row " + std::to_string(row) + " twice", at);
    for (u32 n = r.Count(3, MAX_FLIPS_PER_ROW, "read flips"); n; --n) {
      at = r.Pos();
      const u16 byte = r.U16("read flip byte");
      const u8 mask = r.U8("read flip mask");
      if (byte >= NandDevice::PAGE_BYTES) r.Refuse("read flip byte " + std::to_string(byte) + " beyond the page", at);
      if (d) d->FlipOnRead(row / NandDevice::PAGES_PER_BLOCK, row % NandDevice::PAGES_PER_BLOCK, byte, mask);
    }
  }
  std::vector<bool> rows(NandDevice::ROWS);
  std::vector<u8> page(NandDevice::PAGE_BYTES);
  for (u32 n = r.Count(4 + NandDevice::PAGE_BYTES, NandDevice::ROWS, "programmed pages"); n; --n) {
    at = r.Pos();
    const u32 row = r.U32("programmed page row");
    if (row >= NandDevice::ROWS) r.Refuse("programmed page row " + Hex(row) + " beyond the device", at);
    if (rows[row]) r.Refuse("programmed page row " + std::to_string(row) + " twice", at);
    rows[row] = true;
    const u8* bytes = r.Bytes(NandDevice::PAGE_BYTES, "programmed page");
    if (d) {
      std::memcpy(page.data(), bytes, page.size());
      d->PageWrite(row / NandDevice::PAGES_PER_BLOCK, row % NandDevice::PAGES_PER_BLOCK, page);
    }
  }
  // The factory marks are in the pages just loaded; the list only remembers which they were.
  if (d)
    for (u32 b : factory) d->FactoryBadListAdd(b);
  std::set<u32> otp;
  for (u32 n = r.Count(4 + NandDevice::PAGE_BYTES, NandDevice::OTP_PAGES, "OTP pages"); n; --n) {
    at = r.Pos();
    const u32 index = r.U32("OTP page index");
    if (index >= NandDevice::OTP_PAGES) r.Refuse("OTP page " + std::to_string(index) + " beyond the OTP area", at);
    if (!otp.insert(index).second) r.Refuse("OTP page " + std::to_string(index) + " twice", at);
    const u8* bytes = r.Bytes(NandDevice::PAGE_BYTES, "OTP page");
    if (d) {
      std::memcpy(page.data(), bytes, page.size());
      d->OtpPageWrite(index, page);
    }
  }
}

// The whole file: checked, and loaded into the board unless it is null.
void ReadDevicesFile(const std::vector<u8>& bytes, Board* board) {
  Reader r(bytes);
  const u8* magic = r.Bytes(MAGIC_BYTES, "header");
  const bool v2 = std::memcmp(magic, MAGIC_V2, MAGIC_BYTES) == 0;
  if (!v2 && std::memcmp(magic, MAGIC_V1, MAGIC_BYTES) != 0) r.Refuse("not a devices file", 0);
  const struct {
    const char* what;
    u32 want;
  } geometry[] = {{"device count", u32(Board::SOCKETS)},
                  {"blocks per device", NandDevice::BLOCKS},
                  {"pages per block", NandDevice::PAGES_PER_BLOCK},
                  {"page bytes", NandDevice::PAGE_BYTES},
                  {"OTP pages", NandDevice::OTP_PAGES}};
  for (const auto& g : geometry) {
    const size_t at = r.Pos();
    const u32 v = r.U32(g.what);
    if (v != g.want)
      r.Refuse(std::string(g.what) + " " + std::to_string(v) + ", not " + std::to_string(g.want) + " of this part", at);
  }
  for (int k = 0; k < Board::SOCKETS; ++k) {
    r.Context("socket " + std::to_string(Board::SOCKETS - k) + ": ");
    ReadDevice(r, board ? &board->device(k) : nullptr);
  }
  r.Context("");
  if (v2) {
    const size_t before = r.Pos();
    if (r.Left() == 0) r.Refuse("end record missing", before);
    if (std::memcmp(r.Bytes(MAGIC_BYTES, "end record"), END_MAGIC, MAGIC_BYTES) != 0) r.Refuse("no end record", before);
    const u64 counted = r.U64("end record");
    if (counted != before)
      r.Refuse("end record counts " + std::to_string(counted) + " bytes before it, not " + std::to_string(before), before);
  }
  if (r.Left())
    r.Refuse(std::to_string(r.Left()) + " bytes after the " + (v2 ? "end record" : "last socket"), r.Pos());
}

bool Check(const std::vector<u8>& bytes, Board* board, std::string* error) {
  try {
    ReadDevicesFile(bytes, board);
    return true;
  } catch (const Refusal& e) {
    if (error) *error = e.what + " at byte " + std::to_string(e.at);
    return false;
  }
}

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

bool ReadFile(int fd, std::vector<u8>* bytes, std::string* error) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Fail(error, "not a regular file");
  if (u64(st.st_size) > MAX_FILE_BYTES) return Fail(error, "larger than any devices file at byte 0");
  std::string why;
  if (!ReadExactly(fd, u64(st.st_size), bytes, &why)) return Fail(error, why);
  return true;
}

}  // namespace

bool CheckDevices(const std::vector<u8>& bytes, std::string* error) { return Check(bytes, nullptr, error); }

bool LoadDevices(Board& board, const std::vector<u8>& bytes, std::string* error) {
  return Check(bytes, nullptr, error) && Check(bytes, &board, error);
}

bool LoadDevices(Board& board, const std::string& path, std::string* error) {
  u64 size = 0;
  std::string why;
  Fd fd(RegularFileOpen(path, &size, &why));
  if (fd.get() < 0) return Fail(error, why);
  std::vector<u8> bytes;
  return ReadFile(fd.get(), &bytes, error) && LoadDevices(board, bytes, error);
}

bool SaveDevices(const Board& board, const std::string& path, std::string* error) {
  std::string why;
  const bool ok = SaveFile(path, -1, [&](FileSink& s, std::string* e) { return WriteDevices(board, s, e); }, &why);
  return ok ? true : Fail(error, why);
}

DevicesFileLock::DevicesFileLock(std::string path) : m_path(std::move(path)), m_tmp(TemporaryName(m_path)) {
  // A few tries: the temporary can be renamed or removed by its holder between open and lock.
  for (int attempt = 0; attempt < 16; ++attempt) {
    const int fd = open(m_tmp.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == ELOOP && unlink(m_tmp.c_str()) == 0) continue;  // a link at the temporary's name is no data
      return;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int e = errno;
      close(fd);
      m_state = e == EWOULDBLOCK ? State::IN_USE : State::NONE;
      return;
    }
    struct stat now {};
    if (lstat(m_tmp.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      m_fd = fd;
      m_dev = u64(st.st_dev);
      m_ino = u64(st.st_ino);
      m_state = State::HELD;
      return;
    }
    close(fd);  // the run that held it saved or ended meanwhile: lock the name as it is now
  }
  m_state = State::IN_USE;
}

DevicesFileLock::~DevicesFileLock() {
  if (m_fd < 0) return;
  struct stat now {};
  if (!m_saved && lstat(m_tmp.c_str(), &now) == 0 && u64(now.st_dev) == m_dev && u64(now.st_ino) == m_ino)
    unlink(m_tmp.c_str());
  close(m_fd);
}

bool DevicesFileLock::Read(std::vector<u8>* bytes, bool* exists, std::string* error) const {
  bytes->clear();
  *exists = false;
  const int fd = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return true;
    return Fail(error, std::strerror(errno));
  }
  Fd owner(fd);
  *exists = true;
  return ReadFile(fd, bytes, error);
}

bool DevicesFileLock::Save(const Board& board, std::string* error) {
  std::string why;
  auto write = [&](FileSink& s, std::string* e) { return WriteDevices(board, s, e); };
  const bool ok = SaveFile(m_path, m_state == State::HELD ? m_fd : -1, write, &why);
  m_saved |= ok;
  return ok ? true : Fail(error, why);
}

}  // namespace sim
