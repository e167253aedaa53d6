// Checks on a thread of their own, one of a key at a time, waited for a
// bounded moment: the owner's style (a busy key refused at once, a late
// answer to its callback) and the wait for an earlier check of the key.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ThreadGateForTest.h"
#include "platform/BoundedCheck.h"
#include "platform/BoundedCheckCore.h"

namespace quelvar::platform {
namespace {

// Long enough that a check that is not held always answers within it.
constexpr std::chrono::milliseconds kAnswers{60000};

struct Said {
  std::mutex mutex;
  std::vector<int> late;
};

TEST(BoundedChecks, AHeldKeyIsBusyAtOnceOtherKeysAnswerAndTheLateAnswerComesOnce) {
  ThreadGate share;
  auto said = std::make_shared<Said>();
  auto late = [said](const int& answer) {
    const std::lock_guard lock(said->mutex);
    said->late.push_back(answer);
  };
  BoundedChecks<int> checks;
  const auto hook = share.Hook();
  const CheckAnswer<int> held = checks.Run(
      "/mnt/share",
      [hook] {
        hook();
        return 1;
      },
      std::chrono::milliseconds(0), late);
  EXPECT_EQ(held.state, CheckState::Late);
  EXPECT_FALSE(held.result.has_value());
  share.WaitUntilHeld();
  EXPECT_TRUE(checks.Running("/mnt/share"));
  const CheckAnswer<int> again = checks.Run(
      "/mnt/share", [] { return 2; }, kAnswers, late);
  EXPECT_EQ(again.state, CheckState::Busy);
  const CheckAnswer<int> other = checks.Run(
      "/home", [] { return 3; }, kAnswers, late);
  EXPECT_EQ(other.state, CheckState::Answered);
  EXPECT_EQ(other.result, 3);
  EXPECT_FALSE(checks.Running("/home"));
  share.Open();
  checks.WaitAll();
  EXPECT_FALSE(checks.Running("/mnt/share"));
  const std::lock_guard lock(said->mutex);
  EXPECT_EQ(said->late, std::vector<int>{1});
}

// The dialogs' looks wait for an earlier look of the path within their own
// bound; the owner's checks do not wait at all.
TEST(BoundedCheckCore, ASecondCheckOfABusyKeyIsRefusedOrWaitsForTheEarlierAsAsked) {
  const struct {
    const char* what;
    BoundedCheckCore::WhenBusy whenBusy;
    std::chrono::milliseconds wait;
    bool openFirst;  // the earlier check ends while the second waits
    BoundedCheckCore::Outcome second;
  } cases[] = {
      {"refused at once", BoundedCheckCore::WhenBusy::Refuse, kAnswers, false, BoundedCheckCore::Outcome::Busy},
      {"waited for in vain", BoundedCheckCore::WhenBusy::WaitForEarlier, std::chrono::milliseconds(0), false,
       BoundedCheckCore::Outcome::Busy},
      {"waited for", BoundedCheckCore::WhenBusy::WaitForEarlier, kAnswers, true, BoundedCheckCore::Outcome::Answered},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ThreadGate share;
    auto ran = std::make_shared<std::vector<int>>();
    BoundedCheckCore core;
    const auto hook = share.Hook();
    EXPECT_EQ(core.Run(
                  "/mnt/share",
                  [hook, ran] {
                    hook();
                    ran->push_back(1);
                  },
                  std::chrono::milliseconds(0), c.whenBusy),
              BoundedCheckCore::Outcome::Late);
    share.WaitUntilHeld();
    EXPECT_EQ(core.Count(), 1);
    if (c.openFirst) share.Open();
    EXPECT_EQ(core.Run(
                  "/mnt/share", [ran] { ran->push_back(2); }, c.wait, c.whenBusy),
              c.second);
    share.Open();
    core.WaitAll();
    EXPECT_EQ(core.Count(), 0);
    EXPECT_EQ(*ran, c.second == BoundedCheckCore::Outcome::Answered ? std::vector<int>({1, 2}) : std::vector<int>{1});
  }
}

}  // namespace
}  // namespace quelvar::platform
