#include <gtest/gtest.h>

#include "FrameFixture.h"
#include "KSAlgorithm.h"
#include "lm_alg.h"
#include "ose.h"
#include "ose_sim.h"

namespace {

struct PtrSignal {
  ose::SIGSELECT sig_no;
  void* ptr;
};

constexpr unsigned REPLY_MS = 5000;
constexpr unsigned NO_REPLY_MS = 100;

// "lm_alg_main" as a process of its own block; the test thread plays the firmware.
class Handshake : public FrameTest {
 protected:
  Handshake() : FrameTest(false) {}

  void Start() {
    m_pid = ose::create_process(LM_ALG_PROCESS_NAME, lm_alg_main, LM_ALG_PROCESS_STACK, LM_ALG_PROCESS_PRIORITY,
                                ose::NEW_BLOCK);
    ose::start(m_pid);
  }

  void TearDown() override {
    if (m_pid) {
      ose::kill_proc(ose::get_bid(m_pid));
      EXPECT_TRUE(sim::WaitBlockEnded(ose::get_bid(m_pid), REPLY_MS));
      sim::JoinEndedProcesses();
    }
    FrameTest::TearDown();
  }

  void SendPtr(void* p) {
    ose::SIGNAL* sig = ose::alloc(sizeof(PtrSignal), LM_SIG_PTR_EXCHANGE);
    reinterpret_cast<PtrSignal*>(sig)->ptr = p;
    ose::send(&sig, m_pid);
  }

  void Send(ose::SIGSELECT no) {
    ose::SIGNAL* sig = ose::alloc(sizeof(ose::SIGSELECT), no);
    ose::send(&sig, m_pid);
  }

  // The next reply with that number, or null when none comes.
  ose::SIGNAL* Reply(ose::SIGSELECT no, unsigned ms = REPLY_MS) {
    const ose::SIGSELECT sel[] = {1, no};
    ose::SIGNAL* sig = nullptr;
    sim::ReceiveWithin(sel, ms, &sig);
    return sig;
  }

  KSAlgorithm* ExchangePointers() {
    SendPtr(&fw);
    ose::SIGNAL* reply = Reply(LM_SIG_PTR_EXCHANGE);
    if (!reply) return nullptr;
    EXPECT_EQ(ose::sender(&reply), m_pid);
    auto* alg = static_cast<KSAlgorithm*>(reinterpret_cast<PtrSignal*>(reply)->ptr);
    ose::free_buf(&reply);
    return alg;
  }

  bool Destroy() {
    Send(LM_SIG_DESTRUCT);
    ose::SIGNAL* reply = Reply(LM_SIG_DESTRUCT);
    if (!reply) return false;
    ose::free_buf(&reply);
    return true;
  }

  ose::PROCESS m_pid = ose::NO_PROCESS;
};

TEST_F(Handshake, ExchangesPointersAndDestroysOnce) {
  Start();
  KSAlgorithm* alg = ExchangePointers();
  ASSERT_NE(alg, nullptr);
  EXPECT_EQ(alg->AlgoTypeGet(), 5u);
  EXPECT_EQ(LM_Phapi::m_flashapi_p, &fw);
  // The reply carries the KSAlgorithm view, which is not where the object (and its scratch block)
  // begins.
  EXPECT_EQ(sim::ScratchBlocksInUse(), 1u);
  EXPECT_TRUE(console.Contains("LmAlgInit():  Received ptr to ProgAPI\n"));

  EXPECT_TRUE(Destroy());
  // Printed after the reply went out: certain once the process has served the next signal.
  EXPECT_TRUE(console.Contains("LmAlgInit():  Sent ptr to KSAlgorithm.\n"));
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
  EXPECT_TRUE(console.Contains("KSAlg Destruct: manual delete from LM_Phapi buffer"));
  console.Clear();
  EXPECT_TRUE(Destroy());  // answered again, nothing destroyed twice
  EXPECT_FALSE(console.Contains("KSAlg Destruct"));
}

TEST_F(Handshake, DestructionBeforeThePointerWaitsInTheQueue) {
  Start();
  Send(LM_SIG_DESTRUCT);
  EXPECT_EQ(Reply(LM_SIG_DESTRUCT, NO_REPLY_MS), nullptr);
  KSAlgorithm* alg = ExchangePointers();
  ASSERT_NE(alg, nullptr);
  ose::SIGNAL* reply = Reply(LM_SIG_DESTRUCT);
  ASSERT_NE(reply, nullptr);
  ose::free_buf(&reply);
  EXPECT_EQ(sim::ScratchBlocksInUse(), 0u);
}

TEST_F(Handshake, UnknownSignalsAreDroppedUnanswered) {
  Start();
  ASSERT_NE(ExchangePointers(), nullptr);
  Send(77);
  EXPECT_EQ(Reply(77, NO_REPLY_MS), nullptr);
  EXPECT_TRUE(Destroy());  // served after signal 77: its message is out by now
  EXPECT_TRUE(console.Contains("LmAlgInit(): Received unknown signal\n"));
}

TEST_F(Handshake, FailedCreationStillAnswersDestruction) {
  for (u32 i = 0; i < LM_Phapi::SCRATCH_MAX_BLOCKS; ++i) LM_Phapi::AlignedBufGet(4);
  Start();
  SendPtr(&fw);
  EXPECT_EQ(Reply(LM_SIG_PTR_EXCHANGE, NO_REPLY_MS), nullptr);
  EXPECT_TRUE(Destroy());
  EXPECT_TRUE(console.Contains("LmAlgInit():  Unable to create algorithm.\n"));
  EXPECT_TRUE(console.Contains("LmAlgInit(): Received unknown signal\n"));
  EXPECT_EQ(LM_Phapi::m_flashapi_p, nullptr);
}

}  // namespace
