// A value computed from a stand-in (a coefficient refused at load holds
// B = 1) is no measurement: the mark labels, the text grid and the exported
// table show it as "未读入", while the codes show as ever. Before the mend a
// K thermocouple with B refused read -50 to 1370 degrees as if measured.

#include <gtest/gtest.h>

#include <string>

#include "MarkDataForTest.h"
#include "units/EngineeringUnits.h"
#include "units/StandInValues.h"
#include "view/MarkValues.h"
#include "view/TextGrid.h"

namespace {

using namespace quelvar;
using quelvar::test::MarkData;
using quelvar::test::Sine;

TEST(StandInValuesShown, EveryMarkKindButTheCodeIsNone_MendedStandInLookedReal) {
  MarkData d = Sine(200);
  d.config.AnalogChannelTable[0].ChnIDDC = kChannelKTypeCompensated;
  RefusedSettings refused;
  refused.Channel[0] = kRefusedCoeB;
  for (const int32_t kind : {kMarkInstant, kMarkMean, kMarkRms, kMarkPhase, kMarkFrequency1, kMarkHarmonic, kMarkRate,
                             kMarkIncrement, kMarkSumBetween, kMarkMeanBetween}) {
    MarkSource s = d.Source();
    const std::string unrefused = ChannelValueAtMark(s, 100, 0, kind, 1);
    s.refused = &refused;
    const std::string shown = ChannelValueAtMark(s, 100, 0, kind, 1);
    if (unrefused.empty()) {
      EXPECT_EQ(shown, "") << "kind " << kind;
    } else {
      EXPECT_EQ(shown, "未读入") << "kind " << kind;
    }
  }
  MarkSource s = d.Source();
  s.refused = &refused;
  EXPECT_EQ(ChannelValueAtMark(s, 100, 0, kMarkHexCode, 1), "0x0A5A");
  // A refusal of another kind or channel leaves the value as it is.
  refused.Channel[0] = kRefusedPreAmp;
  EXPECT_NE(ChannelValueAtMark(s, 100, 0, kMarkInstant, 1), "未读入");
}

TEST(StandInValuesShown, TheGridAndTheExportedTableShowNoValueOfAStandIn) {
  MarkData d = Sine(40);
  RefusedSettings refused;
  refused.EnvTemp = true;  // a thermocouple the program compensates reads it
  d.config.AnalogChannelTable[0].ChnIDDC = kChannelKType;
  ChannelValueSource source{d.config, d.torque, d.display, d.layout, &refused};
  EXPECT_EQ(EngineeringValueText(source, 0, 3, 2600), "未读入");
  EXPECT_EQ(DirectValueText(d.config, d.config.AnalogChannelTable[0], 2048), "0.0000");
  d.config.AnalogChannelTable[0].ChnIDDC = kChannelKTypeCompensated;  // reads no cold junction
  EXPECT_NE(EngineeringValueText(source, 0, 3, 2600), "未读入");
  ChannelValueSource lent{d.config, d.torque, d.display, d.layout};
  d.config.AnalogChannelTable[0].ChnIDDC = kChannelKType;
  EXPECT_NE(EngineeringValueText(lent, 0, 3, 2600), "未读入");
}

}  // namespace
