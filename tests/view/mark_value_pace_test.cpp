// While live data run, long mark values are worked out again only after a
// rest of three times their length, so they never take the GUI thread from
// the card's blocks; short ones are due at every repaint.
#include <gtest/gtest.h>

#include <chrono>

#include "view/MarkValuePace.h"

namespace {

using quelvar::MarkValuePace;
using namespace std::chrono_literals;

MarkValuePace::Clock::time_point At(std::chrono::milliseconds ms) { return MarkValuePace::Clock::time_point{} + ms; }

TEST(MarkValuePace, TheFirstRefreshIsDue) {
  const MarkValuePace pace;
  EXPECT_TRUE(pace.Due(At(0ms)));
}

TEST(MarkValuePace, ALongWorkingOutRestsThreeTimesItsLength) {
  // Marks a million points apart on many channels: 200 ms of values.
  struct Case {
    std::chrono::milliseconds length, sinceEnd;
    bool due;
  };
  const Case cases[] = {
      {200ms, 0ms, false},
      {200ms, 100ms, false},
      {200ms, 599ms, false},
      {200ms, 600ms, true},
      {200ms, 5000ms, true},
      // A short working-out is due at the next repaint (every 100 ms).
      {2ms, 100ms, true},
      {0ms, 0ms, true},
  };
  for (const Case& c : cases) {
    MarkValuePace pace;
    pace.WorkedOut(At(1000ms), At(1000ms + c.length));
    EXPECT_EQ(pace.Due(At(1000ms + c.length + c.sinceEnd)), c.due)
        << c.length.count() << " ms worked out, " << c.sinceEnd.count() << " ms since";
  }
}

TEST(MarkValuePace, TheLastWorkingOutSetsThePace) {
  MarkValuePace pace;
  pace.WorkedOut(At(0ms), At(300ms));
  EXPECT_FALSE(pace.Due(At(400ms)));
  // A mark moved is worked out at once; its length is the pace from then on.
  pace.WorkedOut(At(400ms), At(410ms));
  EXPECT_TRUE(pace.Due(At(440ms)));
}

}  // namespace
