#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "ThreadGateForTest.h"
#include "acquisition/FormExpText.h"
#include "acquisition/FormScheduleSave.h"
#include "acquisition/RecorderController.h"
#include "mainwindow/FormAbout.h"
#include "mainwindow/FormMain.h"
#include "platform/FileRegistry.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "platform/TreeRegistry.h"
#include "platform/qt/StringGrid.h"
#include "records/ConfigCommands.h"
#include "records/ConfigFile.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"
#include "records/record_file_support.h"
#include "setup/FormBin.h"
#include "setup/FormCaliTorque.h"
#include "setup/FormGroup.h"
#include "setup/TorqueCalibration.h"
#include "setup/channel_tables_support.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

class FormMainStartup : public ::testing::Test {
 protected:
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;
  platform::NullScreenSaverControl screenSaver;

  // The deferred start-up enters the save directory, as the program does; a
  // test's save directory is gone after it, so the test's world returns to
  // the working directory it found.
  void SetUp() override { ASSERT_NE(getcwd(oldCwd_, sizeof oldCwd_), nullptr); }
  void TearDown() override { ASSERT_EQ(chdir(oldCwd_), 0); }

  std::unique_ptr<TFormMain> Start(std::vector<std::string> args = {}) {
    state.startup.CommandLineArguments = std::move(args);
    auto form = std::make_unique<TFormMain>(state, MainWindowServices{registry, ui, screenSaver});
    form->SetRemoteControlPort(0);  // free ports: tests never share the fixed ones
    form->SetStationStreamPort(0);
    return form;
  }

 private:
  char oldCwd_[PATH_MAX]{};
};

TEST_F(FormMainStartup, WithoutADriverTheCardDefaultsApply) {
  auto form = Start();
  const LiveConfig& c = state.config;
  EXPECT_EQ(state.driver.DriverUsable, 0);
  EXPECT_EQ(c.CardNameText, "ADCard");
  EXPECT_EQ(state.driver.CardMaxChannels, 112);
  EXPECT_EQ(state.driver.CardMaxSwitchChannels, 192);
  EXPECT_EQ(state.driver.CardMinBlockSamples, 1024);
  EXPECT_FLOAT_EQ(c.VZero, 2048.0f);
  EXPECT_FLOAT_EQ(c.ADMax, 4095.0f);
  EXPECT_EQ(form->menuCardSetting->text().toStdString(), "ADCard专用配置面板");
  EXPECT_FALSE(form->menuCardSetting->isVisible());
  EXPECT_FALSE(form->menuADPropString->isVisible());
  EXPECT_FALSE(form->menuPIDConfig->isVisible());
  EXPECT_EQ(state.startup.WindowWord, "记录示波器");
  EXPECT_EQ(form->windowTitle().toStdString(), "记录示波器--实时波形");
  EXPECT_EQ(form->StatusPanelText(1), "预备");
  EXPECT_EQ(form->StatusPanelText(2), "实时");
  EXPECT_EQ(form->StatusPanelText(4), "累计采样时间");
  EXPECT_FALSE(form->menuHarmonicFourier->isEnabled());
  EXPECT_TRUE(form->menuHarmonicFourier->isChecked());
  EXPECT_TRUE(form->menuVPage1->isChecked());
  EXPECT_EQ(c.AnalogDisplayOrder[99], 99);
}

TEST_F(FormMainStartup, InstanceAndPresentationSwitchesNameEverything) {
  auto form = Start({"-1", "-2", "-f", "-l"});
  EXPECT_EQ(state.startup.AppKeyName, "QuelvarTorque2");
  EXPECT_EQ(state.startup.WindowWord, "2#录波器");
  EXPECT_EQ(state.config.CardNameText, "ADCard2");
  EXPECT_FALSE(form->menuLoadConfig->isEnabled());  // configuration locked
  form.reset();
  EXPECT_TRUE(registry.KeyExists("\\SOFTWARE\\QuelvarTorque2\\ADCard2\\Line"));
  EXPECT_FALSE(registry.KeyExists("\\SOFTWARE\\QuelvarTorque"));
}

TEST_F(FormMainStartup, ShutdownWritesGeometryAndUniversalPages) {
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\FormSize", "FormMain_Width", 120);
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\FormSize", "VPageNum", 7);
  auto form = Start();
  EXPECT_GE(form->width(), 200);
  EXPECT_EQ(state.pages.VPageNum, 4);
  EXPECT_TRUE(form->menuVPage5->isChecked());
  form.reset();
  const std::string key = "\\SOFTWARE\\QuelvarTorque\\FormSize";
  EXPECT_GE(registry.ReadInt32(key, "FormMain_Width").value_or(0), 200);
  EXPECT_EQ(registry.ReadInt32(key, "VPageNum"), 4);
  EXPECT_TRUE(registry.ReadBinary(key, "VP").has_value());
  EXPECT_EQ(registry.ReadInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "StartNum"), 1);
}

// A settings store that counts its saves and, when told, fails them as a
// full disk would.
class CountingRegistry final : public platform::TreeRegistry {
 public:
  int saves = 0;
  bool failing = false;
  std::optional<int32_t> startsAtFirstSave;

 protected:
  void LoadTree(AppTree&) override {}
  bool SaveTree(AppTree&) override {
    if (++saves == 1) startsAtFirstSave = ReadInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "StartNum");
    if (!failing) return true;
    AddProblem("disk full");
    return false;
  }
  std::vector<std::string> StoredTreeNames() override { return {}; }
};

// The start count written while the settings are read reaches the disk only
// once the window is up (the deferred start-up), or when the program ends
// before that; a save that fails then is told in the run log.
TEST_F(FormMainStartup, TheStartsWritesAreSavedByTheDeferredStartUpNotBeforeTheWindow) {
  for (const bool endsEarly : {false, true}) {
    SCOPED_TRACE(endsEarly ? "ended before the deferred start-up" : "deferred start-up");
    AppState own;
    CountingRegistry store;
    store.failing = !endsEarly;
    auto form = std::make_unique<TFormMain>(own, MainWindowServices{store, ui, screenSaver});
    form->SetRemoteControlPort(0);
    form->SetStationStreamPort(0);
    EXPECT_EQ(own.config.StartNum, 1);
    EXPECT_EQ(store.saves, 0);
    if (endsEarly) {
      form.reset();
    } else {
      form->Timer2Timer();
      EXPECT_NE(form->RunLogText().find("警告：设置存储出错（disk full）"), std::string::npos) << form->RunLogText();
    }
    EXPECT_GE(store.saves, 1);
    EXPECT_EQ(store.startsAtFirstSave, 1);
    form.reset();
  }
}

// Mended: the deferred start-up saved the settings on the window's thread
// (2 s where every fsync takes 1 s; for good on a hung share). It returns
// while the settings writer is held; the writer's failure, found after, is
// said in the run log and the status bar.
TEST_F(FormMainStartup, TheStartUpDoesNotWaitForTheSettingsDiskAndItsLateFailureIsSaid_MendedSaveOnTheWindowsThread) {
  const fs::path dir = fs::path(testing::TempDir()) / ("quelvar-settings-writer-" + std::to_string(getpid()));
  fs::remove_all(dir);
  // Something in the way of the tree's temporary file: every save fails, even for root.
  fs::create_directories(dir / "SOFTWARE" / "QuelvarTorque.reg.tmp");
  ThreadGate disk;
  {
    platform::FileRegistry store(dir);
    // A write on the window's thread (the fault) is noted, not hung.
    bool writtenOnWindowThread = false;
    store.SetWriteGateForTesting(
        [hold = disk.Hook(), window = std::this_thread::get_id(), &writtenOnWindowThread](std::string_view) {
          if (std::this_thread::get_id() == window) {
            writtenOnWindowThread = true;
          } else {
            hold();
          }
        });
    AppState own;
    auto form = std::make_unique<TFormMain>(own, MainWindowServices{store, ui, screenSaver});
    form->SetRemoteControlPort(0);
    form->SetStationStreamPort(0);
    form->Timer2Timer();  // the deferred start-up, which hands the start's writes over
    ASSERT_FALSE(writtenOnWindowThread);
    disk.WaitUntilHeld();
    EXPECT_EQ(own.startup.StartupPending, 0);
    EXPECT_EQ(form->RunLogText().find("设置存储出错"), std::string::npos);

    disk.Open();
    EXPECT_FALSE(store.Flush());
    QCoreApplication::sendPostedEvents();  // the writer's notice, as the window's loop takes it
    const std::string said = "警告：设置存储出错（设置 QuelvarTorque 未保存: ";
    EXPECT_NE(form->RunLogText().find(said), std::string::npos) << form->RunLogText();
    EXPECT_EQ(form->PostedStatusText().rfind(said, 0), 0u) << form->PostedStatusText();
    for (const auto& box : ui.PromptsOf(platform::ScriptedUiHost::Kind::Message)) {
      EXPECT_EQ(box.text.find("设置"), std::string::npos) << box.text;  // no box pops up unasked
    }
    fs::remove_all(dir / "SOFTWARE" / "QuelvarTorque.reg.tmp");
    form.reset();
  }
  // The end wrote what the start had failed to.
  EXPECT_EQ(platform::FileRegistry(dir).ReadInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "StartNum"), 1);
  fs::remove_all(dir);
}

// The settings that dialogs and windows made at their first use edit are read
// by the start-up and stored at the end without them; a dialog made later
// shows what the program holds then, not what was stored.
TEST_F(FormMainStartup, DialogSettingsAreReadAtStartAndStoredAtTheEndWithoutTheirDialogs) {
  const std::string app = "\\SOFTWARE\\QuelvarTorque";
  registry.WriteInt32(app + "\\ScheduleSave", "NumScheduleSave", 3);
  registry.WriteInt32(app + "\\PrintProp", "PrintScaleNum", 5);
  registry.WriteString(app + "\\Quelvar", "ContinuousSaveFile", "/data/run.DAT");
  registry.WriteString(app + "\\FormSize", "ExpText", "1号机 额定负荷");
  registry.WriteInt32(app + "\\OscilTool", "YZoom1", 500);
  TorqueTables stored;
  stored.TorqueTableT1[0] = 7.0;  // does not rise: put back on the identity curve
  SaveTorqueTables(registry, "QuelvarTorque", stored);
  const std::string problem = "警告：扭矩1扭矩，点 2 不比点 1 大，已改用默认刻度(-10~10)";
  const auto told = [&](const TFormMain& form) {
    const std::string log = form.RunLogText();
    int times = 0;
    for (size_t at = log.find(problem); at != std::string::npos; at = log.find(problem, at + 1)) ++times;
    return times;
  };

  auto form = Start();
  EXPECT_EQ(state.startup.DialogSettingsRead, 1);
  EXPECT_EQ(state.config.NumScheduleSave, 3);
  EXPECT_EQ(state.config.PrintScaleNum, 5);
  EXPECT_EQ(state.saving.ContinuousSaveFile, "/data/run.DAT");
  EXPECT_EQ(state.ExpText, "1号机 额定负荷");
  EXPECT_EQ(state.oscilTool.YZoom1, 500);
  EXPECT_EQ(state.torque.TorqueTableT1, IdentityTorqueTable());
  EXPECT_EQ(told(*form), 1);

  state.config.NumScheduleSave = 4;
  int columns = 0;
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    columns = dynamic_cast<TFormScheduleSave&>(d).ColCount();
    return platform::kModalCancel;
  });
  form->menuScheduleSaveClick();
  EXPECT_EQ(columns, 5);  // the four schedules held now and the titles
  std::string editorStatus;
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    editorStatus = dynamic_cast<TFormCaliTorque&>(d).StatusText();
    return platform::kModalCancel;
  });
  form->menuCaliTorqueClick();
  EXPECT_EQ(editorStatus, problem);
  EXPECT_EQ(told(*form), 1);

  state.config.PrintScaleNum = 6;
  state.saving.ContinuousSaveFile = "/data/next.DAT";
  state.ExpText = "2号机 空载";
  state.oscilTool.YZoom1 = 2000;
  form.reset();
  EXPECT_EQ(registry.ReadInt32(app + "\\OscilTool", "YZoom1"), 2000);
  EXPECT_EQ(registry.ReadString(app + "\\FormSize", "ExpText"), "2号机 空载");
  EXPECT_EQ(registry.ReadInt32(app + "\\ScheduleSave", "NumScheduleSave"), 4);
  EXPECT_EQ(registry.ReadInt32(app + "\\PrintProp", "PrintScaleNum"), 6);
  EXPECT_EQ(registry.ReadString(app + "\\Quelvar", "ContinuousSaveFile"), "/data/next.DAT");
  TorqueTables back;
  EXPECT_TRUE(LoadTorqueTables(registry, "QuelvarTorque", back).empty());
}

// The experiment-text window is made by its command, once, and shows the
// text the program holds then; with nothing stored that is the default text.
TEST_F(FormMainStartup, TheExperimentWindowIsMadeByItsCommandAndShowsTheTextHeld) {
  auto form = Start();
  EXPECT_EQ(state.ExpText, "缺省试验条件");
  int made = 0;
  std::unique_ptr<TFormExpText> window;
  form->SetWindowMaker(TFormMain::LateWindow::ExpText, [&] {
    ++made;
    window = std::make_unique<TFormExpText>(state, registry);
    form->SetExpTextWindow(window.get());
  });
  state.ExpText = "1号机 额定负荷";
  for (int use = 0; use < 2; ++use) {
    form->menuExpConditionClick();
    EXPECT_EQ(made, 1);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->MemoExpText->toPlainText().toStdString(), "1号机 额定负荷");
    window->hide();
  }
  form->SetWindowMaker(TFormMain::LateWindow::ExpText, nullptr);
  form->SetExpTextWindow(nullptr);
}

TEST_F(FormMainStartup, DeferredStartupRunsOnceOnTheFirstHousekeepingCall) {
  auto form = Start();
  EXPECT_EQ(state.startup.StartupPending, 1);
  EXPECT_EQ(state.startup.LayoutReady, 0);
  form->Timer2Timer();  // the first tick calls the housekeeping
  EXPECT_EQ(state.startup.StartupPending, 0);
  EXPECT_EQ(state.startup.LayoutReady, 1);
  const std::string log = form->RunLogText();
  EXPECT_EQ(log.rfind("网络录波器/示波器 2.5版本。", 0), 0u) << log;
  EXPECT_NE(log.find("这是本程序第 1 运行!"), std::string::npos);
  EXPECT_NE(log.find("采样数据存盘路径为："), std::string::npos);
  for (int i = 0; i < 25; ++i) form->Timer2Timer();  // later calls do not start it again
  EXPECT_EQ(form->RunLogText(), log);
}

// Mended: a chosen save directory gone since the last run fell back to the
// program directory without a word; the run log named only the program
// directory. The start-up says so in the run log and the status bar.
TEST_F(FormMainStartup, AChosenSaveDirectoryGoneAtStartUpIsToldWhereTheUserLooks_MendedSilentFallback) {
  auto form = Start();
  const std::string gone =
      (fs::path(testing::TempDir()) / ("quelvar-no-such-dir-" + std::to_string(getpid()))).string();
  ASSERT_FALSE(fs::exists(gone));
  state.config.SavePath = gone;
  form->Timer2Timer();  // the first tick calls the housekeeping: the deferred start-up
  const std::string log = form->RunLogText();
  const size_t told = log.find("警告：未找到设定的存盘路径" + gone + "(不存在或无法进入)，数据改存于程序目录");
  ASSERT_NE(told, std::string::npos) << log;
  EXPECT_NE(log.find("采样数据存盘路径为：" + state.startup.ProgramDir, told), std::string::npos) << log;
  form->Timer2Timer();  // the posted text is shown at the next tick
  EXPECT_EQ(form->StatusPanelText(5), "警告：未找到设定的存盘路径" + gone + "，数据改存于程序目录");
}

// A fresh save directory for the start-up's recovery of drafts, and a
// process that has ended, whose drafts are the ones recovered. The deferred
// start-up enters the save directory: the working directory is put back and
// the directory removed when this goes (after the window made later).
struct DraftDirectory {
  explicit DraftDirectory(const std::string& prefix)
      : path(fs::path(testing::TempDir()) / (prefix + std::to_string(getpid()))), before(fs::current_path()) {
    fs::remove_all(path);
    fs::create_directories(path);
    ended = fork();
    if (ended == 0) _exit(0);
    int status = 0;
    waitpid(ended, &status, 0);
  }
  ~DraftDirectory() {
    std::error_code error;
    fs::current_path(before, error);
    fs::remove_all(path, error);
  }
  fs::path path;
  fs::path before;
  pid_t ended = 0;
};

// Mended: the start-up removed every "<name>.tmp-<pid>-<n>" of a process
// gone, a whole record left unnamed by a kill and a user's files among them,
// without a word. A whole record draft becomes a record and a cut one goes,
// both told in the run log; a user's files stay.
TEST_F(FormMainStartup, RecordDraftsLeftByAKillAreRecoveredOrRemovedAndSaid_MendedRecordDeletedAtStart) {
  const DraftDirectory drafts("quelvar-drafts-");
  const fs::path& saveDir = drafts.path;
  const pid_t ended = drafts.ended;
  const std::string suffix = ".tmp-" + std::to_string(ended) + "-0";
  const double start = platform::EncodeDayCount({2024, 3, 5, 14, 7, 9, 0});
  const std::string name = RecordFileName(start);
  const fs::path scratch = saveDir / "scratch";
  ASSERT_TRUE(WriteRecordFileAs(scratch.string(), test::MakePackage(1, 3, 20, 2, start, "whole")).ok);
  fs::rename(scratch, saveDir / (name + suffix));
  const std::string cut = RecordFileName(start + 1 / 86400.0) + suffix;
  std::ofstream(saveDir / cut) << "cut off";
  std::ofstream(saveDir / "notes.txt.tmp-999999-0") << "the user's";
  std::ofstream(saveDir / ("notes.txt" + suffix)) << "the user's";

  auto form = Start();
  state.config.SavePath = saveDir.string();
  form->Timer2Timer();        // the first tick calls the housekeeping: the deferred start-up
  form->JoinRecordWriters();  // recovered on a writer thread
  const std::string log = form->RunLogText();
  EXPECT_NE(log.find("上次运行中断时未及命名的记录已恢复为记录文件" + name + "(临时文件" + name + suffix + ")"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("警告：上次运行中断时未写完的记录临时文件" + cut + "已删除("), std::string::npos) << log;
  EXPECT_TRUE(IsValidRecordFile((saveDir / name).string()));
  EXPECT_FALSE(fs::exists(saveDir / (name + suffix)));
  EXPECT_FALSE(fs::exists(saveDir / cut));
  EXPECT_TRUE(fs::exists(saveDir / "notes.txt.tmp-999999-0"));
  EXPECT_TRUE(fs::exists(saveDir / ("notes.txt" + suffix)));
}

// Mended: the deferred start-up recovered the drafts on the window's
// thread, so a slow share held the first window until every draft was
// synced and renamed. The start-up goes on while the recovery is held (here:
// as on a hung share); the recovery's line comes once its draft is done.
TEST_F(FormMainStartup, TheStartUpGoesOnWhileItsRecoveryIsHeldAndTheRecoveryIsSaidAfter_MendedRecoveryHeldTheWindow) {
  const DraftDirectory drafts("quelvar-held-drafts-");
  const fs::path& saveDir = drafts.path;
  const pid_t ended = drafts.ended;
  const double start = platform::EncodeDayCount({2024, 3, 5, 14, 7, 9, 0});
  const std::string name = RecordFileName(start);
  const std::string draft = name + ".tmp-" + std::to_string(ended) + "-0";
  ASSERT_TRUE(WriteRecordFileAs((saveDir / draft).string(), test::MakePackage(1, 3, 20, 2, start, "whole")).ok);

  auto form = Start();
  state.config.SavePath = saveDir.string();
  ThreadGate naming;
  form->Recorder().SetRecordWriterMade([&naming](RecordWriter& writer) { writer.SetBeforeNaming(naming.Hook()); });
  form->Timer2Timer();  // the deferred start-up
  naming.WaitUntilHeld();
  EXPECT_EQ(state.startup.StartupPending, 0);  // it went to its end
  const std::string before = form->RunLogText();
  EXPECT_NE(before.find("采样数据存盘路径为：" + saveDir.string()), std::string::npos) << before;
  EXPECT_EQ(before.find("上次运行中断时"), std::string::npos) << before;
  EXPECT_TRUE(fs::exists(saveDir / draft));
  form->Timer2Timer();  // the window's ticks go on meanwhile
  QCoreApplication::processEvents();

  naming.Open();
  form->JoinRecordWriters();
  const std::string log = form->RunLogText();
  EXPECT_NE(log.find("上次运行中断时未及命名的记录已恢复为记录文件" + name + "(临时文件" + draft + ")"),
            std::string::npos)
      << log;
  EXPECT_TRUE(IsValidRecordFile((saveDir / name).string()));
  EXPECT_FALSE(fs::exists(saveDir / draft));
}

TEST_F(FormMainStartup, ResetSwitchStartsFromDefaultsLoadsTheDefaultFileAndEnds) {
  const fs::path dir = fs::path(testing::TempDir()) / ("quelvar-reset-" + std::to_string(getpid()));
  fs::create_directories(dir);
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  AppState other;
  other.config.NumSamp = 640;
  ConfigRecord record;
  BuildConfigRecord(other.config, BuildExtrasOf(other), record);
  std::string error;
  ASSERT_TRUE(WriteConfigFile("Default.QCG", record, error)) << error;
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\ADCard", "FrqSamp", 777);
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Junk\\Deep", "X", 1);
  {
    auto form = Start({"-C"});
    EXPECT_EQ(state.config.FrqSamp, 10000);  // the tree was gone before anything was read
    EXPECT_FALSE(registry.KeyExists("\\SOFTWARE\\QuelvarTorque\\Junk"));
    QSignalSpy closed(form.get(), &TFormMain::Closed);
    form->show();
    form->Timer2->stop();  // the test ticks
    form->Timer2Timer();
    QCoreApplication::processEvents();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(state.config.NumSamp, 640);
  }
  EXPECT_EQ(registry.ReadInt32("\\SOFTWARE\\QuelvarTorque\\ADCard", "NumSamp"), 640);
  ASSERT_EQ(chdir(old), 0);
  fs::remove_all(dir);
}

// Mended: with no usable default file the reset ended the program without
// a word, the settings silently left at the program's own defaults.
TEST_F(FormMainStartup, MendedAResetWithoutAUsableDefaultFileSaysSoBeforeItEnds) {
  const fs::path dir = fs::path(testing::TempDir()) / ("quelvar-reset-none-" + std::to_string(getpid()));
  fs::create_directories(dir);
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  std::ofstream("Default.QCG") << "not a configuration";
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\ADCard", "NumSamp", 640);
  int32_t builtIn = 0;
  {
    auto form = Start({"-C"});
    builtIn = state.config.NumSamp;  // the stored value was gone before it was read
    EXPECT_NE(builtIn, 640);
    QSignalSpy closed(form.get(), &TFormMain::Closed);
    form->show();
    form->Timer2->stop();  // the test ticks
    form->Timer2Timer();
    QCoreApplication::processEvents();
    const auto messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "警告");
    EXPECT_EQ(messages[0].text, DefaultConfigFailureText("缺省配置文件Default.QCG文件大小不对!"));
    EXPECT_EQ(closed.count(), 1);  // the run ends as every reset does
  }
  // What the message says: the program's own defaults are kept.
  EXPECT_EQ(registry.ReadInt32("\\SOFTWARE\\QuelvarTorque\\ADCard", "NumSamp"), builtIn);
  ASSERT_EQ(chdir(old), 0);
  fs::remove_all(dir);
}

TEST_F(FormMainStartup, ChannelGroupLauncherAppliesAndSavesTheLayout) {
  auto form = Start();
  state.display.DispValid = 1;
  state.acq.BufferLayoutValid = 1;
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& group = dynamic_cast<TFormGroup&>(d);
    EXPECT_EQ(group.Edit_Analog->text().toStdString(), "4");
    EXPECT_EQ(group.Edit_ACFrq->text().toStdString(), "50.00");
    group.Edit_Analog->setText("2");
    group.Edit_Binary->setText("17");
    group.ButtonOKClick();
    return group.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
  });
  form->menuBusConfigClick();
  EXPECT_EQ(state.config.Analog_Num, 2);
  EXPECT_EQ(state.config.NumChn, 4);
  EXPECT_EQ(registry.ReadInt32("\\SOFTWARE\\QuelvarTorque\\ADCard\\Group", "SW_Num"), 17);
  EXPECT_TRUE(ui.PromptsOf(platform::ScriptedUiHost::Kind::Message).empty());
  // The shown data no longer fit the new channel counts.
  EXPECT_EQ(state.display.DispValid, 0);
  EXPECT_EQ(state.acq.BufferLayoutValid, 0);
}

// Opened and closed with OK at once, the dialog changes no value, not even
// the frequency and temperature it shows rounded.
TEST_F(FormMainStartup, ChannelGroupLauncherOkWithoutChangesKeepsEveryValue) {
  auto form = Start();
  LiveConfig& c = state.config;
  c.Analog_Num = 3, c.Total_Line = 3, c.SW_Num = 5, c.TotalPages = 2, c.ACFrq = 49.996f, c.EnvTemp = 20.125f;
  const LiveConfig before = c;
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& group = dynamic_cast<TFormGroup&>(d);
    EXPECT_EQ(group.Edit_ACFrq->text().toStdString(), "50.00");
    EXPECT_EQ(group.EditEnvTemp->text().toStdString(), "20.13");
    group.ButtonOKClick();
    return group.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
  });
  form->menuBusConfigClick();
  EXPECT_TRUE(ui.modalAnswers.empty());
  EXPECT_EQ(c.Analog_Num, before.Analog_Num);
  EXPECT_EQ(c.SW_Num, before.SW_Num);
  EXPECT_EQ(c.TotalPages, before.TotalPages);
  EXPECT_EQ(c.NumChn, before.NumChn);
  EXPECT_EQ(c.Total_Line, before.Total_Line);
  EXPECT_EQ(c.ACFrq, before.ACFrq);
  EXPECT_EQ(c.EnvTemp, before.EnvTemp);
  EXPECT_TRUE(ui.PromptsOf(platform::ScriptedUiHost::Kind::Message).empty());
}

TEST_F(FormMainStartup, ChannelGroupLauncherKeepsDataThatStillFitAndRebuildsTheLayout) {
  auto form = Start();
  state.display.DispValid = 1;
  state.display.DispPoints = 3000;
  state.config.TotalPages = 1;
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& group = dynamic_cast<TFormGroup&>(d);
    group.Edit_TotalPages->setText("3");
    group.ButtonOKClick();
    return platform::kModalOk;
  });
  form->menuBusConfigClick();
  EXPECT_EQ(state.display.DispValid, 1);
  EXPECT_TRUE(form->RepaintRequested());
  EXPECT_EQ(state.wave.PageLayout.PageChannels.size(), 5u);  // three pages, the universal and the trigger page
  EXPECT_EQ(state.wave.XPosition, 3000 - state.wave.DisplayWidth);
}

// A refused OK used to leave the fields before the refusal written, and the
// launcher then saved them to the settings tree.
TEST_F(FormMainStartup, ChannelGroupLauncherAfterARefusedOkSavesTheSettingsUnchanged) {
  auto form = Start();
  form->menuBusConfigClick();  // cancelled: the tree holds the settings as they are
  const auto treeBefore = testing_support::DumpRegistry(registry);
  const LiveConfig before = state.config;
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& group = dynamic_cast<TFormGroup&>(d);
    group.Edit_ACFrq->setText("60");
    group.EditEnvTemp->setText("35");
    group.Edit_TotalPages->setText("4");
    group.Edit_Binary->setText("1000");
    group.Edit_Analog->setText("120");
    group.ButtonOKClick();
    group.Edit_Analog->setText("4");
    group.Edit_Binary->setText("x");
    group.ButtonOKClick();
    return group.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
  });
  form->menuBusConfigClick();
  const auto messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].text, "模拟通道数超过了 100");
  EXPECT_EQ(messages[1].text, "开关量个数: 'x' 不是有效的整数值");
  testing_support::ExpectSameChannelSettings(state.config, before);
  EXPECT_TRUE(testing_support::DumpRegistry(registry) == treeBefore);
}

TEST_F(FormMainStartup, ChannelGroupLauncherLeavesTheTreeAloneWithATemporaryConfiguration) {
  auto form = Start();
  form->menuBusConfigClick();  // cancelled: the tree holds the settings as they are
  state.configInForce.TempConfigActive = 1;
  const auto treeBefore = testing_support::DumpRegistry(registry);
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& group = dynamic_cast<TFormGroup&>(d);
    group.Edit_Binary->setText("17");
    group.ButtonOKClick();
    return group.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
  });
  form->menuBusConfigClick();
  EXPECT_EQ(state.config.SW_Num, 17);
  EXPECT_TRUE(testing_support::DumpRegistry(registry) == treeBefore);
}

// A sub-dialog writes its table on its own OK, with the page count its pages
// were kept below; the group's Cancel afterwards does not undo that, and the
// launcher saves both together.
TEST_F(FormMainStartup, ChannelGroupLauncherSavesASubDialogsTablesAfterTheGroupsCancel) {
  auto form = Start();
  state.config.SW_Num = 3;  // the tree holds the switch inputs below the count
  const std::string group = "\\SOFTWARE\\QuelvarTorque\\ADCard\\Group";
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& dialog = dynamic_cast<TFormGroup&>(d);
    dialog.Edit_TotalPages->setText("2");
    dialog.ButtonBinaryClick();
    dialog.ButtonCancelClick();
    return platform::kModalCancel;
  });
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& bin = dynamic_cast<TFormBin&>(d);
    bin.Grid_Binary->Cells().EditCell(1, 2, "断路器");
    bin.Grid_Binary->Cells().EditCell(6, 2, "1");
    bin.ButtonOKClick();
    return platform::kModalOk;
  });
  form->menuBusConfigClick();
  ASSERT_EQ(ui.PromptsOf(platform::ScriptedUiHost::Kind::Modal).size(), 2u);
  EXPECT_EQ(state.config.SwitchChannelTable[1].SWName, "断路器");
  EXPECT_EQ(registry.ReadString(group, "SWName1"), "断路器");
  EXPECT_EQ(registry.ReadInt32(group, "SWPageNo1"), 1);
  EXPECT_EQ(registry.ReadInt32(group, "TotalPages"), 2);
}

TEST_F(FormMainStartup, ChannelGroupLauncherWarnsWhenAnalogChannelsExceedTheWords) {
  auto form = Start();
  state.config.NumChn = 2;  // fewer words than analog channels, and the dialog cancelled
  form->menuBusConfigClick();
  ASSERT_EQ(ui.PromptsOf(platform::ScriptedUiHost::Kind::Message).size(), 1u);
  EXPECT_EQ(ui.prompts.back().text, "模拟通道数大于AD板总通道数!");
  EXPECT_EQ(ui.prompts.back().caption, "模拟通道设置错误");
}

TEST_F(FormMainStartup, UsableDriverShowsItsMenusAndLimits) {
  const fs::path dir = fs::path(testing::TempDir()) / ("quelvar-driver-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::copy_file(fs::path(QUELVAR_DRIVER_DIR) / "ADCard.DLL", dir / "ADCard.DLL", fs::copy_options::overwrite_existing);
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  {
    auto form = Start();
    EXPECT_EQ(state.driver.DriverUsable, 1);
    EXPECT_EQ(state.config.CardNameText, "SimCard");
    EXPECT_TRUE(form->menuCardSetting->isVisible());
    EXPECT_EQ(form->menuCardSetting->text().toStdString(), "SimCard 设置");
    EXPECT_TRUE(form->menuCardSetting->isEnabled());
    form->menuCardSetting->trigger();  // the driver's own panel: nothing to show on the simulated card
    EXPECT_TRUE(form->menuADPropString->isVisible());
    EXPECT_TRUE(form->menuSepProp->isVisible());
  }
  EXPECT_TRUE(registry.KeyExists("\\SOFTWARE\\QuelvarTorque\\SimCard\\Group"));
  ASSERT_EQ(chdir(old), 0);
  fs::remove_all(dir);
}

TEST(FormAbout, HidesOnTheFourthTickAfterActivationOrAtOnceOnOk) {
  AppState state;
  platform::MemoryRegistry registry;
  TFormAbout about(state, registry);
  EXPECT_EQ(about.Label1->text().toStdString(), "网络录波器/示波器 2.5版本");
  EXPECT_EQ(state.startup.AboutBoxReady, 1);
  ASSERT_TRUE(about.isVisible());
  for (int tick = 1; tick <= 3; ++tick) {
    about.Timer1Timer();
    EXPECT_TRUE(about.isVisible()) << tick;
  }
  about.Timer1Timer();
  EXPECT_FALSE(about.isVisible());
  EXPECT_FALSE(about.Timer1->isActive());
  about.ShowFromMenu();  // the eight seconds start again
  about.Timer1Timer();
  EXPECT_TRUE(about.isVisible());
  about.Button1Click();
  EXPECT_FALSE(about.isVisible());
}

// The box's picture is its own until a logo is given, and either one fills
// the picture's place, stretched.
TEST(FormAbout, PictureIsTheDefaultUntilALogoReplacesItAndFillsItsPlace) {
  AppState state;
  platform::MemoryRegistry registry;
  TFormAbout about(state, registry);
  EXPECT_EQ(about.Image1->pixmap().size(), QSize(360, 150));
  const QImage drawn = about.Image1->grab().toImage();
  ASSERT_FALSE(drawn.isNull());
  EXPECT_LT(qGray(drawn.pixel(drawn.width() / 2, drawn.height() - 2)), 16);  // the dark sky's foot
  QPixmap logo(4, 2);
  logo.fill(Qt::red);
  about.Image1->setPixmap(logo);
  EXPECT_EQ(about.Image1->pixmap().size(), QSize(4, 2));
  const QImage stretched = about.Image1->grab().toImage();
  for (const QPoint corner : {QPoint(0, 0), QPoint(stretched.width() - 1, stretched.height() - 1)}) {
    EXPECT_EQ(stretched.pixelColor(corner), QColor(Qt::red)) << corner.x() << "," << corner.y();
  }
}

}  // namespace
