// The bad-block scan: factory marks in the spare area (the default), pages the scheme checks, or
// tables the scheme reads back; the result is a map of one byte per block, bit k = bad on socket
// k. Also the checks and writes around bad blocks in a program job: image pages that would look
// like marks, zero fill, mark patterns and the scheme's new bad blocks.
#include <cstdio>
#include <cstring>

#include "NandCommands.h"
#include "ose.h"
#include "stdnand.h"

namespace {

// The ID check before a block in ScanPageCheck is preceded by a chip-enable pulse when this bit is
// set.
constexpr u32 RESERVED2_CE_PULSE_BEFORE_ID = 1u << 17;
constexpr u32 RESERVED3_RESET_BEFORE_MARK = 1u << 6;
// Lets the scan leave out the ID check of the block that follows a block with findings.
constexpr u32 RESERVED4_SKIP_ID_AFTER_FINDING = 1u << 1;
constexpr u32 RESERVED4_MARK_PAGE_LAST = 1u << 4;
constexpr u32 RESERVED4_MARK_PAGE_LAST2 = 1u << 5;
constexpr u32 RESERVED4_MARK_PAGE_0 = 1u << 6;
// Turns the meaning of the mark round: a zero mark means bad, instead of anything that differs
// from FFh.
constexpr u32 RESERVED4_MARK_00_BAD = 1u << 7;
constexpr u32 RESERVED4_MARK_PAGE_1 = 1u << 13;

constexpr u32 SCAN_START_SPIN = 5000;
constexpr u32 ERASE_SPIN = 100;
constexpr u16 GOOD_MARK = 0xFFFF;
constexpr u16 ERASED_WORD = 0xFFFF;
constexpr u32 OPTION_BYTE_ORDER = 8;
constexpr u32 MARK_LIST_MAX = 256;  // a list without its end code stops here
constexpr u32 MARK_PAGE_MAIN_WORDS = 2048;
// The mark pattern of scheme 88: 00h in the spare bytes the target's flash driver checks.
constexpr u32 MARK_PATTERN_BYTES[] = {2053, 2069, 2085, 2101};

// A set bit in the mask is ignored by the compare. BBMARK_LOW gives 0xFF00, so 0x12FF still
// matches the good mark, because only its low byte counts.
u16 CodeMask(u16 code) {
  switch (code) {
    case BadBlockMgr::BBMARK_WORD:
    case BadBlockMgr::BBMARK_WORD_OR: return 0x0000;
    case BadBlockMgr::BBMARK_LOW:
    case BadBlockMgr::BBMARK_LOW_OR: return 0xFF00;
    default: return 0x00FF;
  }
}
// Relies on the compare codes being consecutive in the enum, from BBMARK_WORD to BBMARK_HIGH_OR.
// Other codes stand for a word to pass over, except the end code.
bool IsCompareCode(u16 code) { return code >= BadBlockMgr::BBMARK_WORD && code <= BadBlockMgr::BBMARK_HIGH_OR; }
bool IsAndCode(u16 code) { return code == BadBlockMgr::BBMARK_WORD || code == BadBlockMgr::BBMARK_LOW || code == BadBlockMgr::BBMARK_HIGH; }

}  // namespace

// --- Mark pages.

void StdNand::MarkScanPagesInit() { m_MarkPageCount = -1; }

// Works out the mark pages on the first call and keeps them until MarkScanPagesInit sets the count
// back to -1. The block number has no influence, so all blocks share one list.
int StdNand::GetBBMarkPages(int block) {
  if (m_MarkPageCount < 0) {
    // Assigned once, in this order of the option bits, each to the next index.
    const u32 r4 = m_DevParms_p->reserved4;
    // With 64 pages per block and the bits for page 0 and the last page set, the list becomes 0,
    // 63 and the count 2.
    const struct {
      u32 bit;
      int page;
    } rules[] = {{RESERVED4_MARK_PAGE_0, 0},
                 {RESERVED4_MARK_PAGE_1, 1},
                 {RESERVED4_MARK_PAGE_LAST2, int(m_PagesPerBlk) - 2},
                 {RESERVED4_MARK_PAGE_LAST, int(m_PagesPerBlk) - 1}};
    int n = 0;
    for (const auto& r : rules)
      if (r4 & r.bit) m_MarkPages[n++] = r.page;
    // Without any option bit the marks are looked for on pages 0 and 1.
    if (n == 0) {
      m_MarkPages[n++] = 0;
      m_MarkPages[n++] = 1;
    }
    // The unused entries get their own index, so GetRealBBMarkPage has a defined answer for 0 to 3
    // even beyond the count. In the example above they are 2 and 3.
    for (int i = n; i < 4; ++i) m_MarkPages[i] = i;
    m_MarkPageCount = n;
  }
  return m_MarkPageCount;
}

int StdNand::GetRealBBMarkPage(int block, int index) {
  // Called for its side effect: it fills m_MarkPages if this is the first use.
  GetBBMarkPages(block);
  if (index < 0 || index > 3) {
    Debugf("GetRealBBMarkPage non right condition met!\n");
    return index;
  }
  return m_MarkPages[index];
}

// --- The scan.

bool StdNand::SafetyIDCheck(const char* format, u32 value) {
  char prefix[160];
  // The format must hold exactly one %d. Text beyond the 160 bytes is cut off, not written past
  // the buffer.
  std::snprintf(prefix, sizeof prefix, format, int(value));
  return IDCheckNoDieSwitch(prefix);
}

// Returns 0 when the map is filled and 1 on failure. The scan state goes to 0 at the start and
// back to 1 before each return, so a new exit must do the same.
int StdNand::BadBlockMemUpdate(u8* map) {
  FlashProgAPI* api = m_FlashProgAPI_p;
  api->OptionGet(OPTION_BYTE_ORDER);
  api->BBScanStateSet(0);
  Spin(SCAN_START_SPIN);
  if (ResetDevice()) {
    api->BBScanStateSet(1);
    return 1;
  }
  SetChipECC(0);  // the marks are read raw
  m_bb_mgr_p->BB_InitialHandleBBMark();

  // Table and page-check styles are tried first and the scheme then turns what was read into the
  // map. With detection off, or with another style, control goes straight to ScanMarks.
  if (m_BBDetection) {
    ChipEnable(false);
    if (m_BBQueryStyle == BadBlockMgr::BBMARK_TABLE) ScanTables(map);
    if (m_BBQueryStyle == BadBlockMgr::BBMARK_PAGECHECK) ScanPageCheck(map);
    if (m_BBQueryStyle == BadBlockMgr::BBMARK_TABLE || m_BBQueryStyle == BadBlockMgr::BBMARK_PAGECHECK) {
      // The ID checks may have dropped sockets during the scan; with none left there is nothing
      // the scheme could judge.
      if (LM_Phapi::ActiveDUTMaskGet() == 0) {
        Debugf("No active sockets left!\n");
        api->BBScanStateSet(1);
        return 1;
      }
      if (m_bb_mgr_p->BB_GetBadBlockInfo(map)) {
        Debugf("m_bb_mgr_p->BB_GetBadBlockInfo(BadBlockInfo_p) return TRUE\n");
        // The page check loads a new compare mask for every word, so the default is put back
        // before leaving.
        CmpMaskSet(m_BBMarkDefaultMask);
        m_BBMarkCompMask = m_BBMarkDefaultMask;
        api->BBScanStateSet(1);
        return 0;
      }
      // The scheme found no usable information. A detection level of 1 reports this as an error; 2
      // or more falls back to the plain marks after another reset.
      if (m_BBDetection < 2) {
        ::Post2EvtLog("BB mark style As error met\n");
        MisCompare(AlgorithmTypes::BBMARK_STYLE, u8(LM_Phapi::ActiveDUTMaskGet()), 0, 0);
        api->BBScanStateSet(1);
        return 1;
      }
      ::Post2EvtLog("Use BBMARK_DEFAULT BB mark style As error met\n");
      if (ResetDevice()) {
        api->BBScanStateSet(1);
        return 1;
      }
    }
  }
  int result = ScanMarks(map);
  if (ResetDevice()) result = 1;
  CmpMaskSet(m_BBMarkDefaultMask);
  m_BBMarkCompMask = m_BBMarkDefaultMask;
  api->BBScanStateSet(1);
  return result;
}

// Feeds table pages to the scheme, one buffer per socket, until it answers 0 or has no more pages.
// It returns 0 even when it stopped early; BadBlockMemUpdate judges by the active sockets and by
// BB_GetBadBlockInfo.
int StdNand::ScanTables(u8* map) {
  u16* buf[MAX_SOCKET_NUM] = {};
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
    buf[k] = static_cast<u16*>(HostAlloc(m_PageWords * 2, __LINE__, "No enough memory allocated\n"));
  const u32 limit = m_PagesPerBlk * m_DevBlocks;
  // The page count is asked again on every round, so the scheme may change it after looking at a
  // page. The limit, the number of pages in the device, ends the loop if that count keeps growing.
  for (u32 n = 0; n < limit && int(n) < m_bb_mgr_p->BB_TableGetNumPages(); ++n) {
    int block = 0, page = 0;
    m_bb_mgr_p->BB_TableQueryPage(int(n), block, page);
    // The scheme names the page, so its answer is checked before it is used as an address.
    if (block < 0 || u32(block) >= m_DevBlocks || page < 0 || u32(page) >= m_PagesPerBlk) {
      Fail(EXC_ASSERT, __LINE__, "assert failed: table page inside the device");
      break;
    }
    // A table block beyond the scheme's range is read where it is, on every socket.
    u32 phys[MAX_SOCKET_NUM] = {u32(block), u32(block), u32(block), u32(block)};
    u32 dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
    BlockNumTranslate(u32(block), phys, dieBlock, dieIndex);
    SwitchToDie(dieIndex[0], dieIndex);
    if (!m_bNoSafetyIDCheck &&
        !SafetyIDCheck("StdNand::BadBlockMemUpdate() BBMARK_TABLE : ID read failed at pageindex=%d on socket(s): ", n))
      break;
    const int r = WindowRun([&] {
      const int read = PageReadCmd(u32(block), dieBlock, u32(page), 0, false);
      if (read) return read;
      for (u32 i = 0; i < m_PageWords; ++i) {
        // One gang read clocks a word out of the sockets together; GetDutsValue then splits it
        // into one value per socket, as the tables may differ between them.
        GangRead();
        u16 v[MAX_SOCKET_NUM];
        GetDutsValue(v);
        for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) buf[k][i] = v[k];
      }
      return 0;
    });
    if (r) {
      Debugf(r == 2 ? "BusyWait(m_read_timeout, READ, addr) != 0\n"
             : TwoByteReadCmd()
                 ? "BBMARK_TABLE BlkAddSet(READ_MAIN_ARRAY, false, usBlkCnt, dieblocks, checkpageindex, m_read_timeout) != 0\n"
                 : "BlkAddSet(READ_MAIN_ARRAY, true, usBlkCnt, dieblocks, checkpage, m_read_timeout) != 0\n");
      break;
    }
    // A socket whose table block lies outside the device has no table there: it reads erased.
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
      if ((m_WindowOutDuts >> k) & 1)
        for (u32 i = 0; i < m_PageWords; ++i) buf[k][i] = ERASED_WORD;
    if (m_bb_mgr_p->BB_TableAnalyzeResult(int(n), buf) == 0) break;
  }
  for (u16*& b : buf) HostFree(reinterpret_cast<void*&>(b));
  return 0;
}

// Reads the pages the scheme names in each block and compares them word by word with its data and
// mask. The scheme collects the findings itself, which is why map is not written here.
int StdNand::ScanPageCheck(u8* map) {
  u16* data = static_cast<u16*>(HostAlloc(m_PageWords * 2, __LINE__, "NO enough memory for pcompdata\n"));
  u16* mask = static_cast<u16*>(HostAlloc(m_PageWords * 2, __LINE__, "NO enough memory for pcompmask\n"));
  u16* result = static_cast<u16*>(HostAlloc(m_PageWords * 2, __LINE__, "NO enough memory for pcompresult\n"));
  const u32 r4 = m_DevParms_p->reserved4;
  bool stop = false;
  bool skipID = false;
  for (u32 d = 0; d < DieCount() && !stop; ++d) {
    SwitchToDie(d, nullptr);
    const NandDieInfo& die = m_DieInfo_p[d];
    for (u32 b = die.first_block; b <= die.last_block && b < m_DevBlocks && !stop; ++b) {
      // skipID is good for one block only: it is cleared below as soon as it has been used, and
      // set again only by new findings.
      if (!m_bNoSafetyIDCheck && !skipID) {
        if (m_DevParms_p->reserved2 & RESERVED2_CE_PULSE_BEFORE_ID) ChipEnablePulse();
        if (!SafetyIDCheck("StdNand::BadBlockMemUpdate() BBMARK_PAGECHECK: ID read failed at blk=%d on socket(s): ", b)) {
          stop = true;
          break;
        }
      }
      skipID = false;
      u32 dieBlock[MAX_SOCKET_NUM];
      BlockNumTranslate(b, nullptr, dieBlock, nullptr);
      bool findings = false;
      for (u32 j = 0; j < m_PagesPerBlk && int(j) < m_bb_mgr_p->BB_MarkGetNumPages(int(b)) && !stop; ++j) {
        int page = 0;
        m_bb_mgr_p->BB_MarkQueryPage(int(j), int(b), page, data, mask);
        if (page < 0 || u32(page) >= m_PagesPerBlk) {
          Fail(EXC_ASSERT, __LINE__, "assert failed: check page inside the block");
          break;
        }
        // A page that cannot be read ends the checks of this block, not the scan.
        if (PageReadCmd(b, dieBlock, u32(page), 0, false)) break;
        // Mask and value must both be loaded before the read, because GangRead compares while it
        // reads. The array ends up with one mask of differing sockets per word.
        for (u32 i = 0; i < m_PageWords; ++i) {
          CmpMaskSet(mask[i]);
          CmpValueSet(data[i]);
          result[i] = GangRead();
        }
        // The low byte reports findings, and the bits from 8 up name sockets that want the scan to
        // end. For example, 0x0201 means findings, and a stop asked for by socket 1, which counts
        // only if that socket is active.
        const int r = m_bb_mgr_p->BB_MarkAnalyzePageResult(int(j), int(b), result);
        if (r & 0xFF) findings = true;
        if ((r >> 8) & LM_Phapi::ActiveDUTMaskGet()) stop = true;
      }
      if (findings && (r4 & RESERVED4_SKIP_ID_AFTER_FINDING)) skipID = true;
    }
  }
  HostFree(reinterpret_cast<void*&>(result));
  HostFree(reinterpret_cast<void*&>(mask));
  HostFree(reinterpret_cast<void*&>(data));
  return 0;
}

// Relies on the mask and value that MarkReadCompare has loaded just before.
u8 StdNand::MarkDefaultCompare() { return GangRead(); }

// The mark of one page of a block on every socket: the sockets on which the block is bad.
u16 StdNand::MarkReadCompare(u32 block, u32 page) {
  // Expects the device to be already streaming from the mark's column, as ScanMarks leaves it. The
  // result has bit k set for a bad socket k.
  const u32 r4 = m_DevParms_p->reserved4;
  const bool zeroBad = (r4 & RESERVED4_MARK_00_BAD) != 0;
  u16 compMask = m_BBMarkCompMask;
  // Only one byte of the 16-bit word carries the mark; the byte order option decides which. With
  // the option set the mask is 0xFF00, so the high byte is ignored.
  if (m_DataWidth == 16 && m_bUse8BitBadBlockMarking)
    compMask = m_FlashProgAPI_p->OptionGet(OPTION_BYTE_ORDER) ? 0xFF00 : 0x00FF;
  CmpMaskSet(compMask);
  CmpValueSet(zeroBad ? 0x0000 : GOOD_MARK);

  const u16* list = nullptr;
  if (m_bb_mgr_p->HasSpecialBBmark())
    list = m_bb_mgr_p->GetSpecialBBmark();  // a scheme without its list falls back to the plain mark
  else if (m_DataWidth == 16 && m_MainWords < 1024)
    list = default_BBmark_16bitsmallpage;
  u16 mark = list ? SpecialBBmarkCompare(list) : MarkDefaultCompare();
  // The compare was against zero, so a differing socket is a good one and the mask is turned
  // round. With all four sockets active and 0b1101 differing, the result is 0b0010: socket 1 read
  // zero and is bad. The active mask keeps empty sockets out.
  if (zeroBad) mark = u16(LM_Phapi::ActiveDUTMaskGet() & ~mark & 0xF);
  return mark;
}

// Reads the marks of every block die by die and writes one byte of map per block. A failed ID
// check or reset ends the scan, while a failed page read gives up that block's remaining mark
// pages and goes on; both return 1.
int StdNand::ScanMarks(u8* map) {
  const u32 r4 = m_DevParms_p->reserved4;
  int result = 0;
  u8* zeros = nullptr;
  u8* own = nullptr;  // the pages read where a mark may be the scheme's own byte
  if (m_bFill00) {
    zeros = static_cast<u8*>(HostAlloc(m_PageBytes, __LINE__, "No enough memory for the zero page"));
    std::memset(zeros, 0, m_PageBytes);
  }
  ChipEnable(false);
  bool stop = false;
  for (u32 d = 0; d < DieCount() && !stop; ++d) {
    SwitchToDie(d, nullptr);
    const NandDieInfo& die = m_DieInfo_p[d];
    bool skipID = false;
    for (u32 b = die.first_block; b <= die.last_block && b < m_DevBlocks && !stop; ++b) {
      if (!m_bNoSafetyIDCheck && !skipID &&
          !SafetyIDCheck("StdNand::BadBlockMemUpdate(): ID read failed at blk=%d on socket(s): ", b)) {
        result = 1;
        stop = true;
        break;
      }
      u32 dieBlock[MAX_SOCKET_NUM];
      BlockNumTranslate(b, nullptr, dieBlock, nullptr);
      const bool listed = m_bb_mgr_p->HasSpecialBBmark() && m_bb_mgr_p->GetSpecialBBmark();
      // A mark list is read from the first spare word, since its codes count words from there; a
      // plain mark is read at its offset. The two-byte read addresses from the start of the page,
      // so 2048 main words and offset 0 give column 2048. The spare read command starts in the
      // spare area and needs no such addition.
      const u32 column = TwoByteReadCmd() ? m_MainWords + (listed ? 0 : m_BadBlkmarkOffset) : (listed ? 0 : m_BadBlkmarkOffset);
      u8 found = 0;
      const int pages = GetBBMarkPages(int(b));
      for (int i = 0; i < pages; ++i) {
        const u32 p = u32(GetRealBBMarkPage(int(b), i));
        if (m_DevParms_p->reserved3 & RESERVED3_RESET_BEFORE_MARK) {
          ChipEnablePulse();
          CmdWrite(nandcmd::RESET);
          if (BusyWait(int(m_ResetTimeout), AlgorithmTypes::READ, 0, true)) {
            result = 1;
            stop = true;
            break;
          }
        }
        if (TwoByteReadCmd()) {
          if (PageReadCmd(b, dieBlock, p, column, true)) {
            result = 1;
            break;
          }
        } else {
          CmdWrite(nandcmd::SPARE_READ);
          AddrCycles(dieBlock, p, column, false);
          if (BusyWait(int(m_read_timeout), AlgorithmTypes::READ, DeviceAddrCompute(b, p), true)) {
            result = 1;
            break;
          }
          CmdWrite(nandcmd::SPARE_READ);
        }
        u16 mark = MarkReadCompare(b, p);
        u16 v[MAX_SOCKET_NUM];
        // Taken before OwnMarkPagesFind, whose reads replace the values of the mark.
        GetDutsValue(v);
        for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
          const u16 value = m_DataWidth == 8 ? u16(v[k] & 0xFF) : v[k];
          if (((mark >> k) & 1) && value)
            Debugf("StdNand::BadBlockMemUpdate(): read 0x%X on blk %d, page %d on DUT%d\n", value, int(b), int(p),
                   int(k + 1));
        }
        // Sockets where the scheme recognises the page as its own are taken out: marks 0b0011 with
        // socket 0 recognised leave 0b0010. The whole page is read for this, so it is done only
        // for a page with a mark that the scheme claims.
        if (mark && m_bb_mgr_p->OwnMarkPageQuery(b, p)) mark = u16(mark & ~OwnMarkPagesFind(b, dieBlock, p, mark, own));
        // One marked page is enough: the sockets of all mark pages are joined.
        found |= u8(mark);
      }
      // Zeros go only to the sockets on which the block is bad, and only after all its mark pages
      // were read, so the fill cannot affect what the scan finds.
      if (zeros && found) {
        for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
          if (!((found >> k) & 1)) continue;
          for (int i = 0; i < pages; ++i)
            PageProgramDut(k, b, dieBlock, u32(GetRealBBMarkPage(int(b), i)), zeros, m_PageWords);
        }
      }
      // Reached also after a failed page read, so the entry then holds the marks found up to that
      // page. A block whose ID check failed keeps the value it had.
      map[b] = found;
      skipID = found && (r4 & RESERVED4_SKIP_ID_AFTER_FINDING);
    }
    SetDutsState(0xFF);
  }
  HostFree(reinterpret_cast<void*&>(own));
  HostFree(reinterpret_cast<void*&>(zeros));
  return result;
}

// Allocates the buffer on first use and hands it back through buf, so later blocks use it again;
// ScanMarks owns it and frees it at the end.
u8 StdNand::OwnMarkPagesFind(u32 block, u32* dieBlock, u32 page, u16 sockets, u8*& buf) {
  if (!buf) buf = static_cast<u8*>(HostAlloc(MAX_SOCKET_NUM * m_PageBytes, __LINE__, "No enough memory for the page read"));
  // A page that cannot be read keeps its marks.
  if (PageReadCmd(block, dieBlock, page, 0, true)) return 0;
  const u32 wordBytes = m_DataWidth / 8;
  for (u32 i = 0; i < m_PageWords; ++i) {
    GangRead();
    u16 v[MAX_SOCKET_NUM];
    GetDutsValue(v);
    // The bytes as the device streams them: a 16-bit word's low byte first.
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
      // Each socket has its own page in the buffer. With 2112-byte pages on an 8-bit device, word
      // 10 of socket 2 goes to byte 2 * 2112 + 10 = 4234.
      u8* at = buf + size_t(k) * m_PageBytes + size_t(i) * wordBytes;
      at[0] = u8(v[k]);
      if (wordBytes == 2) at[1] = u8(v[k] >> 8);
    }
  }
  u8 own = 0;
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
    if (((sockets >> k) & 1) && m_bb_mgr_p->OwnMarkPageCheck(block, page, buf + size_t(k) * m_PageBytes))
      own |= u8(1u << k);
  return own;
}

// Walks the code list in step with the words the device streams, one read per code, and joins the
// compares into a mask of bad sockets. There is no precedence: each code is applied to the result
// so far, from left to right.
u16 StdNand::SpecialBBmarkCompare(const u16* codes) {
  bool inverted = false;
  u32 kind = 0;
  // With a nonzero flag type the list describes a bad mark instead of a good one: the compare
  // value becomes the flag, and a socket that matches it counts as bad.
  if (m_FlashProgAPI_p->SFValueGet("Bad Block Flag Type", &kind) && kind) {
    u32 flag = 0;
    if (!Setting("Special BB flag", &flag)) {
      Fail(EXC_DEVICE_STATE, __LINE__, "Cannot find Special BB mark");
      return 0;
    }
    CmpValueSet(u16(flag));
    inverted = true;
  }
  const u16 active = LM_Phapi::ActiveDUTMaskGet();
  // A socket counts when its word differs from the good mark, or equals the flag when inverted.
  auto readCompare = [&](u16 code) -> u16 {
    CmpMaskSet(CodeMask(code));
    const u16 r = GangRead();
    return inverted ? u16(~r & 0xF) : r;
  };
  u32 i = 0;
  // Words before the first compare code are still read, because each read moves the device on to
  // the next column.
  while (i < MARK_LIST_MAX && codes[i] != BadBlockMgr::BBMARK_END && !IsCompareCode(codes[i])) {
    GangRead();
    ++i;
  }
  u16 result = 0;
  if (i < MARK_LIST_MAX && IsCompareCode(codes[i])) {
    result = readCompare(codes[i]);
    // An AND code with no bad socket settles the result as good, and the codes after it are not
    // read.
    bool walk = !(IsAndCode(codes[i]) && result == 0);
    for (++i; walk && i < MARK_LIST_MAX && codes[i] != BadBlockMgr::BBMARK_END; ++i) {
      const u16 code = codes[i];
      if (!IsCompareCode(code)) {
        GangRead();
        continue;
      }
      const u16 r = readCompare(code);
      // For example, a first result of 0b0011 joined with 0b0110 gives 0b0010 for an AND code and
      // 0b0111 for an OR code.
      result = IsAndCode(code) ? u16(result & r) : u16(result | r);
      // Turning the compare round also sets the bits of sockets that are not active; they are
      // removed here.
      if (inverted) result &= active;
      if (IsAndCode(code) && result == 0) walk = false;
    }
  }
  // The compare setup is shared by all reads, so the block mask and good mark are put back for the
  // caller.
  CmpMaskSet(m_BBMarkCompMask);
  CmpValueSet(GOOD_MARK);
  return result;
}

// --- Checks used by the program job.

void StdNand::CheckImageBadBlkmark(u32 words, u8* const* data, BadBlockMgr::DATA_MODE_E mode, u32 block, u32 page,
                                   const u16* codes) {
  // Nothing to do once the image has passed, or when the page data stops before the spare area.
  // This also keeps spareWords from wrapping below zero.
  if (m_bImageChecked || words <= m_MainWords) return;
  const u32 wordBytes = m_DataWidth / 8;
  const u32 spareWords = words - m_MainWords;
  // Scheme data may differ per socket, so all entries are checked; in the other modes one entry is
  // enough.
  const u32 first = mode == BadBlockMgr::DATA_MODE_SCHEME ? 0 : MAX_SOCKET_NUM - 1;
  for (u32 k = first; k < MAX_SOCKET_NUM; ++k) {
    const u8* p = data[k];
    if (!p) continue;
    const u8* spare = p + m_MainWords * wordBytes;
    char text[160];
    if (codes) {
      bool good = false;
      u32 i = 0;
      // An AND code that finds an erased value settles the page as good and ends the walk. One
      // that finds a mark does not end it, because a later AND code can still clear the block,
      // just as in SpecialBBmarkCompare.
      for (; i < MARK_LIST_MAX && i < spareWords && codes[i] != BadBlockMgr::BBMARK_END && !good; ++i) {
        const u8* w = spare + i * wordBytes;
        const u16 word = wordBytes == 2 ? u16(w[0] << 8 | w[1]) : w[0];
        const u8 high = wordBytes == 2 ? w[0] : 0xFF;
        const u8 low = wordBytes == 2 ? w[1] : w[0];
        switch (codes[i]) {
          case BadBlockMgr::BBMARK_WORD: good = word == (wordBytes == 2 ? 0xFFFF : 0xFF); break;
          case BadBlockMgr::BBMARK_LOW: good = (wordBytes == 2 ? high : low) == 0xFF; break;
          case BadBlockMgr::BBMARK_HIGH: good = low == 0xFF; break;
          default: break;
        }
        const bool orDiffers = (codes[i] == BadBlockMgr::BBMARK_WORD_OR && word != (wordBytes == 2 ? 0xFFFF : 0xFF)) ||
                               (codes[i] == BadBlockMgr::BBMARK_LOW_OR && (wordBytes == 2 ? high : low) != 0xFF) ||
                               (codes[i] == BadBlockMgr::BBMARK_HIGH_OR && low != 0xFF);
        // For an OR code a single differing word is enough to make the block look bad.
        if (orDiffers) break;
      }
      if (good) continue;
      if (mode == BadBlockMgr::DATA_MODE_IMAGE)
        std::snprintf(text, sizeof text, "Datafile has invalid bad block mark: blk=%d, page=%d BBmark != NULL i =  %d\n",
                      int(block), int(page), int(i));
      else
        std::snprintf(text, sizeof text,
                      "Datafile has invalid bad block mark: blk=%d, page=%d skt=%d BBmark != NULL i =  %d\n", int(block),
                      int(page), int(k), int(i));
      ::Post2EvtLog(text);
      Fail(EXC_CONFIG, __LINE__, text);
      return;
    }
    bool bad;
    u32 adjusted = m_BadBlkmarkOffset;
    if (m_DataWidth == 8) {
      // An offset beyond the spare data counts as no mark, and the order of the test keeps the
      // read inside the buffer.
      bad = m_BadBlkmarkOffset < spareWords && spare[m_BadBlkmarkOffset] != 0xFF;
    } else if (m_bUse8BitBadBlockMarking) {
      // Turns the word offset into a byte offset: offset 3 gives byte 6, or 7 with the byte order
      // option set.
      adjusted = 2 * m_BadBlkmarkOffset + (m_FlashProgAPI_p->OptionGet(OPTION_BYTE_ORDER) ? 1 : 0);
      bad = adjusted < spareWords * 2 && spare[adjusted] != 0xFF;
    } else {
      const u8* w = spare + 2 * m_BadBlkmarkOffset;
      const u16 word = m_BadBlkmarkOffset < spareWords ? u16(w[0] << 8 | w[1]) : 0xFFFF;
      // Mask bits are ignored by forcing them to one: 0x00FF with mask 0xFF00 becomes 0xFFFF and
      // passes, but with mask 0x0000 it is a mark.
      bad = (word | m_BBMarkCompMask) != 0xFFFF;
    }
    if (!bad) continue;
    std::snprintf(text, sizeof text, "Datafile has invalid bad block mark: blk=%d, page=%d\n", int(block), int(page));
    ::Post2EvtLog(text);
    std::snprintf(text, sizeof text,
                  "m_DataWidth = %d, m_bUse8BitBadBlockMarking = %d, adjustedBBMarkOffset = %d, m_BadBlkmarkOffset = %d\n",
                  int(m_DataWidth), int(m_bUse8BitBadBlockMarking), int(adjusted), int(m_BadBlkmarkOffset));
    Fail(EXC_CONFIG, __LINE__, text);
    return;
  }
}

// Reads the map's layout of one byte per block: an entry of 0b0100 means bad on socket 2 only.
bool StdNand::IsBlockBad(u32 socket, u32 block) {
  if (block >= m_DevBlocks) {
    Fail(EXC_ASSERT, __LINE__, "assert failed: nBlockNum<m_DevBlocks");
    return false;
  }
  if (socket >= MAX_SOCKET_NUM) {
    Fail(EXC_ASSERT, __LINE__, "assert failed: nDUT<MAX_SOCKET_NUM");
    return false;
  }
  return (m_PrimaryBadBlockInfo_p[block] >> socket) & 1;
}

// Tells which sockets have data to write: 0xFF for all, 0 for none, otherwise a mask. With data
// for sockets 0 and 2 and both active the answer is 0b0101. In image mode the first entry speaks
// for all.
u8 StdNand::CheckDutlife(BadBlockMgr::DATA_MODE_E mode, u8* const* data) {
  if (mode == BadBlockMgr::DATA_MODE_IMAGE) return data[0] ? 0xFF : 0;
  u8 set = 0;
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
    if (data[k]) set |= u8(1u << k);
  if (set == 0xF) return 0xFF;
  // Only the sockets that have data: "all" would send the writer through a null page.
  return u8(set & LM_Phapi::ActiveDUTMaskGet());
}

// --- Writes into bad blocks (first program job after power-up).

void StdNand::FillBadBlock() {
  u8* zeros = static_cast<u8*>(HostAlloc(m_PageBytes, __LINE__, "No enough memory for the zero page"));
  if (!zeros) return;
  std::memset(zeros, 0, m_PageBytes);
  const bool erase = m_bb_mgr_p->EraseBadBlockBeforeFillWithZeros() == 1;
  for (u32 d = 0; d < DieCount(); ++d) {
    const NandDieInfo& die = m_DieInfo_p[d];
    for (u32 b = die.first_block; b <= die.last_block && b < m_DevBlocks; ++b) {
      const u8 bad = m_PrimaryBadBlockInfo_p[b];
      if (!bad) continue;
      u32 dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
      BlockNumTranslate(b, nullptr, dieBlock, dieIndex);
      // A block may lie on different dies on different sockets, so a die that no socket needs for
      // it is passed over.
      if (!CheckDieExist(d, dieIndex) || !SwitchToDie(d, dieIndex)) continue;
      if (erase) {
        CmdWrite(nandcmd::ERASE);
        AddrCycles(dieBlock, 0, 0, true);
        CmdWrite(nandcmd::ERASE_CONFIRM);
        Spin(ERASE_SPIN);
        // Each socket's erase status is read and its failure recorded.
        CmdWrite(nandcmd::STATUS);
        ProgStatusCompareLoad();
        const u8 failed = GangPoll(m_DevParms_p->erase_timeout, ERASE_SPIN, false);
        // A failed erase is recorded, but its result does not stop the fill: the block is bad
        // anyway and still gets its zeros.
        if (failed) MisCompare(AlgorithmTypes::ERASE, failed, b << 12, ProgStatusValue());
      }
      for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
        if (!((bad >> k) & 1)) continue;
        // Only pages 0 and 1 are filled, on one socket at a time, so the sockets where this block
        // is good are not programmed.
        for (u32 p = 0; p < 2; ++p) {
          PageProgramDut(k, b, dieBlock, p, zeros, m_PageWords);
          ChipEnablePulse();
        }
      }
    }
  }
  HostFree(reinterpret_cast<void*&>(zeros));
}

void StdNand::MarkBadBlock() {
  // The pattern's byte positions assume 2048 main words; on another page size they would not fall
  // on the same spare bytes.
  if (m_MainWords != MARK_PAGE_MAIN_WORDS) {
    Fail(EXC_DEVICE_STATE, __LINE__, "MarkBadBlock() can only run with large page device!");
    return;
  }
  u8* page = static_cast<u8*>(HostAlloc(m_PageBytes, __LINE__, "No enough memory for the mark page"));
  if (!page) return;
  std::memset(page, 0xFF, m_PageBytes);
  // These are spare bytes 5, 21, 37 and 53, counted from byte 2048. The rest of the page stays FFh
  // and so is not programmed.
  for (u32 at : MARK_PATTERN_BYTES)
    if (at < m_PageBytes) page[at] = 0x00;
  for (u32 b = 0; b < m_DevBlocks; ++b) {
    const u8 bad = m_PrimaryBadBlockInfo_p[b];
    if (!bad) continue;
    u32 dieBlock[MAX_SOCKET_NUM];
    BlockNumTranslate(b, nullptr, dieBlock, nullptr);
    for (u32 k = 0; k < MAX_SOCKET_NUM; ++k)
      if ((bad >> k) & 1)
        for (u32 p = 0; p < m_PagesPerBlk; ++p) PageProgramDut(k, b, dieBlock, p, page, m_PageWords);
  }
  HostFree(reinterpret_cast<void*&>(page));
  ResetDevice();
}

// Writes m_MarkBadPage_p into the blocks the scheme has newly declared bad, socket by socket, as
// each socket has its own list.
void StdNand::WriteNewBadBlocks() {
  Debugf("StdNand::WriteNewBadBlocks(): Marking New Bad Blocks:");
  if (ResetDevice()) {
    Fail(EXC_CONFIG, __LINE__, "Unknown error calling ResetDie");
    return;
  }
  const u16 active = LM_Phapi::ActiveDUTMaskGet();
  // Brought into the range of one block: -1 becomes 0 and writes nothing, and 200 with 64 pages
  // per block becomes 64.
  const u32 pages = m_MarkBadPages < 0 ? 0 : u32(m_MarkBadPages) > m_PagesPerBlk ? m_PagesPerBlk : u32(m_MarkBadPages);
  for (u32 k = 0; k < MAX_SOCKET_NUM; ++k) {
    if (!((active >> k) & 1) || !m_MarkBadList_p[k]) continue;
    for (int i = 0; i < m_MarkBadCount_p[k]; ++i) {
      const u32 block = m_MarkBadList_p[k][i];
      // Blocks already bad in the scan's copy of the map carry a mark and are left alone; so are
      // numbers outside the device.
      if (block >= m_DevBlocks || (m_ScanMapCopy_p && ((m_ScanMapCopy_p[block] >> k) & 1))) continue;
      Debugf("DUT%d-%d, ", int(k), int(block));
      u32 dieBlock[MAX_SOCKET_NUM], dieIndex[MAX_SOCKET_NUM];
      BlockNumTranslate(block, nullptr, dieBlock, dieIndex);
      for (u32 d = 0; d < DieCount(); ++d) {
        if (!CheckDieExist(d, dieIndex) || !SwitchToDie(d, dieIndex)) continue;
        for (u32 p = 0; p < pages; ++p) {
          bool disabled[MAX_SOCKET_NUM];
          // Only socket k may take the program, since the block can be good on the others. The
          // earlier states are kept in disabled and must be given back below, also when the
          // address step fails.
          DisableAllDutsExcept(k, disabled);
          if (BlkAddSet(nandcmd::PROGRAM, false, block, dieBlock, p, m_DevParms_p->prog_timeout, false) == 0) {
            PageDataOut(m_MarkBadPage_p, m_PageWords);
            CmdWrite(nandcmd::PROGRAM_CONFIRM);
            BusyWait(int(m_DevParms_p->prog_timeout), AlgorithmTypes::PROGRAM, DeviceAddrCompute(block, p), true);
          }
          EnableDutsExcept(k, disabled);
        }
      }
    }
  }
  Debugf("\n");
  if (ResetDevice()) Fail(EXC_CONFIG, __LINE__, "Unknown error calling ResetDie");
}
