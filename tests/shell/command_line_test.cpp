/*
 * Checks ParseCommandLine on lists of arguments, and the three names derived from its result: the
 * settings key name, the window word and the driver library name. A switch takes a "-" or "/"
 * prefix in either letter case, and a later switch can undo an earlier one. Any argument that is
 * not exactly a known switch leaves the defaults untouched.
 */
#include <gtest/gtest.h>

#include "shell/CommandLine.h"

namespace {

using namespace quelvar;

TEST(CommandLine, NoArgumentsGiveTheDefaults) {
  const StartupSwitches s = ParseCommandLine({});
  EXPECT_EQ(s.PresentationMode, 1);
  EXPECT_EQ(s.PidMode, 0);
  EXPECT_EQ(s.LoadSignalLib, 0);
  EXPECT_EQ(s.ResetConfig, 0);
  EXPECT_EQ(s.ConfigUnlocked, 1);
  EXPECT_EQ(s.InstanceNumber, 0);
  EXPECT_EQ(AppKeyNameOf(s.InstanceNumber), "QuelvarTorque");
  EXPECT_EQ(WindowWordOf(s.PresentationMode, s.InstanceNumber), "记录示波器");
  EXPECT_EQ(DriverLibraryNameOf(s.PidMode, s.InstanceNumber), "ADCard.DLL");
}

TEST(CommandLine, EachSwitchInEverySpelling) {
  struct Case {
    std::vector<std::string> args;
    // A pointer to the member this case checks, so one loop can cover every field.
    int32_t StartupSwitches::*field;
    int32_t expected;
  } cases[] = {
      {{"-F"}, &StartupSwitches::PresentationMode, 0},
      {{"-f"}, &StartupSwitches::PresentationMode, 0},
      {{"/F"}, &StartupSwitches::PresentationMode, 0},
      {{"/f"}, &StartupSwitches::PresentationMode, 0},
      {{"-f", "/r"}, &StartupSwitches::PresentationMode, 1},
      {{"/p"}, &StartupSwitches::PidMode, 1},
      {{"-P", "-a"}, &StartupSwitches::PidMode, 0},
      {{"-s"}, &StartupSwitches::LoadSignalLib, 1},
      {{"/C"}, &StartupSwitches::ResetConfig, 1},
      {{"-l"}, &StartupSwitches::ConfigUnlocked, 0},
      {{"-L", "-G"}, &StartupSwitches::ConfigUnlocked, 1},
      {{"/1"}, &StartupSwitches::InstanceNumber, 1},
      {{"-1", "-2"}, &StartupSwitches::InstanceNumber, 2},
  };
  for (const Case& c : cases) {
    // Only the field named by the case is compared; the other fields of the result are not
    // checked.
    EXPECT_EQ(ParseCommandLine(c.args).*(c.field), c.expected) << c.args.front();
  }
}

TEST(CommandLine, UnknownAndMisspelledArgumentsAreIgnored) {
  // Trailing characters, a doubled prefix, no prefix, a bare prefix, an empty string, an unknown
  // digit or letter, and a full-width digit are all ignored.
  const StartupSwitches s = ParseCommandLine({"-F1", "--F", "F", "-", "", "-3", "-X", "/ff", "-１"});
  EXPECT_EQ(s.PresentationMode, 1);
  EXPECT_EQ(s.InstanceNumber, 0);
}

TEST(CommandLine, InstanceNamesTheTreeTheWordAndTheLibrary) {
  const StartupSwitches s = ParseCommandLine({"-1", "-2"});
  // Instance 0 adds nothing, while instance 2 appends its number to the key and library names and
  // puts "2#" before the window word.
  EXPECT_EQ(AppKeyNameOf(s.InstanceNumber), "QuelvarTorque2");
  EXPECT_EQ(WindowWordOf(1, s.InstanceNumber), "2#记录示波器");
  EXPECT_EQ(WindowWordOf(0, 1), "1#录波器");
  EXPECT_EQ(DriverLibraryNameOf(0, s.InstanceNumber), "ADCard2.DLL");
  EXPECT_EQ(DriverLibraryNameOf(1, 1), "ADCtrl1.DLL");
}

}  // namespace
