// A dialog's look at a path on a thread of its own, waited for a bounded
// time: a share that hangs costs the window no wait beyond it and gathers
// no threads.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "platform/BoundedPathCheck.h"

namespace {

using quelvar::platform::CheckPath;
using quelvar::platform::PathCheckGateForTesting;
using quelvar::platform::RunPathCheck;

TEST(BoundedPathCheck, AnAnswerInTimeIsTheCheckOwn) {
  EXPECT_EQ(CheckPath<int>("/answers", [] { return 7; }), 7);
  EXPECT_EQ(CheckPath<std::string>("/answers", [] { return std::string("目录"); }), "目录");
  EXPECT_EQ(PathCheckGateForTesting::ChecksRunning(), 0);
}

// Stands for a hung share: the caller is not held, a check of the same
// path while the first hangs starts no second thread, one of another path
// does; released, the checks end and the same look answers.
TEST(BoundedPathCheck, AHungPathAnswersNothingAndGathersNoThreads) {
  auto ran = std::make_shared<std::atomic<int>>(0);
  PathCheckGateForTesting gate;
  const auto look = [ran] {
    ++*ran;
    return true;
  };
  EXPECT_EQ(CheckPath<bool>("/mnt/share/a", look), std::nullopt);
  EXPECT_EQ(PathCheckGateForTesting::ChecksRunning(), 1);
  EXPECT_EQ(CheckPath<bool>("/mnt/share/a", look), std::nullopt);
  EXPECT_FALSE(RunPathCheck("/mnt/share/a", [ran] { ++*ran; }));
  EXPECT_EQ(PathCheckGateForTesting::ChecksRunning(), 1) << "one check of a path at a time";
  EXPECT_EQ(CheckPath<bool>("/mnt/share/b", look), std::nullopt);
  EXPECT_EQ(PathCheckGateForTesting::ChecksRunning(), 2);
  EXPECT_EQ(ran->load(), 0);
  gate.Release();
  EXPECT_EQ(PathCheckGateForTesting::ChecksRunning(), 0);
  EXPECT_EQ(ran->load(), 2) << "only the two that started";
  EXPECT_EQ(CheckPath<bool>("/mnt/share/a", look), true);
}

}  // namespace
