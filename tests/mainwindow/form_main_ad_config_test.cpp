/*
 * Tests the main window's A/D card configuration menu item against a scripted dialog host. Each
 * test queues answers in `ui.modalAnswers`, and each answer receives the opened `TFormConfAD`,
 * works its controls and returns the modal result. That result in turn drives `menuADConfigClick`.
 * The tests check what the opener copies into the dialog, that Cancel leaves state untouched, and
 * how OK recomputes the channel rate, drops displayed data and either saves to the registry or
 * lends the configuration. State lives in the fixture's `state`, `registry` and `ui`; some tests
 * build their own `AppState` and `MemoryRegistry` per case so saves cannot leak between cases.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "acquisition/ChannelLayout.h"
#include "acquisition/ForeignRecordForTest.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "records/RecordFile.h"
#include "setup/FormConfAD.h"
#include "setup/channel_tables_support.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;
using Kind = platform::ScriptedUiHost::Kind;

// Registry key the card configuration is saved under; reading `FrqSamp` here tells whether OK
// saved the machine's own configuration.
const std::string kCardKey = "\\SOFTWARE\\QuelvarTorque\\ADCard";

// The card shares its nominal rate among the analog channels.
float SharedRate(int32_t analogNum, int32_t frqSamp) {
  // Installed as the driver's `ChannelFrq` entry, so with four analog channels a nominal 10000 Hz
  // gives 2500 Hz per channel.
  return static_cast<float>(frqSamp) / static_cast<float>(analogNum);
}

// What the dialog showed when it opened.
struct Opened {
  // Copied from the dialog's controls before any activation or click, so it reflects only what the
  // opener filled in.
  bool okEnabled = false;
  std::string status, cardName, delayCaption;
  bool simulate = false, randomSpikes = false;
};

class FormMainADConfig : public test::MainWindowFixture {
 protected:
  std::unique_ptr<TFormMain> Start() { return NewMainWindow(); }
  // Without this the fixture has no usable driver (`DriverUsable` is 0), and the rate falls back
  // to the nominal `FrqSamp`.
  void GiveDriver() {
    state.driver.DriverUsable = 1;
    state.driver.Entries.ChannelFrq = SharedRate;
  }
  // The dialog as a user meets it: shown, `change`d, then closed with OK.
  void AnswerOk(std::function<void(TFormConfAD&)> change = {}) {
    ui.modalAnswers.push_back([change](platform::ModalDialog& d) {
      auto& form = dynamic_cast<TFormConfAD&>(d);
      form.FormActivate();
      if (change) change(form);
      // Clears any earlier result so that only `Button_OKClick` can make the dialog accepted; a
      // rejected OK turns into `kModalCancel`.
      form.setResult(0);
      form.Button_OKClick();
      return form.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
    });
  }
  // `seen` is captured by reference, so it must outlive the `menuADConfigClick` call that runs
  // this answer.
  void CaptureOpening(Opened& seen, int result) {
    ui.modalAnswers.push_back([&seen, result](platform::ModalDialog& d) {
      auto& form = dynamic_cast<TFormConfAD&>(d);
      seen.okEnabled = form.Button_OK->isEnabled();
      seen.status = form.StatusText();
      seen.cardName = form.Edit_ADCard->text().toStdString();
      seen.delayCaption = form.menuSimulateInterval->text().toStdString();
      seen.simulate = form.CheckBoxSimulate->isChecked();
      seen.randomSpikes = form.menuSimulateRandom->isChecked();
      return result;
    });
  }
  // Builds the persisted record from the live configuration plus extras; tests compare two
  // snapshots byte for byte with `memcmp`.
  std::unique_ptr<ConfigRecord> Snapshot() const {
    auto record = std::make_unique<ConfigRecord>();
    BuildConfigRecord(state.config, BuildExtrasOf(state), *record);
    return record;
  }
};

// Checks that the item sits directly after `menuBusConfig` in `menuSysParam` and that triggering
// it shows exactly one modal prompt, titled with the dialog's name.
TEST_F(FormMainADConfig, MenuItemFollowsTheChannelGroupItemAndOpensTheDialog) {
  auto form = Start();
  ASSERT_NE(form->menuADConfig, nullptr);
  EXPECT_EQ(form->menuADConfig->objectName(), "menuADConfig");
  EXPECT_EQ(form->menuADConfig->text(), QStringLiteral("采集板参数配置(&A)"));
  const QList<QAction*> items = form->menuSysParam->actions();
  const qsizetype at = items.indexOf(form->menuBusConfig);
  ASSERT_GE(at, 0);
  ASSERT_LT(at + 1, items.size());
  EXPECT_EQ(items[at + 1], form->menuADConfig);
  form->menuADConfig->trigger();
  const auto modals = ui.PromptsOf(Kind::Modal);
  ASSERT_EQ(modals.size(), 1u);
  EXPECT_EQ(modals[0].text, "FormConfAD");
}

// Opening while recording disables OK; the status shows the driver's rate of 2500 Hz rather than
// the stale 10000 Hz, and the negative delay is clamped to 0 in both the caption and the
// configuration.
TEST_F(FormMainADConfig, OpenerFillsTheDialogAndRefreshesTheRate) {
  auto form = Start();
  GiveDriver();
  state.config.SimulateAD = 0;  // the card chosen
  state.config.CardNameText = "PCI9";
  state.config.SimulateInterval = -7;
  state.config.SimulateRandom = 1;
  state.config.ChannelRate = 10000.0f;  // refreshed from the driver before showing
  state.RunState = kRunRecording;
  Opened running;
  CaptureOpening(running, platform::kModalCancel);
  form->menuADConfigClick();
  EXPECT_FALSE(running.okEnabled);
  EXPECT_EQ(running.status, "每通道采样频率=2500.000 Hz");
  EXPECT_EQ(running.cardName, "PCI9");
  EXPECT_EQ(running.delayCaption, "仿真数据块时延(0ms)");
  EXPECT_EQ(state.config.SimulateInterval, 0);
  EXPECT_FLOAT_EQ(state.config.ChannelRate, 2500.0f);
  EXPECT_FALSE(running.simulate);
  EXPECT_TRUE(running.randomSpikes);

  // Once idle, OK is enabled, and resampling by 5 divides the shown rate: 2500 / 5 = 500 Hz.
  state.RunState = kRunIdle;
  state.config.OnlineResamp = 1;
  state.config.ResampNum = 5;
  state.config.SimulateAD = 1;
  Opened idle;
  CaptureOpening(idle, platform::kModalCancel);
  form->menuADConfigClick();
  EXPECT_TRUE(idle.okEnabled);
  EXPECT_EQ(idle.status, "每通道采样频率=500.000 Hz");
  EXPECT_TRUE(idle.simulate);
}

// With no driver the opener reports it in the status, forces the virtual card in both the dialog
// and the configuration, and takes the channel rate straight from `FrqSamp`.
TEST_F(FormMainADConfig, WithoutADriverTheVirtualCardIsForced) {
  auto form = Start();
  ASSERT_EQ(state.driver.DriverUsable, 0);
  state.config.FrqSamp = 8000;
  Opened seen;
  CaptureOpening(seen, platform::kModalCancel);
  form->menuADConfigClick();
  EXPECT_EQ(seen.status, "不能驱动AD板:无驱动程序");
  EXPECT_TRUE(seen.simulate);
  EXPECT_EQ(state.config.SimulateAD, 1);
  EXPECT_FLOAT_EQ(state.config.ChannelRate, 8000.0f);  // no rate entry: the nominal rate
}

TEST_F(FormMainADConfig, CancelChangesNothing) {
  auto form = Start();
  GiveDriver();
  state.config.ChannelRate = 2500.0f;
  state.display.DispValid = 1;
  state.display.DataSourceMode = 1;
  state.acq.BufferLayoutValid = 1;
  const auto before = Snapshot();
  // Edits two fields and then cancels, so any change would have to come from the edits leaking
  // through.
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& dialog = dynamic_cast<TFormConfAD&>(d);
    dialog.FormActivate();
    dialog.Edit_FrqSamp->setText("40000");
    dialog.Edit_IRQNum->setText("9");
    dialog.Button_CancelClick();
    return platform::kModalCancel;
  });
  form->menuADConfigClick();
  // Cancel keeps the record byte-identical, keeps the display and buffer flags, and writes nothing
  // to the registry.
  EXPECT_EQ(std::memcmp(before.get(), Snapshot().get(), sizeof(ConfigRecord)), 0);
  EXPECT_EQ(state.display.DispValid, 1);
  EXPECT_EQ(state.display.DataSourceMode, 1);
  EXPECT_EQ(state.acq.BufferLayoutValid, 1);
  EXPECT_FALSE(registry.ReadInt32(kCardKey, "FrqSamp"));
}

// Each case edits `FrqSamp` from its value to 20000 and presses OK. A driver case gives 20000 / 4
// = 5000, or 2500 when resampling. A lent case scales the remembered rate, 9000 × 20000 / 10000 =
// 18000. When `FrqSamp` was 0 there is no ratio, so the rate becomes the nominal 20000, as it also
// does without a driver.
TEST_F(FormMainADConfig, OkRecomputesTheRateDropsTheDataAndSavesTheOwnConfiguration) {
  struct Case {
    const char* what;
    bool driver, temporary, resampling;
    int32_t frqSamp;
    float channelRate;
    float expected;
  } cases[] = {
      {"the driver's rate", true, false, false, 10000, 2500.0f, 5000.0f},
      {"the driver's rate, resampled", true, false, true, 10000, 1250.0f, 2500.0f},
      {"lent: the remembered rate scaled", true, true, false, 10000, 9000.0f, 18000.0f},
      {"lent, nothing remembered to scale", true, true, false, 0, 9000.0f, 20000.0f},
      {"no rate entry: the nominal rate", false, false, false, 10000, 10000.0f, 20000.0f},
  };
  for (const Case& c : cases) {
    AppState fresh;
    platform::MemoryRegistry reg;
    // A fresh state and registry per case; the scripted `ui` is the fixture's and is shared across
    // cases.
    TFormMain form(fresh, MainWindowServices{reg, ui, screenSaver});
    if (c.driver) {
      fresh.driver.DriverUsable = 1;
      fresh.driver.Entries.ChannelFrq = SharedRate;
    }
    LiveConfig& live = fresh.config;
    live.SimulateAD = 0;  // the card chosen
    live.NumSamp = 1000;  // a block rate the dialog does not ask about
    live.FrqSamp = c.frqSamp;
    live.ChannelRate = c.channelRate;
    live.OnlineResamp = c.resampling ? 1 : 0;
    fresh.configInForce.TempConfigActive = c.temporary ? 1 : 0;
    fresh.display.DispValid = 1;
    fresh.display.DataSourceMode = 1;
    fresh.acq.BufferLayoutValid = 1;
    AnswerOk([](TFormConfAD& d) { d.Edit_FrqSamp->setText("20000"); });
    form.menuADConfigClick();
    EXPECT_EQ(live.FrqSamp, 20000) << c.what;
    EXPECT_FLOAT_EQ(live.ChannelRate, c.expected) << c.what;
    // OK discards whatever was shown or buffered, whichever rate case applied.
    EXPECT_EQ(fresh.display.DispValid, 0) << c.what;
    EXPECT_EQ(fresh.display.DataSourceMode, 0) << c.what;
    EXPECT_EQ(fresh.acq.BufferLayoutValid, 0) << c.what;
    // A lent configuration is never saved as the machine's own.
    const std::optional<int32_t> saved = reg.ReadInt32(kCardKey, "FrqSamp");
    if (c.temporary) {
      EXPECT_FALSE(saved) << c.what;
    } else {
      EXPECT_EQ(saved, 20000) << c.what;
    }
  }
}

// Feeds boundary and typical values and presses OK without editing. The dialog must round-trip
// every stored value: no message prompts, a byte-identical record, and a registry tree equal to
// what `SaveConfigToRegistry` wrote.
TEST_F(FormMainADConfig, OkOverStoredValuesChangesNothing) {
  struct Case {
    const char* what;
    uint16_t ioBase;
    uint32_t physAddr;
    uint16_t irq;
    int32_t begChn, numChn;
    uint16_t numBuf;
    int32_t numSamp, frqSamp;
    uint16_t ampGain;
    int32_t adBit, filter, filterCoe, resamp, resampNum, resampMode, simulate, random;
  } cases[] = {
      {"the smallest values", 0, 0, 0, 0, 1, 2, 1024, 1, 0, 8, 0, 1, 0, 2, 0, 0, 0},
      {"the largest values", 0xFFFF, 0xFFFFFFFFu, 15, 32, 16, 65535, INT32_MAX, INT32_MAX, 65535, 16, 1, 999, 1, 1000,
       1, 0, 1},
      // The virtual card comes without the filter and the resampling.
      {"the virtual card", 0x300, 0xC8000, 7, 1, 8, 4, 300, 10000, 1, 10, 0, 500, 0, 3, 0, 1, 1},
      {"a resampling real card", 0x280, 0xD8000, 5, 3, 4, 10, 2048, 40000, 8, 12, 1, 950, 1, 5, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppState fresh;
    platform::MemoryRegistry reg;
    TFormMain form(fresh, MainWindowServices{reg, ui, screenSaver});
    fresh.driver.DriverUsable = 1;
    fresh.driver.Entries.ChannelFrq = SharedRate;
    // Card limits the dialog can check against; the smallest case's 1024 samples and the largest
    // case's 16 channels sit exactly on them.
    fresh.driver.CardMaxChannels = 16;
    fresh.driver.CardMinBlockSamples = 1024;
    LiveConfig& live = fresh.config;
    live.IOBase = c.ioBase;
    live.PhysAddr = c.physAddr;
    live.IRQNum = c.irq;
    live.BegChn = c.begChn;
    live.NumChn = c.numChn;
    live.NumBuf = c.numBuf;
    live.NumSamp = c.numSamp;
    live.FrqSamp = c.frqSamp;
    live.AmpGain = c.ampGain;
    live.ADBit = c.adBit;
    // Zero level is the midpoint and the maximum is full scale: 12 bits gives 2048 and 4095.
    live.VZero = static_cast<float>(1 << (c.adBit - 1));
    live.ADMax = static_cast<float>((1 << c.adBit) - 1);
    live.OnlineFilter = c.filter;
    live.FilterCoe = c.filterCoe;
    live.OnlineResamp = c.resamp;
    live.ResampNum = c.resampNum;
    live.ResampMode = c.resampMode;
    live.SimulateAD = c.simulate;
    live.SimulateRandom = c.random;
    // Opened once and cancelled: the rate the opener refreshes is in place.
    ui.AnswerModal(platform::kModalCancel);
    form.menuADConfigClick();
    auto before = std::make_unique<ConfigRecord>();
    BuildConfigRecord(live, BuildExtrasOf(fresh), *before);
    const LiveConfig kept = live;
    ASSERT_TRUE(form.SaveConfigToRegistry());
    const auto treeBefore = testing_support::DumpRegistry(reg);

    // Cleared so that only prompts raised by the OK pass are examined.
    ui.prompts.clear();
    AnswerOk();
    form.menuADConfigClick();
    EXPECT_TRUE(ui.PromptsOf(Kind::Message).empty());
    auto after = std::make_unique<ConfigRecord>();
    BuildConfigRecord(live, BuildExtrasOf(fresh), *after);
    EXPECT_EQ(std::memcmp(before.get(), after.get(), sizeof(ConfigRecord)), 0);
    // These settings are checked one by one, including for the virtual card whose dialog comes
    // without the filter and resampling.
    EXPECT_EQ(live.OnlineFilter, kept.OnlineFilter);
    EXPECT_EQ(live.FilterCoe, kept.FilterCoe);
    EXPECT_EQ(live.OnlineResamp, kept.OnlineResamp);
    EXPECT_EQ(live.ResampNum, kept.ResampNum);
    EXPECT_EQ(live.ResampMode, kept.ResampMode);
    EXPECT_EQ(live.SimulateRandom, kept.SimulateRandom);
    // OK saved the configuration: the settings tree is as it was.
    EXPECT_TRUE(testing_support::DumpRegistry(reg) == treeBefore);
  }
}

// Picking a recorded file as the simulation source and pressing OK switches to a lent
// configuration built from the file: 2 channels, 5000 Hz, 50 samples per block. It also retitles
// the menu, shows the restore item, drops the display and saves under neither registry key.
TEST_F(FormMainADConfig, ReplayFilesConfigurationIsLentAfterOk) {
  const std::string file = test::WriteForeignRecord(dir, 2, 5000);
  auto form = Start();
  state.display.DispValid = 1;
  ui.fileAnswers.push_back(file);
  AnswerOk([](TFormConfAD& d) {
    // Consumes the file path queued in `ui.fileAnswers` just above.
    d.menuSimulateFileClick();
    d.CheckBoxSimulate->setChecked(true);
  });
  form->menuADConfigClick();
  EXPECT_EQ(state.config.SimulateType, 1);
  EXPECT_EQ(state.config.SimulateFile, file);
  EXPECT_EQ(state.configInForce.TempConfigActive, 1);
  EXPECT_EQ(form->menuSysParam->title().toStdString(), "临时参数(&P)");
  EXPECT_TRUE(form->menuRestoreConfig->isVisible());
  EXPECT_EQ(state.config.NumSamp, 50);
  EXPECT_EQ(state.config.Analog_Num, 2);
  EXPECT_EQ(state.config.FrqSamp, 5000);
  // The rate before the dialog (the nominal 10000 Hz without a rate entry),
  // scaled to the file's nominal rate.
  EXPECT_FLOAT_EQ(state.config.ChannelRate, 5000.0f);
  EXPECT_EQ(state.display.DispValid, 0);
  EXPECT_FALSE(registry.ReadInt32(kCardKey, "FrqSamp"));
  EXPECT_FALSE(registry.ReadInt32("\\SOFTWARE\\QuelvarTorque\\Recorder7", "FrqSamp"));

  // Back to the own configuration, the lent one again: the caption of a
  // configuration already lent stays as it is.
  form->menuRestoreConfigClick();
  ASSERT_EQ(state.configInForce.TempConfigActive, 0);
  // Lends a configuration under the remote caption; the OK that follows must keep that caption
  // rather than switching it to the temporary one.
  EnterTemporaryConfig(state, *Snapshot(), kRemoteConfigCaption);
  form->RefreshConfigMenus();
  AnswerOk();
  form->menuADConfigClick();
  EXPECT_EQ(state.configInForce.TempConfigActive, 1);
  EXPECT_EQ(form->menuSysParam->title().toStdString(), "远程参数(&P)");
  EXPECT_EQ(state.config.NumSamp, 50);
}

// A replay file that cannot be read is not lent; the typed 700 samples are applied and saved as
// the machine's own configuration.
TEST_F(FormMainADConfig, UnreadableReplayFileLeavesTheConfigurationAlone) {
  auto form = Start();
  state.config.SimulateAD = 1;
  state.config.SimulateType = 1;
  state.config.SimulateFile = (dir / "gone.DAT").string();
  AnswerOk([](TFormConfAD& d) { d.Edit_SampPerChn->setText("700"); });
  form->menuADConfigClick();
  EXPECT_EQ(state.configInForce.TempConfigActive, 0);
  EXPECT_EQ(state.config.NumSamp, 700);
  EXPECT_EQ(registry.ReadInt32(kCardKey, "NumSamp"), 700);
}

// The dialog is registered with the main window without being shown; the first timer tick must
// move the source mark from automatic to file to match `SimulateType` 1.
TEST_F(FormMainADConfig, FirstHousekeepingCallMarksTheVirtualCardsSource) {
  auto form = Start();
  auto* dialog = new TFormConfAD(state, registry, ui, form.get());
  form->SetConfADDialog(dialog);
  dialog->ShowSimulateSource(0);
  state.config.SimulateType = 1;
  form->Timer1Timer();
  EXPECT_TRUE(dialog->menuSimulateFile->isChecked());
  EXPECT_FALSE(dialog->menuSimulateAuto->isChecked());
}

}  // namespace
