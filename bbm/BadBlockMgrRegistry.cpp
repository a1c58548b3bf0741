// The scheme registry and the factory. Every scheme source file registers its query function from
// a static initialiser (BBM_REGISTER_SCHEME); the factory builds the scheme whose id the operator
// chose, in scratch memory.
#include <cstdio>
#include <cstring>
#include <memory>

#include "BadBlockMgr.h"
#include "ose.h"

namespace {

// The registry's order: the module's listing shows the schemes in this order of ids, whatever
// order the linker gives the scheme files' initialisers. A scheme not named here follows them, in
// the order it registered.
const u32 LISTING_ORDER[] = {
    0,   1,   53,  72,  11,  33,  28,  39,  51,  60,  16,  21,  54,  65,  66,  6,   26,  9,   88,  84,
    93,  94,  116, 114, 115, 98,  95,  107, 108, 112, 120, 111, 76,  105, 99,  127, 129, 134, 23,  56,
    138, 176, 186, 140, 141, 142, 149, 150, 43,  152, 136, 153, 139, 156, 157, 160, 77,  166, 173, 174,
    146, 181, 86,  177, 197, 184, 183, 190, 192, 201, 206, 203, 208, 209, 172, 178, 148, 210, 212, 213,
    214, 215, 217, 169, 220, 219, 182, 222, 221, 225, 227, 230, 233, 185, 232, 236, 237, 231, 238, 240,
    242, 243, 118, 244, 218, 247, 248, 251, 249, 234, 254, 257, 252, 250, 259, 261, 262, 263, 266,
};
constexpr u32 LISTING_COUNT = sizeof LISTING_ORDER / sizeof LISTING_ORDER[0];

u32 ListingRank(BadBlockMgr::BBQueryFunc query) {
  void* answer = nullptr;
  if (!query || !query(BadBlockMgr::BBQ_ID, &answer)) return LISTING_COUNT;
  const u32 id = BadBlockMgr::AnswerToId(answer);
  for (u32 i = 0; i < LISTING_COUNT; ++i)
    if (LISTING_ORDER[i] == id) return i;
  return LISTING_COUNT;
}

constexpr u32 LIST_BUFFER_CHARS = 2048;
constexpr u32 LIST_FLUSH_CHARS = 1024;

}  // namespace

// Constant-initialised, so that registrations from any file's static initialiser find them ready.
BadBlockMgr::BBQueryFunc BadBlockMgr::BBQ_Ptrs[BBQ_MAX_ENTRIES] = {};
int BadBlockMgr::iNumBBQEntries = 0;

const char* const BadBlockMgr::ErrMsgQueryBBScheme = "Error querying BadBlocking Scheme";
const char* const BadBlockMgr::ErrMsgConBBScheme = "Error constructing BadBlocking Scheme";

int BadBlockMgr::AddBBScheme(BBQueryFunc query) {
  if (iNumBBQEntries >= BBQ_MAX_ENTRIES) {
    dbgprintf("BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #%d\n", iNumBBQEntries);
    return -1;
  }
  const u32 rank = ListingRank(query);
  int at = iNumBBQEntries;
  while (at > 0 && ListingRank(BBQ_Ptrs[at - 1]) > rank) --at;
  for (int i = iNumBBQEntries; i > at; --i) BBQ_Ptrs[i] = BBQ_Ptrs[i - 1];
  BBQ_Ptrs[at] = query;
  return ++iNumBBQEntries;
}

bool BadBlockMgr::GetBBSchemeCallBack(int id, BBQueryFunc& out) {
  out = nullptr;
  for (int i = 0; i < iNumBBQEntries; ++i) {
    void* answer = nullptr;
    if (BBQ_Ptrs[i] && BBQ_Ptrs[i](BBQ_ID, &answer) && AnswerToId(answer) == u32(id)) {
      out = BBQ_Ptrs[i];
      return true;
    }
  }
  return false;
}

bool BadBlockMgr::BBSchemeGetName(BBQueryFunc query, const char*& name) {
  name = nullptr;
  void* answer = nullptr;
  if (!query || !query(BBQ_NAME, &answer) || !answer) return false;
  name = static_cast<const char*>(answer);
  return true;
}

bool BadBlockMgr::BBSchemeContruct(BBQueryFunc query, BB_SCHEME_PARAMS* params, BadBlockMgr*& object) {
  void* answer = nullptr;
  if (!query || !query(BBQ_CTOR, &answer)) return false;
  if (!answer) return false;
  object = reinterpret_cast<BBSchemeCtr>(answer)(params);
  return true;
}

BadBlockMgr* BadBlockMgr::Construct(BB_SCHEME_PARAMS* params, const char* setting) {
  if (!params || !params->flashapi_p) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: params != NULL");
    return nullptr;
  }
  const char* requested = setting ? setting : m_spec_func_BB_type;
  if (std::strlen(requested) >= SETTING_NAME_CHARS) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, "Bad block handling setting name exceeds 99 characters");
    return nullptr;
  }
  char name[SETTING_NAME_CHARS];
  std::snprintf(name, sizeof name, "%s", requested);
  char msg[SETTING_NAME_CHARS + 48];

  u32 id = 0;
  if (!params->flashapi_p->SFValueGet(name, &id)) {
    std::snprintf(msg, sizeof msg, "Missing parameter: %s", name);
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, msg);
    return nullptr;
  }
  BBQueryFunc query = nullptr;
  if (!GetBBSchemeCallBack(int(id), query)) {
    std::snprintf(msg, sizeof msg, "Unsupported %s ID=0x%2X", name, id);
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, msg);
    return nullptr;
  }
  const char* scheme_name = nullptr;
  if (!BBSchemeGetName(query, scheme_name)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, ErrMsgQueryBBScheme);
    return nullptr;
  }
  std::snprintf(msg, sizeof msg, "Bad blocking scheme = %s", scheme_name);
  params->flashapi_p->Post2EvtLog(msg);

  BadBlockMgr* object = nullptr;
  if (!BBSchemeContruct(query, params, object)) {
    ExcErrorMsg(EXC_CONFIG, __LINE__, LM_SRC_FILE, ErrMsgConBBScheme);
    return nullptr;
  }
  return object;
}

int BadBlockMgr::GetAllBBSchemes() {
  std::unique_ptr<char[]> text(new char[LIST_BUFFER_CHARS]);
  size_t used = size_t(std::snprintf(text.get(), LIST_BUFFER_CHARS, "Registered Bad Blocking schemes are:\n"));
  for (int i = 0; i < iNumBBQEntries; ++i) {
    BBQueryFunc query = BBQ_Ptrs[i];
    if (!query) {
      ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: fpQuery!=NULL");
      continue;
    }
    void* answers[4] = {};
    const BB_SUPPORT_QUERY_E questions[4] = {BBQ_NAME, BBQ_ID, BBQ_FILE, BBQ_CTOR};
    bool answered = true;
    for (int q = 0; q < 4 && answered; ++q) answered = query(questions[q], &answers[q]);
    char line[256];
    if (answered)
      std::snprintf(line, sizeof line, "    %-30s\tID=0x%2X  FileName=%-20s\n",
                    answers[0] ? static_cast<const char*>(answers[0]) : "", AnswerToId(answers[1]),
                    answers[2] ? static_cast<const char*>(answers[2]) : "");
    else
      std::snprintf(line, sizeof line, "%s\n", ErrMsgQueryBBScheme);
    // The buffer is emptied at 1,024 characters, so a line of at most 255 always fits.
    used += size_t(std::snprintf(text.get() + used, LIST_BUFFER_CHARS - used, "%s", line));
    if (used >= LIST_FLUSH_CHARS) {
      dbgprintf("%s", text.get());
      used = 0;
      text[0] = '\0';
    }
  }
  if (used) dbgprintf("%s", text.get());
  return iNumBBQEntries;
}

void* BadBlockMgr::operator new(std::size_t size, ALIGNED_BUF_E) {
  return LM_Phapi::AlignedBufGet(u32(size));
}

void BadBlockMgr::operator delete(void* p, ALIGNED_BUF_E) noexcept {
  if (p) LM_Phapi::AlignedBufFree(p);
}

void BadBlockMgr::operator delete(void* p) noexcept {
  if (p) LM_Phapi::AlignedBufFree(p);
}

void BadBlockMgr::DeleteObj() {
  // A destructor cannot hand an error back to the firmware: errors of the teardown go to the
  // debug console.
  LM_Phapi::TeardownScope teardown;
  this->~BadBlockMgr();
  LM_Phapi::AlignedBufFree(this);
}
