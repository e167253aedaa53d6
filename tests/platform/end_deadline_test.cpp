#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "platform/EndDeadline.h"

namespace quelvar::platform {
namespace {

// Mended: the program's end waited as long as the disk did (a hung share: for
// ever). When its time is up, the deadline says what was lost and ends the
// process (here a stand-in that returns) with a failure status.
TEST(EndDeadline, WhenTheTimeIsUpTheLastWordsAreSaidAndTheProcessEnds_MendedTheEndWaitedForTheDisk) {
  std::promise<int> ended;
  std::string said;
  {
    EndDeadline deadline(
        std::chrono::milliseconds(0), [&ended](int status) { ended.set_value(status); },
        [&said](const std::string& text) { said = text; });
    deadline.SetLastWords([] { return std::string("尚有3个记录未能写入\n"); });
    deadline.SetStep("保存设置");
    // As a termination signal's handler starts it.
    const char byte = 'S';
    ASSERT_EQ(write(deadline.StartFd(), &byte, 1), 1);
    EXPECT_NE(ended.get_future().get(), 0);
    EXPECT_TRUE(deadline.Fired());
  }
  EXPECT_NE(said.find("退出超过"), std::string::npos) << said;
  EXPECT_NE(said.find("尚有3个记录未能写入"), std::string::npos) << said;
  EXPECT_NE(said.find("保存设置未完成"), std::string::npos) << said;
}

// An end that gets through in time, or never begins, is left alone.
TEST(EndDeadline, AnEndThatGetsThroughOrNeverBeginsIsLeftAlone) {
  for (const bool start : {true, false}) {
    int ends = 0;
    int sayings = 0;
    {
      EndDeadline deadline(
          std::chrono::hours(1), [&ends](int) { ++ends; }, [&sayings](const std::string&) { ++sayings; });
      if (start) deadline.Start();
      deadline.Disarm();
      EXPECT_FALSE(deadline.Fired());
    }
    EXPECT_EQ(ends, 0) << start;
    EXPECT_EQ(sayings, 0) << start;
  }
}

}  // namespace
}  // namespace quelvar::platform
