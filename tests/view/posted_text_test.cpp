// The status bar's message panel: a refusal or error stays readable while
// the running display posts its readout at every redraw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/PostedText.h"

namespace quelvar {
namespace {

// What the panel shows after each of `ticks` ticks ("" where it is unchanged).
std::vector<std::string> Ticks(PostedText& posted, int ticks) {
  std::vector<std::string> shown;
  for (int i = 0; i < ticks; ++i) {
    std::string text;
    shown.push_back(posted.Take(text) ? text : "");
  }
  return shown;
}

TEST(PostedText, ReadoutsAreShownAtTheNextTickAndOnlyTheLast) {
  PostedText posted;
  posted.PostReadout("M1 1");
  posted.PostReadout("M1 2");
  EXPECT_EQ(Ticks(posted, 2), (std::vector<std::string>{"M1 2", ""}));
  posted.PostReadout("M1 3");
  EXPECT_EQ(Ticks(posted, 1), std::vector<std::string>{"M1 3"});
}

// The readout of the next 100 ms redraw once replaced a refusal at once.
TEST(PostedText, AMessageHoldsThePanelAgainstReadoutsForFiveSeconds) {
  PostedText posted;
  posted.Post("提示：不能缩放");
  posted.PostReadout("M1 1");  // posted in the same tick, after the message
  std::vector<std::string> expected(PostedText::kMessageHoldTicks + 2, "");
  expected[0] = "提示：不能缩放";
  expected[PostedText::kMessageHoldTicks] = "M1 9";  // the latest readout, as the hold ends
  std::vector<std::string> shown;
  for (size_t i = 0; i < expected.size(); ++i) {
    std::string text;
    shown.push_back(posted.Take(text) ? text : "");
    posted.PostReadout(i + 1 < PostedText::kMessageHoldTicks ? "M1 " + std::to_string(i % 9 + 1) : "M1 9");
  }
  // Each tick posted a readout, so after the hold every tick shows one.
  expected[PostedText::kMessageHoldTicks + 1] = "M1 9";
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(posted.Text, "M1 9");  // the last text posted
}

TEST(PostedText, TheUsersNextCommandEndsTheHold) {
  PostedText posted;
  posted.Post("存盘失败");
  EXPECT_EQ(Ticks(posted, 1), std::vector<std::string>{"存盘失败"});
  posted.PostReadout("M1 1");
  EXPECT_EQ(Ticks(posted, 3), (std::vector<std::string>{"", "", ""}));
  posted.Release();
  EXPECT_EQ(Ticks(posted, 1), std::vector<std::string>{"M1 1"});
  posted.PostReadout("M1 2");
  EXPECT_EQ(Ticks(posted, 1), std::vector<std::string>{"M1 2"});
}

TEST(PostedText, AMessageAlwaysReplacesWhateverIsShownOrWaiting) {
  PostedText posted;
  posted.Post("第一");
  Ticks(posted, 1);
  posted.PostReadout("M1 1");
  posted.Post("第二");  // a newer message: the waiting readout is older than it
  EXPECT_EQ(Ticks(posted, 1), std::vector<std::string>{"第二"});
  posted.Release();
  EXPECT_EQ(Ticks(posted, 2), (std::vector<std::string>{"", ""}));
}

}  // namespace
}  // namespace quelvar
