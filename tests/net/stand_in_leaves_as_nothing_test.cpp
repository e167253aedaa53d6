// A value refused at load holds a stand-in (B = 1 for a coefficient) that
// must never leave the program as a value: the configuration in every record,
// continuous file, station stream and remote-control reply leaves out what
// the sender left out (the algorithm goes out empty) and gives the channel
// whose values rest on the stand-in as its raw codes. Before the mend a
// viewer lent the station's stand-in and armed the algorithm the station
// had left out (20 records where the station made none).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/AlgorithmRunForTest.h"
#include "acquisition/ContinuousSaving.h"
#include "acquisition/OutgoingConfig.h"
#include "acquisition/RecordCompletion.h"
#include "net/GrayCode.h"
#include "net/LzssCodec.h"
#include "net/RemoteConsole.h"
#include "net/StationSend.h"
#include "net/StationStreamFakes.h"
#include "net/ViewerReceive.h"
#include "records/ConfigCommands.h"
#include "units/EngineeringUnits.h"
#include "units/StandInValues.h"

namespace quelvar {
namespace {

using test::AlgorithmRun;

// The viewer's main window: the station's record is lent as the network
// controller lends it.
class LendingViewerHost : public test::FakeViewerHost {
 public:
  explicit LendingViewerHost(AppState& state) : FakeViewerHost(state.config), state_(state) {}
  void ApplyStationConfig(const ConfigRecord& record) override {
    ++applied;
    EnterTemporaryConfig(state_, record, kRemoteConfigCaption);
  }

 private:
  AppState& state_;
};

// Algorithm 0: a peak above 1 on channel 0, reached only when channel 0's B
// is 1 (the stand-in, or in the control a B really 1), from the first block
// on, so that where it is armed it takes every record. Algorithm 1: a DC
// above 0.5 on channel 2, sound on both sides, rising after two blocks.
void Configure(AlgorithmRun& run) {
  run.Add(1, {0}, {1.0f});
  run.Add(3, {2}, {0.5f});
}

void FeedSignal(AlgorithmRun& run) {
  run.Feed(
      [&](int32_t ch, int64_t row) {
        if (ch == 0) return run.Dc(3.0);
        if (ch == 2) return run.Dc(row >= 480 ? 1.0 : 0.0);
        return run.Dc(0.0);
      },
      30);
}

std::vector<int32_t> Distinct(std::vector<int32_t> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

struct StationCase {
  const char* name;
  bool refused;  // B of channel 0 refused at load (else really 1)
  std::vector<int32_t> fired;
};

class StationAndViewer : public ::testing::TestWithParam<StationCase> {};

TEST_P(StationAndViewer, NeitherArmsTheAlgorithmLeftOutWhileTheControlRecordsOnBoth_MendedViewerArmedOnStandIn) {
  const StationCase& k = GetParam();
  AlgorithmRun station(4, 1200.0f, 240);
  Configure(station);
  station.s.config.AnalogChannelTable[0].ChnUnits = "℃";
  station.s.config.AnalogChannelTable[0].ChnIDDC = kChannelDC;
  if (k.refused) station.s.refused.Channel[0] = kRefusedCoeB;
  std::vector<ConfigRecord> stationRecords;
  station.onRecord = [&] {
    auto package = std::make_unique<RecordPackage>();
    ASSERT_TRUE(BuildRecordPackage(station.s, *package));
    stationRecords.push_back(package->config);
  };
  ASSERT_TRUE(station.Start());

  // The station greets its viewer with the configuration in force.
  test::FakeConnections connections;
  test::FakeStationWindow window;
  StationLink link{connections, window};
  auto outgoing = std::make_unique<ConfigRecord>();
  BuildOutgoingConfigRecord(station.s, *outgoing);
  BroadcastStationStart(link, *outgoing);

  AlgorithmRun viewer(2, 1000.0f, 100);  // its own configuration, replaced by the station's
  LendingViewerHost host(viewer.s);
  GrayTables gray;
  InitGrayTables(gray);
  LzssCodec codec;
  ViewerReceiver receiver{host, viewer.s.config, codec, gray};
  host.Attach(receiver);
  receiver.Open();
  const std::vector<uint8_t> stream = connections.StreamTo(connections.IdAt(0));
  receiver.Feed(stream.data(), stream.size());
  ASSERT_EQ(host.applied, 1);
  ASSERT_EQ(viewer.s.configInForce.TempConfigActive, 1);
  std::vector<ConfigRecord> viewerRecords;
  viewer.onRecord = [&] {
    auto package = std::make_unique<RecordPackage>();
    ASSERT_TRUE(BuildRecordPackage(viewer.s, *package));
    viewerRecords.push_back(package->config);
  };
  ASSERT_TRUE(viewer.Start());

  FeedSignal(station);
  FeedSignal(viewer);
  EXPECT_GT(station.records, 0);
  EXPECT_GT(viewer.records, 0);
  EXPECT_EQ(Distinct(station.firedAlgorithms), k.fired);
  EXPECT_EQ(Distinct(viewer.firedAlgorithms), k.fired);

  // The viewer shows channel 0 as the station's codes, not as a value of the
  // stand-in, and its own records say the same as the station's.
  const AnalogChannel& shown = viewer.s.config.AnalogChannelTable[0];
  if (k.refused) {
    EXPECT_EQ(shown.ChnIDDC, kChannelRawCode);
    EXPECT_EQ(shown.ChnUnits, "");
    EXPECT_EQ(RawToEngineering(viewer.s.config, viewer.s.torque, shown, 3000.0f), 3000.0);
    EXPECT_EQ(viewer.s.config.AlgorithmTable[0].Type, 0);
  } else {
    EXPECT_EQ(shown.ChnIDDC, kChannelDC);
    EXPECT_EQ(shown.ChnUnits, "℃");
  }
  for (const auto* records : {&stationRecords, &viewerRecords}) {
    ASSERT_FALSE(records->empty());
    for (const ConfigRecord& r : *records) {
      EXPECT_EQ(r.Algorithms[0].Type, k.refused ? 0 : 1);
      EXPECT_EQ(r.Channels[0].ChnIDDC, k.refused ? kChannelRawCode : kChannelDC);
      EXPECT_EQ(r.Algorithms[1].Type, 3);  // the sound one goes as it is
    }
  }
  // The continuous file's configuration too.
  const ContinuousSaveContent content = RunContent(station.s, "/nowhere");
  EXPECT_EQ(content.config.Algorithms[0].Type, k.refused ? 0 : 1);
  EXPECT_EQ(content.config.Channels[0].ChnIDDC, k.refused ? kChannelRawCode : kChannelDC);
}

INSTANTIATE_TEST_SUITE_P(Cases, StationAndViewer,
                         ::testing::Values(StationCase{"BRefused", true, {1}}, StationCase{"BReallyOne", false, {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A station whose own configuration is lent (a replay, another card's file)
// has no refusals in force: it sends the lent values as they are.
TEST(StandInLeaves, ALentConfigurationGoesOutAsItIs) {
  AppState s;
  s.config.Analog_Num = 2;
  s.config.Algorithm_Num = 1;
  s.config.AlgorithmTable[0].Type = 1;
  s.refused.Channel[0] = kRefusedCoeB;
  s.configInForce.TempConfigActive = 1;
  auto out = std::make_unique<ConfigRecord>();
  BuildOutgoingConfigRecord(s, *out);
  auto plain = std::make_unique<ConfigRecord>();
  BuildConfigRecord(s.config, BuildExtrasOf(s), *plain);
  EXPECT_EQ(std::memcmp(out.get(), plain.get(), sizeof(ConfigRecord)), 0);
}

// A sender with a thermocouple on a refused B, another compensated by a
// refused room channel, and a torque-power product over the first.
AppState SenderWithStandIns() {
  AppState s;
  LiveConfig& c = s.config;
  c.Analog_Num = 6;
  c.CardNameText = "PCI9111";
  for (int i = 0; i < 6; ++i) c.AnalogChannelTable[static_cast<size_t>(i)].ChnUnits = "℃";
  c.AnalogChannelTable[0].ChnIDDC = kChannelKTypeCompensated;  // B refused
  c.AnalogChannelTable[1].ChnIDDC = kChannelKType;             // room channel 3's A refused
  c.AnalogChannelTable[2].ChnIDDC = kChannelTorquePower;       // channel 0 x channel 4
  c.AnalogChannelTable[2].ChnCoeA = 0.0f;
  c.AnalogChannelTable[2].ChnCoeB = 4.0f;
  c.EnvTemp = -103.0f;
  c.Algorithm_Num = 3;
  c.AlgorithmTable[0].Type = 1;  // peak on channel 0
  c.AlgorithmTable[0].Channel[0] = 0;
  c.AlgorithmTable[1].Type = 1;  // peak on channel 4, sound
  c.AlgorithmTable[1].Channel[0] = 4;
  c.AlgorithmTable[2].Type = 5;  // over-current on channel 5, its set point refused
  c.AlgorithmTable[2].Channel[0] = 5;
  s.refused.Channel[0] = kRefusedCoeB;
  s.refused.Channel[3] = kRefusedCoeA;
  s.refused.Channel[5] = kRefusedPreAmp;  // a display gain computes no value
  s.refused.SetPoints[2] = 1;
  return s;
}

TEST(StandInLeaves, EveryValueOnAStandInGoesOutAsCodesAndEveryAlgorithmOnOneEmpty) {
  const AppState s = SenderWithStandIns();
  auto out = std::make_unique<ConfigRecord>();
  BuildOutgoingConfigRecord(s, *out);
  for (int ch : {0, 1, 2, 3}) {
    EXPECT_EQ(out->Channels[ch].ChnIDDC, kChannelRawCode) << ch;
    EXPECT_EQ(out->Channels[ch].ChnCoeA, 0.0f) << ch;
    EXPECT_EQ(out->Channels[ch].ChnCoeB, 1.0f) << ch;
    EXPECT_EQ(out->Channels[ch].ChnUnits[0], '\0') << ch;
  }
  for (int ch : {4, 5}) EXPECT_STREQ(out->Channels[ch].ChnUnits, "\xa1\xe6") << ch;  // "℃" in GBK
  EXPECT_EQ(out->Algorithms[0].Type, 0);
  EXPECT_EQ(out->Algorithms[1].Type, 1);
  EXPECT_EQ(out->Algorithms[2].Type, 0);
  EXPECT_TRUE(ValidateConfigRecord(*out));
  EXPECT_EQ(ConfigRecordNumberProblem(*out), "");
}

// A console fetching a configuration from a peer with stand-ins takes the
// peer's codes, never its stand-ins; on another card, lent, its own refusals
// stay and come back with its own configuration.
TEST(StandInLeaves, AConsoleFetchStoresNoStandInAndKeepsItsOwnRefusalsWhileLent) {
  const AppState peer = SenderWithStandIns();
  auto reply = std::make_unique<ConfigRecord>();
  BuildOutgoingConfigRecord(peer, *reply);

  for (const bool sameCard : {true, false}) {
    AppState console;
    console.config.Analog_Num = 6;
    console.config.CardNameText = sameCard ? "PCI9111" : "PCI1713";
    console.startup.PresentationMode = reply->PresentationMode;
    console.refused.Channel[4] = kRefusedCoeB;  // the console's own
    const FetchedConfigResult result = ApplyFetchedConfig(console, *reply);
    const AnalogChannel& c0 = console.config.AnalogChannelTable[0];
    EXPECT_EQ(c0.ChnIDDC, kChannelRawCode) << sameCard;
    EXPECT_EQ(c0.ChnUnits, "") << sameCard;
    EXPECT_EQ(console.config.AlgorithmTable[0].Type, 0) << sameCard;
    EXPECT_FALSE(AnyValueFromStandIn(console.config, RefusedInForce(console))) << sameCard;
    if (sameCard) {
      // Every value is the peer's, each one its own: none is refused now.
      EXPECT_EQ(result, FetchedConfigResult::Applied);
      EXPECT_FALSE(console.refused.Any());
    } else {
      EXPECT_EQ(result, FetchedConfigResult::AppliedAsTemporary);
      EXPECT_EQ(console.refused.Channel[4], kRefusedCoeB);
      ASSERT_TRUE(PutOwnConfigBack(console));
      EXPECT_EQ(console.refused.Channel[4], kRefusedCoeB);
      EXPECT_TRUE(ValueFromStandIn(console.config, RefusedInForce(console), 4));
    }
  }
}

class NullConsoleOutputs : public ConsoleOutputs {
 public:
  std::vector<uint8_t> sent;
  void ShowStatus(const std::string&) override {}
  void ShowConnected(bool) override {}
  void SetQueryHint(const std::string&) override {}
  void SetStartHints(const std::string&) override {}
  void Send(const uint8_t* data, size_t size) override { sent.insert(sent.end(), data, data + size); }
  void CloseLink() override {}
  void ConfigurationChanged() override {}
};

// What a console sends its peer (lent there for its runs) carries no
// stand-in of the console's either.
TEST(StandInLeaves, AConsoleSendsItsPeerNoStandIn) {
  AppState s = SenderWithStandIns();
  NullConsoleOutputs out;
  RemoteConsole console{s, out};
  console.LinkConnected();
  const RemoteCommandFrame greeting{RemoteCommand::Connect, 1, 0};
  console.Feed(reinterpret_cast<const uint8_t*>(&greeting), sizeof greeting);
  ASSERT_EQ(console.ConsoleConnected(), 1);
  out.sent.clear();
  console.SendConfig();
  ASSERT_EQ(out.sent.size(), sizeof(RemoteCommandFrame) + sizeof(ConfigRecord));
  auto sent = std::make_unique<ConfigRecord>();
  std::memcpy(sent.get(), out.sent.data() + sizeof(RemoteCommandFrame), sizeof(ConfigRecord));
  auto expected = std::make_unique<ConfigRecord>();
  BuildOutgoingConfigRecord(s, *expected);
  EXPECT_EQ(std::memcmp(sent.get(), expected.get(), sizeof(ConfigRecord)), 0);
  EXPECT_EQ(sent->Channels[0].ChnIDDC, kChannelRawCode);
  EXPECT_EQ(sent->Algorithms[0].Type, 0);
}

// Which channels' values rest on a stand-in.
TEST(StandInLeaves, AValueRestsOnAStandInThroughItsCoefficientsColdJunctionOrFactor) {
  struct Case {
    const char* what;
    void (*set)(LiveConfig&, RefusedSettings&);
    bool expected;
  } cases[] = {
      {"nothing refused", [](LiveConfig&, RefusedSettings&) {}, false},
      {"own A", [](LiveConfig&, RefusedSettings& r) { r.Channel[0] = kRefusedCoeA; }, true},
      {"own B", [](LiveConfig&, RefusedSettings& r) { r.Channel[0] = kRefusedCoeB; }, true},
      {"a display gain scales the picture only", [](LiveConfig&, RefusedSettings& r) { r.Channel[0] = kRefusedPreAmp; },
       false},
      {"another channel's B", [](LiveConfig&, RefusedSettings& r) { r.Channel[1] = kRefusedCoeB; }, false},
      {"a set point", [](LiveConfig&, RefusedSettings& r) { r.SetPoints[0] = 1; }, false},
      {"the cold junction of a compensated K",
       [](LiveConfig& c, RefusedSettings& r) {
         c.AnalogChannelTable[0].ChnIDDC = kChannelKType;
         r.EnvTemp = true;
       },
       true},
      {"the cold junction of a J",
       [](LiveConfig& c, RefusedSettings& r) {
         c.AnalogChannelTable[0].ChnIDDC = kChannelJType;
         r.EnvTemp = true;
       },
       true},
      {"a K compensated outside reads no cold junction",
       [](LiveConfig& c, RefusedSettings& r) {
         c.AnalogChannelTable[0].ChnIDDC = kChannelKTypeCompensated;
         r.EnvTemp = true;
       },
       false},
      {"the room channel's B",
       [](LiveConfig& c, RefusedSettings& r) {
         c.AnalogChannelTable[0].ChnIDDC = kChannelKType;
         c.EnvTemp = -102.0f;
         r.Channel[2] = kRefusedCoeB;
       },
       true},
      {"a room channel beyond those in use is none",
       [](LiveConfig& c, RefusedSettings& r) {
         c.AnalogChannelTable[0].ChnIDDC = kChannelKType;
         c.EnvTemp = -110.0f;
         r.Channel[3] = kRefusedCoeB;
       },
       false},
      {"a torque-power factor's A",
       [](LiveConfig& c, RefusedSettings& r) {
         c.AnalogChannelTable[0].ChnIDDC = kChannelTorquePower;
         c.AnalogChannelTable[0].ChnCoeA = 1.0f;
         c.AnalogChannelTable[0].ChnCoeB = 3.0f;
         r.Channel[3] = kRefusedCoeA;
       },
       true},
  };
  for (const Case& k : cases) {
    LiveConfig c;
    c.Analog_Num = 4;
    RefusedSettings r;
    k.set(c, r);
    EXPECT_EQ(ValueFromStandIn(c, r, 0), k.expected) << k.what;
  }
  LiveConfig c;
  c.Analog_Num = 4;
  RefusedSettings r;
  r.Channel[3] = kRefusedCoeB;
  EXPECT_FALSE(ValueFromStandIn(c, r, 4)) << "a channel not in use";
  EXPECT_FALSE(ValueFromStandIn(c, r, -1));
  EXPECT_TRUE(AnyValueFromStandIn(c, r));
}

}  // namespace
}  // namespace quelvar
