/*
 * Checks that ApplyStoredViewOptions turns the integer switches of MainViewSettings into
 * ViewOptions flags and a ChannelScope, and that StoreViewOptions writes them back unchanged. Each
 * switch is set on its own through member pointers, so one option cannot leak into another. Only
 * the stored value 1 counts as checked. Scope numbers outside the named ones read as Page.
 */
#include <gtest/gtest.h>

#include "shell/StoredViewOptions.h"

namespace {

using namespace quelvar;

// Each stored switch reaches its own option only, and comes back as stored.
struct FlagCase {
  // Pairs a pointer to a stored field with a pointer to its option, so one loop covers every
  // switch.
  int32_t MainViewSettings::*stored;
  bool ViewOptions::*option;
};

TEST(StoredViewOptions, EachStoredSwitchIsItsOwnOption) {
  const FlagCase cases[] = {
      {&MainViewSettings::IDTrace, &ViewOptions::Trace},
      {&MainViewSettings::IDTraceTrans, &ViewOptions::BGTrans},
      {&MainViewSettings::XAxialTime, &ViewOptions::XAxialTime},
      {&MainViewSettings::AbsoluteTime, &ViewOptions::AbsoluteTime},
      {&MainViewSettings::IDMonitor, &ViewOptions::Monitor},
      {&MainViewSettings::IDViewXScale, &ViewOptions::XScale},
      {&MainViewSettings::IDViewGridLine, &ViewOptions::NoGridLines},
      {&MainViewSettings::IDViewGridPoint, &ViewOptions::GridDotted},
      {&MainViewSettings::IDViewYGrid, &ViewOptions::YGrid},
      {&MainViewSettings::IDViewScaleAlways, &ViewOptions::ScaleAlways},
  };
  for (const FlagCase& c : cases) {
    for (int32_t value : {0, 1}) {
      MainViewSettings stored;
      // Only this field is set, so an option that followed another field would show up as the
      // wrong value.
      stored.*c.stored = value;
      ViewOptions options;
      ApplyStoredViewOptions(stored, options);
      EXPECT_EQ(options.*c.option, value == 1);
      MainViewSettings back;
      // 7 is neither 0 nor 1, so the check below fails unless StoreViewOptions really writes the
      // field.
      back.*c.stored = 7;  // overwritten
      StoreViewOptions(options, back);
      EXPECT_EQ(back.*c.stored, value);
    }
  }
}

TEST(StoredViewOptions, OtherStoredValuesCountAsUnchecked) {
  MainViewSettings stored;
  // 2 and -1 are neither 0 nor 1, and both must read as unchecked.
  stored.IDMonitor = 2;
  stored.IDTrace = -1;
  ViewOptions options;
  ApplyStoredViewOptions(stored, options);
  EXPECT_FALSE(options.Monitor);
  EXPECT_FALSE(options.Trace);
}

TEST(StoredViewOptions, ScopesBeyondTheNamedOnesAreThePages) {
  // Stored 0 reads as Channel, 4 as Sixteen and 6 as Overall, while 7, 9 and -1 all fall to Page.
  const std::pair<int32_t, ChannelScope> cases[] = {{0, ChannelScope::Channel}, {4, ChannelScope::Sixteen},
                                                    {6, ChannelScope::Overall}, {7, ChannelScope::Page},
                                                    {9, ChannelScope::Page},    {-1, ChannelScope::Page}};
  for (const auto& [stored, scope] : cases) {
    MainViewSettings v;
    v.IDScope = stored;
    ViewOptions options;
    ApplyStoredViewOptions(v, options);
    EXPECT_EQ(options.Scope, scope) << stored;
  }
  ViewOptions options;
  options.Scope = ChannelScope::Eight;
  options.PhaseMultiple = true;
  MainViewSettings v;
  StoreViewOptions(options, v);
  // Going the other way, Eight stores as 3 and a set PhaseMultiple stores IDPhase as 1.
  EXPECT_EQ(v.IDScope, 3);
  EXPECT_EQ(v.IDPhase, 1);
}

}  // namespace
