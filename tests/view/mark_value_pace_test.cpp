// While live data run, long mark values are worked out again only after a
// rest of three times their length, so they never take the GUI thread from
// the card's blocks; short ones are due at every repaint.
#include <gtest/gtest.h>

#include <chrono>

#include "common/AppState.h"
#include "view/MarkValuePace.h"

namespace {

using quelvar::DisplayDescriptor;
using quelvar::MarkValuePace;
using namespace std::chrono_literals;

MarkValuePace::Clock::time_point At(std::chrono::milliseconds ms) { return MarkValuePace::Clock::time_point{} + ms; }

TEST(MarkValuePace, TheFirstRefreshIsDue) {
  const MarkValuePace pace;
  EXPECT_TRUE(pace.Due(At(0ms), true));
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
    pace.WorkedOut(At(1000ms), At(1000ms + c.length), true);
    EXPECT_EQ(pace.Due(At(1000ms + c.length + c.sinceEnd), true), c.due)
        << c.length.count() << " ms worked out, " << c.sinceEnd.count() << " ms since";
  }
}

TEST(MarkValuePace, TheLastWorkingOutSetsThePace) {
  MarkValuePace pace;
  pace.WorkedOut(At(0ms), At(300ms), true);
  EXPECT_FALSE(pace.Due(At(400ms), true));
  // A mark moved is worked out at once; its length is the pace from then on.
  pace.WorkedOut(At(400ms), At(410ms), true);
  EXPECT_TRUE(pace.Due(At(440ms), true));
}

// Fault: a record shown while the recorder ran, right after a long working-out
// of the ring's values, kept the ring's values on its labels (the pace went
// by the run state), and with the live display off nothing refreshed them.
TEST(MarkValuePace, MendedARecordShownWhileRecordingGetsItsOwnValuesAtOnce) {
  MarkValuePace pace;
  pace.WorkedOut(At(0ms), At(300ms), true);  // the ring's labels, long ones
  EXPECT_FALSE(pace.Due(At(310ms), true));
  EXPECT_TRUE(pace.Due(At(310ms), false)) << "the record's own values";
  pace.WorkedOut(At(310ms), At(610ms), false);
  EXPECT_TRUE(pace.Due(At(620ms), false)) << "a record is never paced";
  // Back on the ring: its values at once, not the record's kept a while.
  EXPECT_TRUE(pace.Due(At(620ms), true));
  pace.WorkedOut(At(620ms), At(920ms), true);
  EXPECT_FALSE(pace.Due(At(930ms), true));
}

TEST(MarkValuePace, OnlyTheRingWhileRecordingAndTheRunningOscilloscopeAreLive) {
  using namespace quelvar;
  struct Case {
    int32_t source, runState, paused;
    bool live;
  };
  const Case cases[] = {
      {1, kRunRecording, 0, true},    {0, kRunRecording, 0, false},    {1, kRunIdle, 0, false},
      {2, kRunOscilloscope, 0, true}, {2, kRunOscilloscope, 1, false}, {0, kRunOscilloscope, 0, false},
      {2, kRunRecording, 0, false},   {0, kRunIdle, 0, false},
  };
  for (const Case& c : cases) {
    DisplayDescriptor d;
    d.DataSourceMode = c.source;
    EXPECT_EQ(LiveDataOnShow(d, c.runState, c.paused), c.live) << c.source << " " << c.runState << " " << c.paused;
  }
}

}  // namespace
