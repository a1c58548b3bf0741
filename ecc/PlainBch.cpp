// Plain-order BCH remainder: the generator's table, then the division (PlainBch.h).
#include "PlainBch.h"

#include "ExcCodes.h"
#include "LM_Phapi.h"

PlainBchCode::PlainBchCode(const u64* gen, unsigned R) : m_R(R), m_W(bchdiv::WordsFor(R)), m_tab{} {
  if (R == 0 || m_W > MAX_WORDS) {
    ExcErrorMsg(EXC_ASSERT, __LINE__, LM_SRC_FILE, "assert failed: plain BCH generator of 1 to 128 bits");
    m_R = 0;
    m_W = 0;
    return;
  }
  u64 g[MAX_WORDS];
  bchdiv::MsbGenerator(gen, R, g, m_W);
  Div::TablesBuild(m_tab, m_W, g);
}

void PlainBchCode::Remainder(const u8* data, size_t len, u64* state) const {
  for (unsigned i = 0; i < m_W; ++i) state[i] = 0;
  if (m_W) Div::Feed(m_tab, state, m_W, data, len);
}
