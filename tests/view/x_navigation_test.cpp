// Rules of the navigation along the time axis: the range between the marks,
// a window held within the data, the compress and expand steps, the walk
// through the view history and the two time-axis switches.
#include <gtest/gtest.h>

#include <climits>

#include "common/WaveViewState.h"
#include "units/DisplayReading.h"
#include "view/XNavigation.h"

namespace {

using namespace quelvar;

struct MarkCase {
  const char* what;
  int32_t xPosition, displayWidth, mark1X, mark2X, dispPoints;
  XWindow shown;
};

// The first case gives first 500 + 10 - 1 = 509 and count 40 - 10 + 1 = 31, whichever mark is the
// smaller. With coinciding marks at 60 on a screen starting at 0, the range runs to the right
// edge: first 59, count 100 - 60 + 1 = 41.
TEST(XNavigation, BetweenTheMarksShowsTheirRangeHeldWithinTheDataAndAtLeastTwoPointsWide) {
  const MarkCase cases[] = {
      {"mark 2 left of mark 1", 500, 100, 40, 10, 3000, {509, 31}},
      {"mark 1 left of mark 2", 500, 100, 10, 40, 3000, {509, 31}},
      {"coinciding marks: to the right edge", 0, 100, 60, 60, 3000, {59, 41}},
      {"adjacent marks", 200, 100, 7, 8, 3000, {206, 2}},
      // Mended: the range is held to the data and never below two points.
      {"coinciding at the right edge", 900, 100, 100, 100, 1000, {998, 2}},
      {"coinciding beyond the screen", 0, 100, 150, 150, 1000, {149, 2}},
      {"a mark beyond the data", 900, 100, 5, 3000, 1000, {0, 1000}},
      {"range past the end of the data", 950, 50, 10, 40, 970, {939, 31}},
      {"data shorter than two points", 0, 10, 3, 3, 1, {0, 2}},
      {"no data", 0, 10, 1, 5, 0, {0, 2}},
      {"extreme positions saturate", INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, 500, {0, 500}},
  };
  for (const MarkCase& c : cases) {
    // RangeBetweenMarks alone can give a count below two or a range past the data. At the right
    // edge the raw range is (999, 1), and only the bounding step turns it into (998, 2). So both
    // calls are composed here.
    const XWindow raw = RangeBetweenMarks(c.xPosition, c.displayWidth, c.mark1X, c.mark2X);
    const XWindow shown = BoundXWindowToData(raw, c.dispPoints);
    EXPECT_EQ(shown.first, c.shown.first) << c.what;
    EXPECT_EQ(shown.count, c.shown.count) << c.what;
  }
}

struct WindowCase {
  XWindow asked;
  int32_t dispPoints;
  XWindow shown;
};

TEST(XNavigation, AGivenWindowIsHeldWithinTheDataAndAtLeastTwoPointsWide) {
  // Worked rows: (990, 50) of 1000 moves back to 950 with the count kept. (999, 1) is widened to
  // two, then moved back to 998. With no data, (5, 3) becomes (0, 2), so the two-point floor holds
  // even when dispPoints is below two.
  const WindowCase cases[] = {
      {{100, 50}, 1000, {100, 50}}, {{0, 1000}, 1000, {0, 1000}}, {{950, 50}, 1000, {950, 50}},
      {{990, 50}, 1000, {950, 50}}, {{-20, 50}, 1000, {0, 50}},   {{10, 1}, 1000, {10, 2}},
      {{10, 0}, 1000, {10, 2}},     {{10, -7}, 1000, {10, 2}},    {{0, 5000}, 1000, {0, 1000}},
      {{999, 1}, 1000, {998, 2}},   {{5, 3}, 0, {0, 2}},          {{INT32_MAX, INT32_MAX}, 30, {0, 30}},
  };
  for (const WindowCase& c : cases) {
    EXPECT_EQ(BoundXWindowToData(c.asked, c.dispPoints), c.shown)
        << c.asked.first << "+" << c.asked.count << " of " << c.dispPoints;
  }
}

// checked takes the preset factors 1, 2, 4, 8 and 16, kXZoomAnyCount, or 0, which steps nowhere.
// width is the window width now shown.
struct StepCase {
  int32_t checked, width, dispPoints;
  XZoomStep compress, expand;
};

TEST(XNavigation, CompressAndExpandStepFromTheCheckedItem) {
  using K = XZoomStep::Kind;
  // For kXZoomAnyCount, compress doubles and expand halves. The result is bounded by the data,
  // then raised to ten. Width 15 gives 30 and 7 raised to 10. Width 12 on 5 points gives 24 and 6,
  // and both end at 10. INT32_MAX gives 3000 both ways.
  const StepCase cases[] = {
      {1, 3000, 3000, {K::Nothing, 0}, {K::Preset, 2}},
      {2, 1500, 3000, {K::Preset, 1}, {K::Preset, 4}},
      {4, 750, 3000, {K::Preset, 2}, {K::Preset, 8}},
      {8, 375, 3000, {K::Preset, 4}, {K::Preset, 16}},
      // From the 16-times preset, expanding halves the width.
      {16, 187, 3000, {K::Preset, 8}, {K::AnyCount, 93}},
      {kXZoomAnyCount, 2000, 3000, {K::AnyCount, 3000}, {K::AnyCount, 1000}},
      {kXZoomAnyCount, 15, 3000, {K::AnyCount, 30}, {K::AnyCount, 10}},
      {kXZoomAnyCount, 12, 5, {K::AnyCount, 10}, {K::AnyCount, 10}},
      {kXZoomAnyCount, INT32_MAX, 3000, {K::AnyCount, 3000}, {K::AnyCount, 3000}},
      {0, 100, 3000, {K::Nothing, 0}, {K::Nothing, 0}},
  };
  for (const StepCase& c : cases) {
    // The message names the checked item and width, because the loop runs every row.
    EXPECT_EQ(CompressStep(c.checked, c.width, c.dispPoints), c.compress) << "compress " << c.checked << "/" << c.width;
    EXPECT_EQ(ExpandStep(c.checked, c.width, c.dispPoints), c.expand) << "expand " << c.checked << "/" << c.width;
  }
}

// AnyCountWidth takes a 64-bit width, so a doubled INT32_MAX reaches it unchanged. The data bound
// comes first, so 100 on 5 points still ends at 10.
TEST(XNavigation, AnyCountIsBoundedByTheDataThenRaisedToTen) {
  EXPECT_EQ(AnyCountWidth(5, 3000), 10);
  EXPECT_EQ(AnyCountWidth(100000, 3000), 3000);
  EXPECT_EQ(AnyCountWidth(100, 5), 10);
  EXPECT_EQ(AnyCountWidth(int64_t{INT32_MAX} * 2, INT32_MAX), INT32_MAX);
}

// A history that began with the start window (0, 1000) and then showed the
// given windows, one repaint each.
WaveViewState HistoryOf(std::initializer_list<XWindow> windows) {
  WaveViewState v;
  v.XPosition = 0;
  v.DisplayWidth = 1000;
  // Going by the walk tests, this fills every slot with the start window and sets the index to 0.
  // Slots never recorded then show (0, 1000).
  FillViewHistory(v);
  for (const XWindow& w : windows) {
    v.XPosition = w.first;
    v.DisplayWidth = w.count;
    // Each record writes at the index and moves it two on. Window k lands in slot 2(k - 1), so
    // three windows leave the index at 6.
    RecordViewHistory(v);
  }
  return v;
}

// Pairs the two fields so a whole window can be compared in one expectation.
XWindow Shown(const WaveViewState& v) { return {v.XPosition, v.DisplayWidth}; }

TEST(XNavigation, AStepInTheHistoryNeverGivesAScreenOfFewerThanTwoPoints) {
  for (int32_t dispPoints : {0, 1, 2, 5}) {
    // Previous would show (0, 500), which is wider than the data for every dispPoints tried here.
    // The bound must still keep two points and a first point of zero or more.
    WaveViewState v = HistoryOf({{0, 500}, {0, 250}});
    StepViewHistory(v, dispPoints, HistoryStep::Previous);
    EXPECT_GE(v.DisplayWidth, 2) << dispPoints;
    EXPECT_GE(v.XPosition, 0) << dispPoints;
  }
}

// Read from the expectations: Previous shows the slot four below the index and moves the index two
// back. Next shows the slot at the index and moves it two on.
TEST(XNavigation, PreviousAndNextWalkTheHistoryAndARepaintOfTheWindowAddsNothing) {
  WaveViewState v = HistoryOf({{100, 500}, {200, 250}, {300, 125}});
  ASSERT_EQ(v.ViewHistoryIndex, 6);
  StepViewHistory(v, 1000, HistoryStep::Previous);
  EXPECT_EQ(Shown(v), (XWindow{200, 250}));
  EXPECT_EQ(v.ViewHistoryIndex, 4);
  RecordViewHistory(v);  // the repaint that shows it
  // Recording right after a step leaves the index unchanged. The next Previous then continues down
  // the history instead of finding the window just shown.
  EXPECT_EQ(v.ViewHistoryIndex, 4);
  StepViewHistory(v, 1000, HistoryStep::Previous);
  EXPECT_EQ(Shown(v), (XWindow{100, 500}));
  RecordViewHistory(v);
  StepViewHistory(v, 1000, HistoryStep::Previous);
  EXPECT_EQ(Shown(v), (XWindow{0, 1000}));
  // From index 2, Previous reads slot 78, which still holds the start window from the fill, and
  // the index wraps to 0.
  EXPECT_EQ(v.ViewHistoryIndex, 0);
  RecordViewHistory(v);
  EXPECT_EQ(v.ViewHistoryIndex, 0);
  // Next goes forward again, to the newest window.
  StepViewHistory(v, 1000, HistoryStep::Next);
  EXPECT_EQ(Shown(v), (XWindow{100, 500}));
  RecordViewHistory(v);
  StepViewHistory(v, 1000, HistoryStep::Next);
  EXPECT_EQ(Shown(v), (XWindow{200, 250}));
  RecordViewHistory(v);
  StepViewHistory(v, 1000, HistoryStep::Next);
  EXPECT_EQ(Shown(v), (XWindow{300, 125}));
  EXPECT_EQ(v.ViewHistoryIndex, 6);
  // Beyond the newest: a slot not written since start holds the start window.
  StepViewHistory(v, 1000, HistoryStep::Next);
  EXPECT_EQ(Shown(v), (XWindow{0, 1000}));
  EXPECT_EQ(v.ViewHistoryIndex, 8);
}

TEST(XNavigation, TheHistoryWalkWrapsAroundTheFullRing) {
  // 41 distinct windows: the 41st overwrote slot 0 and the index is 2.
  WaveViewState v;
  FillViewHistory(v);
  // Each k gives its own window (k, 100 + k), so every expected slot can be told apart by its
  // numbers.
  for (int32_t k = 1; k <= 41; ++k) {
    v.XPosition = k;
    v.DisplayWidth = 100 + k;
    RecordViewHistory(v);
  }
  ASSERT_EQ(v.ViewHistoryIndex, 2);
  StepViewHistory(v, 10000, HistoryStep::Previous);  // slot 78: window 40
  EXPECT_EQ(Shown(v), (XWindow{40, 140}));
  EXPECT_EQ(v.ViewHistoryIndex, 0);
  StepViewHistory(v, 10000, HistoryStep::Previous);  // slot 76: window 39
  EXPECT_EQ(Shown(v), (XWindow{39, 139}));
  EXPECT_EQ(v.ViewHistoryIndex, 78);
  StepViewHistory(v, 10000, HistoryStep::Next);  // slot 78
  EXPECT_EQ(Shown(v), (XWindow{40, 140}));
  EXPECT_EQ(v.ViewHistoryIndex, 0);
  StepViewHistory(v, 10000, HistoryStep::Next);  // slot 0: window 41
  EXPECT_EQ(Shown(v), (XWindow{41, 141}));
  EXPECT_EQ(v.ViewHistoryIndex, 2);
  StepViewHistory(v, 10000, HistoryStep::Next);  // slot 2: the oldest kept, window 2
  EXPECT_EQ(Shown(v), (XWindow{2, 102}));
  EXPECT_EQ(v.ViewHistoryIndex, 4);
}

struct HistoryBoundCase {
  const char* what;
  XWindow stored;
  int32_t dispPoints;
  XWindow shown;
};

TEST(XNavigation, AWindowFromTheHistoryIsBoundedByTheDataOnDisplayNow) {
  const HistoryBoundCase cases[] = {
      {"fits", {300, 200}, 1000, {300, 200}},
      {"narrower than ten points", {300, 4}, 1000, {300, 10}},
      {"wider than the data", {0, 3000}, 1000, {0, 1000}},
      {"past the end", {950, 100}, 1000, {900, 100}},
      {"negative first point", {-40, 100}, 1000, {0, 100}},
      {"data shorter than ten points", {3, 2}, 6, {0, 6}},
  };
  for (const HistoryBoundCase& c : cases) {
    // The stored window is followed by (7, 77), so one Previous reads the stored one back. It is
    // then bounded to dispPoints as given now, not to the data it was recorded with.
    WaveViewState v = HistoryOf({c.stored, {7, 77}});
    StepViewHistory(v, c.dispPoints, HistoryStep::Previous);
    // Unlike BoundXWindowToData, the floor here is ten points. (950, 100) of 1000 moves back to
    // 900. With six points of data, (3, 2) becomes the whole data, (0, 6).
    EXPECT_EQ(Shown(v), c.shown) << c.what;
  }
}

TEST(XNavigation, ADamagedHistoryIndexIsBroughtBackIntoTheRing) {
  for (int32_t damaged : {7, -3, 200}) {
    WaveViewState v = HistoryOf({{100, 500}, {200, 250}, {300, 125}});
    // The index each damaged value should act as: odd 7 drops to 6, a negative value to 0, and one
    // past the ring to 78.
    const int32_t sane = damaged == 7 ? 6 : damaged < 0 ? 0 : 78;
    v.ViewHistoryIndex = damaged;
    WaveViewState expected = v;
    expected.ViewHistoryIndex = sane;
    StepViewHistory(v, 1000, HistoryStep::Previous);
    // The same step is taken from the sane index, so window and index must both match the damaged
    // run.
    StepViewHistory(expected, 1000, HistoryStep::Previous);
    EXPECT_EQ(Shown(v), Shown(expected)) << damaged;
    EXPECT_EQ(v.ViewHistoryIndex, expected.ViewHistoryIndex) << damaged;
    // After the step the index is even again, like every slot index in the ring.
    EXPECT_EQ(v.ViewHistoryIndex % 2, 0) << damaged;
  }
}

struct TimeAxisCase {
  TimeAxisMarks before, afterTimeAligned, afterAbsolute;
};

TEST(XNavigation, AbsoluteTimeKeepsTheTimeAlignedAxisOn) {
  // Read from the rows: the time-aligned click toggles that switch only while absolute time is
  // off, and with absolute on it sets time-aligned on. The absolute-time click turns both on, or,
  // when absolute is on, turns it off and leaves time-aligned as it was.
  const TimeAxisCase cases[] = {
      // before            time-aligned click   absolute-time click
      {{false, false}, {true, false}, {true, true}},
      {{true, false}, {false, false}, {true, true}},
      {{true, true}, {true, true}, {true, false}},
      // A stored state that should not occur: the click mends it.
      {{false, true}, {true, true}, {false, false}},
  };
  for (const TimeAxisCase& c : cases) {
    // The message prints the two switches of the before state, which identify the row.
    EXPECT_EQ(AfterTimeAlignedClick(c.before), c.afterTimeAligned) << c.before.timeAligned << c.before.absoluteTime;
    EXPECT_EQ(AfterAbsoluteTimeClick(c.before), c.afterAbsolute) << c.before.timeAligned << c.before.absoluteTime;
  }
}

}  // namespace
