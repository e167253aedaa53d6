// The memo that converts each distinct code once gives exactly the value of
// converting every point, for every channel type.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "acquisition/ChannelLayout.h"
#include "units/ChannelValues.h"
#include "units/CodeValueMemo.h"
#include "units/EngineeringUnits.h"

namespace {

using namespace quelvar;

constexpr int32_t kCodes = 65536;

// Channel 0 (rate multiplier `rate`) runs through every code upwards, then
// downwards, so that the second half reads what the first converted; channel
// 1 is a room temperature (a raw-code channel reading 18 .. 24 degC) and
// channels 2 and 3 a torque-power channel's factors.
struct EveryCode {
  LiveConfig config;
  TorqueTables torque;
  SampleLayout layout;
  DisplayDescriptor display;
  std::vector<uint16_t> words;

  EveryCode(int32_t type, int32_t rate, bool roomChannel) {
    config.Analog_Num = 4;
    config.SW_Num = 0;
    config.NumSamp = kCodes / rate;  // two blocks
    config.VZero = 32768.0f;
    config.ADMax = 65535.0f;
    config.ChannelRate = 1000.0f;
    config.AmpGain = 3;
    config.ColdJunctionTemp = 21.5f;
    config.EnvTemp = roomChannel ? -101.0f : 21.5f;
    for (int32_t c = 0; c < 4; ++c) {
      AnalogChannel& ch = config.AnalogChannelTable[static_cast<size_t>(c)];
      ch.MultiFreq = c == 0 ? rate : 1;
      ch.ChnIDDC = kChannelDC;
      ch.ChnCoeA = 0.25f;
      ch.ChnCoeB = 1.5f;
    }
    AnalogChannel& tested = config.AnalogChannelTable[0];
    tested.ChnIDDC = type;
    tested.ChnCoeA = type == kChannelTorquePower ? 2.0f : 0.001f;
    tested.ChnCoeB = type == kChannelTorquePower ? 3.0f : 0.02f;
    config.AnalogChannelTable[1].ChnIDDC = kChannelRawCode;
    config.AnalogChannelTable[1].ChnCoeA = 18.0f;
    config.AnalogChannelTable[1].ChnCoeB = 1.0f;
    for (size_t i = 0; i < torque.TorqueTableT2.size(); ++i) {
      const double v = torque.TorqueVTableT2[i];
      torque.TorqueTableT2[i] = 12.0 * v + 0.7 * v * v;
    }
    ComputeChannelLayout(config, layout, 0, true, {});
    const int32_t rows = 2 * kCodes / rate;
    display.DispRowWords = config.NumChn;
    display.DispBlocks = 2;
    display.DispRows = rows;
    display.DispPoints = rows * layout.MaxMultiFreq;
    display.DispValid = 1;
    words.assign(static_cast<size_t>(rows) * config.NumChn, 0);
    for (int32_t q = 0; q < 2 * kCodes; ++q) {
      const int32_t row = q / rate, k = q % rate;
      const int32_t word = k == 0 ? 0 : layout.ExtraSlotFirst[0] + k - 1;
      words[static_cast<size_t>(row) * config.NumChn + word] =
          static_cast<uint16_t>(q < kCodes ? q : 2 * kCodes - 1 - q);
    }
    for (int32_t row = 0; row < rows; ++row) {
      uint16_t* w = &words[static_cast<size_t>(row) * config.NumChn];
      w[1] = static_cast<uint16_t>((row / 5) % 7);  // the room: 18 .. 24 degC
      w[2] = static_cast<uint16_t>(row * 7 % kCodes);
      w[3] = static_cast<uint16_t>(65535 - row % kCodes);
    }
    display.DispData = words.data();
  }
  ChannelValueSource Source() { return {config, torque, display, layout}; }
};

// Every type the conversion knows, and one it does not.
constexpr int32_t kTypes[] = {kChannelAC,
                              kChannelDC,
                              kChannelCounter,
                              kChannelRawCode,
                              kChannelKType,
                              kChannelJType,
                              kChannelKTypeCompensated,
                              kChannelJTypeCompensated,
                              kChannelPlatinum,
                              kChannelPeriod,
                              kChannelTorque1,
                              kChannelTorque2,
                              kChannelTorque3,
                              kChannelTorquePower,
                              20};

void ExpectMemoEqualsDirect(EveryCode& d, const std::string& what) {
  ChannelValueSource direct = d.Source();
  ChannelValueSource memoSource = d.Source();
  CodeValueMemo memo(memoSource, 0);
  int64_t differ = 0;
  int64_t first = -1;
  for (int64_t q = 0; q < 2 * kCodes; ++q) {
    const double m = memo.ValueAt(q);
    const double v = ValueAtBufferPoint(direct, q, 0);
    if (m != v) {
      if (first < 0) first = q;
      ++differ;
    }
  }
  EXPECT_EQ(differ, 0) << what << ": first at point " << first;
}

TEST(CodeValueMemo, EqualsTheDirectConversionForEveryCodeOfEveryType) {
  for (int32_t type : kTypes) {
    EveryCode d(type, 1, false);
    ExpectMemoEqualsDirect(d, "type " + std::to_string(type));
  }
}

// A thermocouple the program compensates follows the room channel's code at
// each point's instant: an entry converted at one room temperature is not
// taken at another.
TEST(CodeValueMemo, ThermocouplesCompensatedByARoomChannelMatchAtEveryInstant) {
  for (int32_t type : kTypes) {
    EveryCode d(type, 1, true);
    ExpectMemoEqualsDirect(d, "type " + std::to_string(type) + " with a room channel");
  }
  // Sub-samples of a channel at twice the rate take the room's row.
  EveryCode fast(kChannelKType, 2, true);
  ExpectMemoEqualsDirect(fast, "K at rate 2");
}

TEST(CodeValueMemo, AppliesOnlyWhereAValueIsAFunctionOfCodes) {
  EveryCode d(kChannelKType, 1, true);
  EXPECT_TRUE(CodeValueMemo::Applies(d.config, 0));
  // A product of two channels' values.
  d.config.AnalogChannelTable[0].ChnIDDC = kChannelTorquePower;
  EXPECT_FALSE(CodeValueMemo::Applies(d.config, 0));
  // A room channel that is itself compensated with the previous room
  // temperature carries that along from point to point.
  d.config.AnalogChannelTable[0].ChnIDDC = kChannelKType;
  d.config.AnalogChannelTable[1].ChnIDDC = kChannelKType;
  EXPECT_FALSE(CodeValueMemo::Applies(d.config, 0));
  ExpectMemoEqualsDirect(d, "room channel compensated itself");
  EXPECT_FALSE(CodeValueMemo::Applies(d.config, 4));  // not in use
}

// A real room sensor's code changes by a few codes of noise from point to
// point: the memo once kept one room code per code and converted nearly every
// point anew (five times a straight line's time). Every pair of a code and a
// room code on a grid, read twice in turn, gives the direct conversion's
// value bit for bit, for both compensated thermocouples on every kind of
// room sensor.
struct RoomGrid {
  static constexpr uint16_t kRoomCodes[] = {0, 1, 2, 5, 2047, 2048, 2049, 2051, 32768, 40000, 65534, 65535};
  static constexpr int32_t kGrid = static_cast<int32_t>(std::size(kRoomCodes));
  static constexpr int32_t kPoints = kCodes * kGrid;

  LiveConfig config;
  TorqueTables torque;
  SampleLayout layout;
  DisplayDescriptor display;
  std::vector<uint16_t> words;

  RoomGrid(int32_t type, int32_t rate, int32_t roomType, float roomA, float roomB) {
    config.Analog_Num = 2;
    config.SW_Num = 0;
    config.NumSamp = kCodes / rate;
    config.VZero = 2048.0f;
    config.ADMax = 4095.0f;
    config.ChannelRate = 1000.0f;
    config.ColdJunctionTemp = -7.25f;  // a stale room reading no point may take
    config.EnvTemp = -101.0f;
    AnalogChannel& hot = config.AnalogChannelTable[0];
    hot.MultiFreq = rate;
    hot.ChnIDDC = type;
    hot.ChnCoeA = 0.0005f;
    hot.ChnCoeB = 0.01f;
    AnalogChannel& room = config.AnalogChannelTable[1];
    room.ChnIDDC = roomType;
    room.ChnCoeA = roomA;
    room.ChnCoeB = roomB;
    for (size_t i = 0; i < torque.TorqueTableT1.size(); ++i) torque.TorqueTableT1[i] = 8.0 * torque.TorqueVTableT1[i];
    ComputeChannelLayout(config, layout, 0, true, {});
    const int32_t rows = kPoints / rate;
    display.DispRowWords = config.NumChn;
    display.DispBlocks = kGrid;
    display.DispRows = rows;
    display.DispPoints = rows * layout.MaxMultiFreq;
    display.DispValid = 1;
    words.assign(static_cast<size_t>(rows) * config.NumChn, 0);
    // Point q holds code q mod 65536 and, in its row, room code
    // (q + q / 65536) mod 12 of the grid: over the points every code meets
    // every room code of the grid (65537 and 12 have no common factor).
    for (int32_t q = 0; q < kPoints; ++q) {
      const int32_t row = q / rate, k = q % rate;
      const int32_t word = k == 0 ? 0 : layout.ExtraSlotFirst[0] + k - 1;
      words[static_cast<size_t>(row) * config.NumChn + word] = static_cast<uint16_t>(q % kCodes);
    }
    for (int32_t row = 0; row < rows; ++row) {
      const int32_t q = row * rate;
      words[static_cast<size_t>(row) * config.NumChn + 1] = kRoomCodes[(q + q / kCodes) % kGrid];
    }
    display.DispData = words.data();
  }
  ChannelValueSource Source() { return {config, torque, display, layout}; }
};

TEST(CodeValueMemo, EveryCodeAtEveryRoomCodeOfAGridMatchesTheDirectConversionBitForBit) {
  struct RoomSensor {
    const char* name;
    int32_t type;
    float a, b;
  };
  const RoomSensor sensors[] = {
      {"raw code", kChannelRawCode, 18.0f, 0.001f},
      {"DC in degC", kChannelDC, 20.0f, 20.0f},
      {"platinum", kChannelPlatinum, 100.0f, 20.0f},
      {"K compensated by its card", kChannelKTypeCompensated, 0.001f, 0.01f},
      {"J compensated by its card", kChannelJTypeCompensated, 0.0f, 0.003f},
      {"counter", kChannelCounter, -40.0f, 0.01f},
      {"torque curve", kChannelTorque1, 1.0f, 2.0f},
  };
  for (int32_t type : {kChannelKType, kChannelJType}) {
    for (const RoomSensor& sensor : sensors) {
      // Sub-samples at twice the rate take their row's room code.
      for (int32_t rate : {1, 2}) {
        if (rate != 1 && sensor.type != kChannelRawCode) continue;
        RoomGrid d(type, rate, sensor.type, sensor.a, sensor.b);
        ASSERT_TRUE(CodeValueMemo::Applies(d.config, 0));
        ChannelValueSource direct = d.Source();
        ChannelValueSource memoSource = d.Source();
        CodeValueMemo memo(memoSource, 0);
        int64_t differ = 0;
        int64_t first = -1;
        // The second turn reads every pair from the memo.
        for (int32_t turn = 0; turn < 2; ++turn) {
          for (int64_t q = 0; q < RoomGrid::kPoints; ++q) {
            const double m = memo.ValueAt(q);
            const double v = ValueAtBufferPoint(direct, q, 0);
            if (std::bit_cast<uint64_t>(m) != std::bit_cast<uint64_t>(v)) {
              if (first < 0) first = q;
              ++differ;
            }
          }
        }
        EXPECT_EQ(differ, 0) << "type " << type << " at rate " << rate << " on a " << sensor.name
                             << " room channel: first at point " << first;
      }
    }
  }
}

}  // namespace
