#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/RoomChannel.h"

namespace quelvar {
namespace {

// The rule every reader of the room-temperature channel calls: a value of
// -100 or below names channel trunc(-EnvTemp - 100) when it is one in use.
// Mended: six readers spelled it and bounded the channel four ways (one took
// a NaN EnvTemp for channel 0).
TEST(RoomChannel, EnvTempOfMinus100OrBelowNamesAChannelInUse_MendedSpelledSixWays) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double envTemp;
    int32_t analogNum;
    int32_t channel;
  };
  const Case cases[] = {
      {20, 4, -1},       // a temperature
      {-99.99, 4, -1},   // still a temperature
      {-100, 4, 0},      // -100 names channel 0
      {-103, 4, 3},      // the last channel in use
      {-103.9, 4, 3},    // truncated toward zero
      {-104, 4, -1},     // not in use
      {-102, 2, -1},     // two channels: channel 2 is none
      {-102, 0, -1},     // no analog channels
      {-102, -5, -1},    // a count below zero counts as none
      {-199, 100, 99},   // the last channel there can be
      {-200, 100, -1},   // past it
      {-150, 1000, 50},  // a count beyond the tables is bounded by them
      {-250, 1000, -1},  // so a channel past the tables is none
      {-1e30, 100, -1},  // far below
      {-inf, 100, -1},   // infinitely below
      {nan, 100, -1},    // not a number names nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoomChannelOf(c.envTemp, c.analogNum), c.channel) << c.envTemp << " with " << c.analogNum;
  }
  LiveConfig config;
  config.Analog_Num = 8;
  config.EnvTemp = -105.5f;
  EXPECT_EQ(RoomChannelOf(config), 5);
}

}  // namespace
}  // namespace quelvar
