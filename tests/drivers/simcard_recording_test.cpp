// The program's real-card path on the simulated card: the blocks the driver
// posts, taken and processed as a recording run does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include "acquisition/BlockIntake.h"
#include "acquisition/BlockProcessing.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/PrepareStart.h"
#include "shell/DriverBinding.h"
#include "simcard_support.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

// The driver as the program finds it: "ADCard.DLL" in the current directory.
class CardDirectory {
 public:
  // Each instance makes its own directory, named by process id and a counter, changes into it and
  // copies the driver there; the destructor changes back to the directory saved in old_ and
  // removes the new one.
  CardDirectory() {
    static int serial = 0;
    dir_ = fs::path(testing::TempDir()) / ("quelvar-card-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    fs::create_directories(dir_);
    EXPECT_NE(getcwd(old_, sizeof old_), nullptr);
    EXPECT_EQ(chdir(dir_.c_str()), 0);
    fs::copy_file(fs::path(QUELVAR_DRIVER_DIR) / "ADCard.DLL", dir_ / "ADCard.DLL");
  }
  ~CardDirectory() {
    EXPECT_EQ(chdir(old_), 0);
    fs::remove_all(dir_);
  }

 private:
  fs::path dir_;
  char old_[PATH_MAX]{};
};

// records counts every finished fault record, thresholdRecords only those whose TriggerKind is 2.
struct Outcome {
  int records = 0;
  int thresholdRecords = 0;
};

// A recording run of two analog channels (the card's 50 and 100 Hz sines)
// and `switchInputs` switch inputs, a peak threshold at 1 V on channel 0
// (the sine reaches 2.44 V), over the card's first `blocks` blocks.
Outcome RecordOnTheCard(int switchInputs, int switchWordsOfTheCard, int multiplier, int blocks) {
  // The card's switch words and block limit go into the environment before BindDriver loads the
  // driver.
  simcard_test::SimCardEnv env;
  env.Set("SIMCARD_SWITCH_WORDS", std::to_string(switchWordsOfTheCard));
  env.Set("SIMCARD_BLOCK_MS", "0");
  // The card stops after `blocks` blocks, and NumBuf is blocks + 2, so none is dropped before
  // intake takes them.
  env.Set("SIMCARD_MAX_BLOCKS", std::to_string(blocks));
  CardDirectory dir;
  AppState s;
  int32_t pidMode = 0;
  BindDriver(s.driver, pidMode, 0, s.config);
  Outcome out;
  EXPECT_EQ(s.driver.DriverUsable, 1);
  // Without a usable driver nothing below can run, so the empty outcome is returned after the
  // failed expectation.
  if (s.driver.DriverUsable != 1) return out;
  LiveConfig& c = s.config;
  c.Analog_Num = 2;
  c.Total_Line = 2;
  for (auto& line : c.LineTable) line.APhaseNum = 1;
  c.SW_Num = switchInputs;
  c.AnalogChannelTable[0].MultiFreq = multiplier;
  c.NumSamp = 200;
  c.FrqSamp = 1000;
  c.NumBuf = static_cast<uint16_t>(blocks + 2);
  c.MaxBlock = 40;
  c.Algorithm_Num = 1;
  c.IDStartAnalog = 1;
  c.ConfirmTriggerNum = 2;
  AlgorithmConfig& a = c.AlgorithmTable[0];
  a.Type = 1;
  a.UsedChn = 1;
  a.Channel[0] = 0;
  a.SetPoint[0] = 1.0f;
  a.PreRecordTime = 0;
  a.RecordTime = 100;
  const AdDriver& d = s.driver.Entries;
  // The layout is computed with the card's own ChannelFrq, so the multiplier and switch inputs
  // shape the MultiFreqTable passed to SetMultiFreq below.
  ComputeChannelLayout(c, s.layout, s.driver.CardMaxSwitchChannels, false,
                       [&d](int32_t n, int32_t f) { return d.ChannelFrq(n, f); });
  StartReporter quiet{[](const std::string&) {}, [](const std::string&) {},
                      [](const std::string&, const std::string&) {}, [](int, const std::string&) {}};
  EXPECT_TRUE(PrepareStart(s, true, quiet));
  EXPECT_EQ(s.acq.ThresholdTriggerActive, 1);
  s.RunState = kRunRecording;
  BlockReporter reporter{.runLog = [](const std::string&) {},
                         .runLogLength = [] { return size_t{0}; },
                         .clearRunLog = [] {},
                         .elapsedTime = [](const std::string&) {},
                         .statusPanel = [](int, const std::string&) {},
                         .finishFaultRecord =
                             [&] {
                               ++out.records;
                               if (s.record.TriggerKind == 2) ++out.thresholdRecords;
                             }};
  // The clock and the random source return fixed values, so every case runs with the same time and
  // random number.
  IntakeEnv intake{.now = [] { return 45000.5; },
                   .processBlock = [&] { ProcessBlock(s, 45000.5, reporter); },
                   .stopRun = [] {},
                   .requestRepaint = [] {},
                   .rand32767 = [] { return 0; }};
  EXPECT_NE(d.Initial(0, 0, 0, 0), 0);
  // As the program's start tells the card its layout.
  if (d.SetMultiFreq != nullptr) d.SetMultiFreq(c.NumVChn, s.layout.MultiFreqTable.data());
  EXPECT_NE(d.StartIntr(c.NumBuf, static_cast<uint32_t>(c.NumSamp), static_cast<uint16_t>(c.BegChn),
                        static_cast<uint16_t>(c.NumChn), static_cast<uint32_t>(c.FrqSamp), 0, 0),
            0);
  // Waits until all blocks are queued, then feeds intake until the queue is empty; the card makes
  // no more than `blocks` blocks, so the queue stops growing.
  EXPECT_TRUE(simcard_test::WaitFor([&] { return d.QueryBuf() == blocks; }));
  while (d.QueryBuf() > 0) IntakeBlocks(s, intake);
  d.StopIntr();
  // RunLost stays 0 only if intake found no gap in the blocks it took.
  EXPECT_EQ(s.acq.Lost.RunLost, 0u);
  return out;
}

TEST(SimCardRecording, AThresholdOnAnAnalogChannelFiresWhateverTheSwitchWords) {
  struct Case {
    int switchInputs;
    int switchWordsOfTheCard;
    int multiplier;  // of the threshold's channel
  };
  // The cases give 16 switch inputs one switch word and 17 inputs two, each with multiplier 1, 2
  // or 4 on the threshold's channel.
  for (const Case k :
       {Case{0, 0, 1}, Case{1, 1, 1}, Case{16, 1, 1}, Case{17, 2, 1}, Case{0, 0, 2}, Case{1, 1, 2}, Case{17, 2, 4}}) {
    SCOPED_TRACE("SW_Num " + std::to_string(k.switchInputs) + ", multiplier " + std::to_string(k.multiplier));
    // Six blocks of 200 rows at 1000 Hz give 1.2 s of the sine for the 1 V threshold to fire in.
    const Outcome o = RecordOnTheCard(k.switchInputs, k.switchWordsOfTheCard, k.multiplier, 6);
    EXPECT_GE(o.thresholdRecords, 1);
  }
}

}  // namespace
