#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "ThreadGateForTest.h"
#include "acquisition/ChannelLayout.h"
#include "acquisition/ContinuousSave.h"
#include "acquisition/ForeignRecordForTest.h"
#include "acquisition/FormExpText.h"
#include "acquisition/FormFileInfo.h"
#include "acquisition/FormSetPath.h"
#include "acquisition/RecorderController.h"
#include "acquisition/SavePathChoice.h"
#include "acquisition/SaveWriter.h"
#include "acquisition/VirtualAdFile.h"
#include "auxwin/FormSecondDisp.h"
#include "auxwin/FormTool.h"
#include "common/write_failure_expect.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/BoundedPathCheck.h"
#include "platform/DayTime.h"
#include "platform/MemoryRegistry.h"
#include "platform/NotRegularFilesForTest.h"
#include "platform/RecordingPrintTarget.h"
#include "platform/ScriptedUiHost.h"
#include "platform/qt/QtPrintTarget.h"
#include "platform/qt/SystemPrintersForTest.h"
#include "records/ConfigCommands.h"
#include "records/ConfigFile.h"
#include "records/RecordFile.h"
#include "records/RecordFileCheck.h"
#include "records/record_file_support.h"
#include "view/PostedText.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

// A replay's reader is waited for this long at most: far beyond any read of
// a block, so reaching it is a failure, never a slow machine.
constexpr std::chrono::milliseconds kReplayReaderBound{20000};

class FormMainAcquisition : public test::MainWindowFixture {
 protected:
  void TearDown() override {
    MainWindowFixture::TearDown();
    for (const char* v : {"SIMCARD_BLOCK_MS", "SIMCARD_MAX_BLOCKS", "SIMCARD_FAIL_INITIAL"}) unsetenv(v);
  }
  std::unique_ptr<TFormMain> Start() { return NewMainWindow(); }

  // A virtual-card run of 100 blocks at 1 kHz saving continuously into the
  // test's directory.
  void SetContinuousVirtualRun() {
    state.config.SimulateAD = 1;
    state.config.SavePath = dir.string();
    state.config.EndBlock = 100;
    state.config.ChannelRate = 1000.0f;
    state.config.FrqSamp = 1000;
    state.saving.idContinuousSave = 1;
  }

  // A fault recorded by hand on the virtual card and, once stopped, on show.
  void ShowARecordedFault(TFormMain& form) {
    state.config.SimulateAD = 1;
    state.config.SavePath = dir.string();
    form.menuStartQuelvarClick();
    form.TimerOscilTimer();
    form.menuTriggerFaultClick();
    for (int i = 0; i < 12; ++i) form.TimerOscilTimer();
    form.menuStartQuelvarClick();
    form.JoinRecordWriters();
    ASSERT_EQ(form.StatusPanelText(2), "历史");
  }

  // The configuration in force, loaded back from a file as the user does.
  void LoadOwnConfigurationFile(TFormMain& form) {
    ConfigRecord own;
    BuildConfigRecord(state.config, BuildExtrasOf(state), own);
    std::string error;
    const std::string file = (dir / "own.QCG").string();
    ASSERT_TRUE(WriteConfigFile(file, own, error)) << error;
    ui.fileAnswers.push_back(file);
    form.menuLoadConfigClick();
  }
};

TEST_F(FormMainAcquisition, WithoutADriverOrVirtualCardTheStartIsRefused) {
  auto form = Start();
  state.config.SimulateAD = 0;  // the virtual card stored unticked
  form->menuStartQuelvarClick();
  EXPECT_EQ(state.RunState, kRunIdle);
  EXPECT_EQ(form->PostedStatusText(), "未安装AD板驱动程序!");
  EXPECT_FALSE(form->TimerOscil->isActive());
}

TEST_F(FormMainAcquisition, VirtualCardRecordsPacedBlocksUntilStopped) {
  auto form = Start();
  state.config.SimulateAD = 1;
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  EXPECT_TRUE(form->TimerOscil->isActive());
  EXPECT_EQ(form->TimerOscil->interval(), 30);  // 300 rows at 10000 Hz
  EXPECT_EQ(form->menuStartQuelvar->text().toStdString(), "停止记录示波器");
  EXPECT_EQ(form->PostedStatusText(), "记录示波器开始工作!");
  for (int i = 0; i < 3; ++i) form->TimerOscilTimer();
  EXPECT_EQ(state.acq.LastSeqNo, 2);
  EXPECT_EQ(state.acq.RingWriteBlock, 3);
  EXPECT_TRUE(form->RepaintRequested());
  form->menuStartQuelvarClick();
  EXPECT_EQ(state.RunState, kRunIdle);
  EXPECT_FALSE(form->TimerOscil->isActive());
  EXPECT_EQ(form->menuStartQuelvar->text().toStdString(), "启动记录示波器");
  EXPECT_NE(form->RunLogText().find("停止记录示波器于:"), std::string::npos);
}

TEST_F(FormMainAcquisition, SimulatedDriverDeliversEveryBlockInOrder) {
  fs::copy_file(fs::path(QUELVAR_DRIVER_DIR) / "ADCard.DLL", dir / "ADCard.DLL");
  setenv("SIMCARD_BLOCK_MS", "0", 1);
  setenv("SIMCARD_MAX_BLOCKS", "5", 1);
  auto form = Start();
  ASSERT_EQ(state.driver.DriverUsable, 1);
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording) << form->PostedStatusText();
  ASSERT_TRUE(QTest::qWaitFor([&] { return state.acq.BlocksReceived >= 5; }, 60000));
  EXPECT_EQ(state.acq.LastSeqNo, 4);
  EXPECT_EQ(state.acq.RunDataGap, 0);
  form->menuStartQuelvarClick();
  EXPECT_EQ(state.RunState, kRunIdle);
  QCoreApplication::processEvents();  // posts still queued find the run stopped
  EXPECT_EQ(state.acq.BlocksReceived, 5u);
}

TEST_F(FormMainAcquisition, DriverFailureNamesItsReason) {
  fs::copy_file(fs::path(QUELVAR_DRIVER_DIR) / "ADCard.DLL", dir / "ADCard.DLL");
  setenv("SIMCARD_FAIL_INITIAL", "1", 1);
  auto form = Start();
  form->menuStartQuelvarClick();
  EXPECT_EQ(state.RunState, kRunIdle);
  EXPECT_EQ(form->PostedStatusText().rfind("AD板初始化错误,原因：", 0), 0u) << form->PostedStatusText();
  // The oscilloscope's text has an ASCII colon.
  form->menuStartOscilClick();
  EXPECT_EQ(state.RunState, kRunIdle);
  EXPECT_EQ(form->PostedStatusText().rfind("AD板初始化错误,原因:", 0), 0u) << form->PostedStatusText();
  EXPECT_FALSE(form->TimerOscil->isActive());
}

TEST_F(FormMainAcquisition, VirtualCardPacingHasAFloorExceptForSnapshots) {
  struct Case {
    int32_t interval, numSamp, maxBlock, dispFrq;
    int expected;
  } cases[] = {
      {0, 300, 200, 1000, 30},   // a block's real duration
      {0, 10, 200, 1000, 5},     // never faster than 5 ms
      {12, 300, 200, 1000, 12},  // a set delay wins
      {0, 10, 1, 2, 2},          // snapshot display: its own interval, no floor
  };
  for (const Case& c : cases) {
    AppState fresh;
    platform::MemoryRegistry reg;
    TFormMain form(fresh, MainWindowServices{reg, ui, screenSaver});
    fresh.config.SimulateAD = 1;
    fresh.config.SimulateInterval = c.interval;
    fresh.config.NumSamp = c.numSamp;
    fresh.config.MaxBlock = c.maxBlock;
    fresh.config.QuelvarDispFrq = c.dispFrq;
    form.menuStartQuelvarClick();
    ASSERT_EQ(fresh.RunState, kRunRecording);
    EXPECT_EQ(form.TimerOscil->interval(), c.expected) << c.numSamp << " rows";
    form.menuStartQuelvarClick();
  }
}

TEST_F(FormMainAcquisition, UnworkableConfigurationIsRefusedWithAReason) {
  auto form = Start();
  state.config.SimulateAD = 1;
  state.config.NumSamp = 0;
  form->menuStartQuelvarClick();
  EXPECT_EQ(state.RunState, kRunIdle);
  EXPECT_EQ(form->PostedStatusText(), "系统参数设置错误!");
  EXPECT_NE(form->RunLogText().find("错误：每块采样数NumSamp设置不能工作"), std::string::npos);
}

TEST_F(FormMainAcquisition, WatchdogPollsTheDriverWhenNotificationsStayAway) {
  fs::copy_file(fs::path(QUELVAR_DRIVER_DIR) / "ADCard.DLL", dir / "ADCard.DLL");
  setenv("SIMCARD_BLOCK_MS", "0", 1);
  setenv("SIMCARD_MAX_BLOCKS", "3", 1);
  auto form = Start();
  form->Timer1Timer();  // the deferred start-up
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording) << form->PostedStatusText();
  // The notifications wait in the event queue, unprocessed; the blocks wait in the driver.
  const AdQueryBufFn queued = state.driver.Entries.QueryBuf;
  for (int i = 0; i < 1000 && queued() < 3; ++i) QTest::qSleep(10);
  ASSERT_EQ(queued(), 3);
  for (int call = 1; call <= 4; ++call) {
    form->Timer1Timer();
    EXPECT_EQ(state.acq.NotifyWatchdog, call);
    EXPECT_EQ(state.acq.BlocksReceived, 0u);
  }
  form->Timer1Timer();  // the fifth call polls
  EXPECT_GT(state.acq.BlocksReceived, 0u);
  EXPECT_EQ(state.acq.NotifyWatchdog, 0);
  form->menuStartQuelvarClick();
}

TEST_F(FormMainAcquisition, ReplayLendsTheFilesConfigurationAndStopsAfterItsLastBlock) {
  // A record file of another card, three blocks of a two-channel layout.
  const std::string file = test::WriteForeignRecord(dir, 3);
  auto form = Start();
  state.config.SimulateAD = 1;
  state.config.SimulateType = 1;
  state.config.SimulateFile = file;
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording) << form->PostedStatusText();
  EXPECT_EQ(state.configInForce.TempConfigActive, 1);
  EXPECT_EQ(form->menuSysParam->title().toStdString(), "临时参数(&P)");
  EXPECT_EQ(state.config.NumSamp, 50);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(WaitForVirtualAdBlock(state.acq.Replay, kReplayReaderBound));
    form->TimerOscilTimer();
  }
  EXPECT_EQ(state.RunState, kRunIdle);  // the file's last block ended the run
  EXPECT_EQ(state.acq.RingBuffer[0], 2100);
  EXPECT_EQ(state.acq.LastSeqNo, 2);

  // The oscilloscope replays it too, and stops after the tick that took the last block.
  form->menuStartOscilClick();
  ASSERT_EQ(state.RunState, kRunOscilloscope) << form->PostedStatusText();
  EXPECT_NE(form->RunLogText().find("注：试图按非本机配置进行启动..."), std::string::npos);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(WaitForVirtualAdBlock(state.acq.Replay, kReplayReaderBound));
    form->TimerOscilTimer();
  }
  EXPECT_EQ(state.RunState, kRunOscilloscope);
  ASSERT_TRUE(WaitForVirtualAdBlock(state.acq.Replay, kReplayReaderBound));
  form->TimerOscilTimer();
  EXPECT_EQ(state.RunState, kRunIdle);
  EXPECT_EQ(state.acq.LastSeqNo, 2);
}

TEST_F(FormMainAcquisition, MendedAReplayRunThatStopsByItselfLogsWhy) {
  const struct {
    const char* what;
    bool oscilloscope;
    bool cut;  // the file loses its last two blocks once the run has started
    const char* reason;
  } cases[] = {
      {"recorder, file played out", false, false, "停止原因:虚拟AD板的波形文件已放完(共3块)"},
      {"recorder, file cut short", false, true, "停止原因:虚拟AD板的波形文件读到第2块时出错(共3块)"},
      {"oscilloscope, file played out", true, false, "停止原因:虚拟AD板的波形文件已放完(共3块)"},
      // Mended: the oscilloscope ran on without a block or a word.
      {"oscilloscope, file cut short", true, true, "停止原因:虚拟AD板的波形文件读到第2块时出错(共3块)"},
  };
  const std::string file = test::WriteForeignRecord(dir, 3);
  const std::string whole = test::ReadBytes(file);
  auto form = Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::WriteBytes(file, whole);
    state.config.SimulateAD = 1;
    state.config.SimulateType = 1;
    state.config.SimulateFile = file;
    // The file is read ahead: the reader is held before its second block
    // until the file is cut.
    ThreadGate gate;
    if (c.cut) {
      state.acq.Replay.ReadHookForTesting = [hook = gate.Hook()](uint64_t block) {
        if (block == 1) hook();
      };
    }
    c.oscilloscope ? form->menuStartOscilClick() : form->menuStartQuelvarClick();
    state.acq.Replay.ReadHookForTesting = nullptr;
    ASSERT_NE(state.RunState, kRunIdle) << form->PostedStatusText();
    if (c.cut) {
      gate.WaitUntilHeld();
      const auto blockBytes = static_cast<uintmax_t>(state.config.NumChn) * state.config.NumSamp * 2;
      fs::resize_file(file, kRecordFileDataOffset + blockBytes);
      gate.Open();
    }
    for (int i = 0; i < 3 && state.RunState != kRunIdle; ++i) {
      ASSERT_TRUE(WaitForVirtualAdBlock(state.acq.Replay, kReplayReaderBound));
      form->TimerOscilTimer();
    }
    ASSERT_EQ(state.RunState, kRunIdle);
    const std::string log = form->RunLogText();
    const std::string stop = c.oscilloscope ? "停止双踪示波器于:" : "停止记录示波器于:";
    const size_t at = log.rfind(stop);
    ASSERT_NE(at, std::string::npos) << log;
    const size_t next = log.find('\n', at);
    ASSERT_NE(next, std::string::npos) << log;
    EXPECT_EQ(log.substr(next + 1), c.reason);
  }
  // A stop the user makes gives no reason.
  state.config.SimulateType = 0;
  form->menuStartQuelvarClick();
  form->menuStartQuelvarClick();
  const std::string log = form->RunLogText();
  EXPECT_EQ(log.find("停止原因", log.rfind("停止记录示波器于:")), std::string::npos) << log;
}

TEST_F(FormMainAcquisition, MendedARunThatStopsByItselfSaysWhyInTheStatusBarAndTheRunLog) {
  const struct {
    const char* what;
    bool replay;
    int32_t endBlock;
    const char* reason;  // empty: stopped by the user after three blocks
  } cases[] = {
      // As continuous saving leaves it: the limit stays once that is unticked.
      {"block limit", false, 3, "停止原因:已达处理块数上限3块"},
      {"replay played out, the limit ignored", true, 2, "停止原因:虚拟AD板的波形文件已放完(共3块)"},
      {"user's stop", false, 0, ""},
  };
  const std::string file = test::WriteForeignRecord(dir, 3);
  auto form = Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state.config.SimulateAD = 1;
    state.config.SimulateType = c.replay ? 1 : 0;
    state.config.SimulateFile = file;
    state.config.EndBlock = c.endBlock;
    form->menuStartQuelvarClick();
    ASSERT_EQ(state.RunState, kRunRecording) << form->PostedStatusText();
    for (int i = 0; i < 3 && state.RunState != kRunIdle; ++i) {
      ASSERT_TRUE(WaitForVirtualAdBlock(state.acq.Replay, kReplayReaderBound));
      form->TimerOscilTimer();
    }
    if (*c.reason == 0) {
      ASSERT_EQ(state.RunState, kRunRecording);
      form->menuStartQuelvarClick();
    }
    ASSERT_EQ(state.RunState, kRunIdle);
    const std::string reason = c.reason;
    EXPECT_EQ(form->PostedStatusText(), reason.empty() ? "记录示波器被停止!" : "记录示波器被停止!  " + reason);
    const std::string log = form->RunLogText();
    const size_t at = log.rfind("停止记录示波器于:");
    ASSERT_NE(at, std::string::npos) << log;
    const size_t next = log.find('\n', at);
    EXPECT_EQ(next == std::string::npos ? std::string() : log.substr(next + 1), reason) << log;
  }
}

TEST_F(FormMainAcquisition, WithAutomaticPrintingEveryCompletedRecordIsPrinted) {
  auto form = Start();
  platform::RecordingPrintTarget printer(4800, 6800, 600);
  form->SetPrintTarget(&printer);
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  state.config.AutoPrint = 1;
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  for (int i = 0; i < 3; ++i) form->TimerOscilTimer();
  form->menuTriggerFaultClick();
  for (int i = 0; i < 12; ++i) form->TimerOscilTimer();
  form->JoinRecordWriters();
  ASSERT_EQ(state.history.Valid, 1);
  EXPECT_EQ(printer.DocumentsBegun(), 1);
  EXPECT_EQ(printer.DocumentsEnded(), 1);
  EXPECT_FALSE(printer.Pages().empty());
  EXPECT_NE(form->RunLogText().find(" 自动打印波形于:"), std::string::npos);
  // Recording goes on.
  EXPECT_EQ(state.RunState, kRunRecording);
  form->menuStartQuelvarClick();
}

// Mended: without a printer every completed record's printout was written as
// a PDF file into the save directory on the window's thread, 0.13 to 0.16 s a
// record on a disk taking 200 kB/s, so the card lost blocks between records.
// The pages are made on the window's thread, the file is written on a thread
// of its own; the record goes on at once and the file is said when it is there.
TEST_F(FormMainAcquisition, MendedAnAutomaticPrintoutIsWrittenOffTheWindowsThreadAndSaidWhenThere) {
  const test::SystemPrintersForTest noPrinter({});
  auto form = Start();
  QPrinter qprinter(QPrinter::HighResolution);
  platform::QtPrintTarget target(qprinter, [&form] { return form->NewPrintFileName(); });
  form->SetPrintTarget(&target);
  ThreadGate disk;
  form->Recorder().WindowFileTasks().SetBeforeTask(disk.Hook());
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  state.config.AutoPrint = 1;
  auto pdfs = [this] {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().extension() == ".pdf") found.push_back(e.path());
    }
    return found;
  };
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  for (int i = 0; i < 3; ++i) form->TimerOscilTimer();
  form->menuTriggerFaultClick();
  for (int i = 0; i < 12; ++i) form->TimerOscilTimer();
  ASSERT_EQ(state.history.Valid, 1);
  ASSERT_NE(form->RunLogText().find(" 自动打印波形于:"), std::string::npos);
  // The printout's file is held back with the disk: the window went on.
  disk.WaitUntilHeld();
  QCoreApplication::sendPostedEvents(form.get());
  EXPECT_TRUE(pdfs().empty());
  EXPECT_EQ(form->RunLogText().find("打印输出已存入文件"), std::string::npos);
  EXPECT_EQ(state.RunState, kRunRecording);
  form->TimerOscilTimer();
  disk.Open();
  form->JoinRecordWriters();
  const std::vector<fs::path> written = pdfs();
  ASSERT_EQ(written.size(), 1u) << form->RunLogText();
  std::ifstream in(written[0], std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
  EXPECT_NE(bytes.find("%%EOF", bytes.size() - 64), std::string::npos);
  const std::string name = written[0].filename().string();
  EXPECT_EQ(name.rfind("P", 0), 0u);
  EXPECT_NE(form->RunLogText().find("打印输出已存入文件:" + name), std::string::npos) << form->RunLogText();
  EXPECT_EQ(form->PostedStatusText(), "提示：打印输出已存入文件 " + name);
  form->menuStartQuelvarClick();
  form->JoinRecordWriters();
}

// The automatic printout into the output file chosen in the printer setup:
// replaced whole once written, or, where no regular file is in its place,
// left as it is and said (box, status line, run log) when the writer is done.
TEST_F(FormMainAcquisition, AnAutomaticPrintoutIntoTheChosenFileReplacesItOrSaysWhyNotWhenWritten) {
  const test::NotRegularFiles nodes(dir / "nodes");
  auto form = Start();
  QPrinter qprinter(QPrinter::HighResolution);
  platform::QtPrintTarget target(qprinter, [] { return std::string(); });
  form->SetPrintTarget(&target);
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  state.config.AutoPrint = 1;
  auto recordPrintedInto = [&](const fs::path& chosen) {
    qprinter.setOutputFormat(QPrinter::PdfFormat);
    qprinter.setOutputFileName(QString::fromStdString(chosen.string()));
    ui.prompts.clear();
    form->menuStartQuelvarClick();
    EXPECT_EQ(state.RunState, kRunRecording);
    for (int i = 0; i < 3; ++i) form->TimerOscilTimer();
    form->menuTriggerFaultClick();
    for (int i = 0; i < 12; ++i) form->TimerOscilTimer();
    form->menuStartQuelvarClick();
    form->JoinRecordWriters();
  };
  const fs::path chosen = dir / "chosen.pdf";
  std::ofstream(chosen) << "last run's printout";
  recordPrintedInto(chosen);
  std::ifstream in(chosen, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
  // In the save directory: named by its name.
  EXPECT_NE(form->RunLogText().find("打印输出已存入文件:chosen.pdf"), std::string::npos) << form->RunLogText();
  for (const auto& node : nodes.Cases()) {
    SCOPED_TRACE(node.kind);
    recordPrintedInto(node.path);
    const auto boxes = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "打印输出文件写入失败!\r\n文件：" + node.path.string() + "\r\n原因：不是普通文件");
    EXPECT_NE(form->RunLogText().find("错误：打印输出文件写入失败:" + node.path.string() + "(不是普通文件)"),
              std::string::npos);
    nodes.ExpectUntouched(node);
  }
}

TEST_F(FormMainAcquisition, ManualRecordOnTheVirtualCardLandsAsAValidFile) {
  auto form = Start();
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  for (int i = 0; i < 3; ++i) form->TimerOscilTimer();
  form->menuTriggerFaultClick();
  for (int i = 0; i < 12; ++i) form->TimerOscilTimer();  // the trigger block and FaultBlockNum - 1 more
  form->JoinRecordWriters();
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".DAT") files.push_back(e.path());
  }
  ASSERT_EQ(files.size(), 1u) << form->RunLogText();
  EXPECT_TRUE(IsValidRecordFile(files[0].string()));
  EXPECT_NE(form->RunLogText().find("  手动触发记录!"), std::string::npos);
  EXPECT_NE(form->RunLogText().find("  保存记录/历史数据块数=11"), std::string::npos) << form->RunLogText();
  EXPECT_EQ(state.history.Valid, 1);
  EXPECT_EQ(form->StatusPanelText(2), "历史");
  // The record is on display as history; a manual record keeps the width.
  EXPECT_TRUE(form->menuSelectFault->isChecked());
  EXPECT_FALSE(form->menuMonitor->isChecked());
  EXPECT_EQ(state.display.DispValid, 1);
  EXPECT_EQ(state.display.DispData, state.history.Samples.data());
  EXPECT_EQ(state.display.DataSourceMode, 0);
  EXPECT_EQ(state.wave.XZoom, 4);
  // The view starts just before the trigger.
  const int32_t triggerPoint = state.history.TriggerBlock * state.config.NumSamp + state.history.TriggerOffset;
  EXPECT_EQ(state.wave.XPosition, std::clamp(triggerPoint - 2, 0, state.display.DispPoints - state.wave.DisplayWidth));
  EXPECT_GT(state.wave.XPosition, 0);
  EXPECT_EQ(form->windowTitle().toStdString().find("--历史数据:") != std::string::npos, true);
  for (int i = 0; i < 5; ++i) form->TimerOscilTimer();  // the ring moves on
  form->menuStartQuelvarClick();

  // Mended: saving the view of a history record saves the record's blocks,
  // not the ring blocks of the same numbers.
  const LiveConfig& c = state.config;
  const size_t blockWords = static_cast<size_t>(c.NumSamp) * c.NumChn;
  state.wave.XPosition = 0;
  state.wave.DisplayWidth = 2 * c.NumSamp;
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    dynamic_cast<TFormFileInfo&>(d).EditFileName->setText(QStringLiteral("history.dat"));
    return platform::kModalOk;
  });
  form->menuSaveCurrentClick();
  form->JoinRecordWriters();  // the file is written on a writer thread
  std::ifstream in(dir / "history.dat", std::ios::binary);
  ASSERT_TRUE(in.good()) << form->RunLogText();
  in.seekg(static_cast<std::streamoff>(sizeof(RecordFileHeader) + sizeof(ConfigRecord)));
  std::vector<uint16_t> samples(2 * blockWords);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), state.history.Samples.begin()));
}

TEST_F(FormMainAcquisition, ContinuousSavingKeepsTheWholeRunInOneFileWithItsBackup) {
  auto form = Start();
  SetContinuousVirtualRun();
  state.saving.idSafeSave = 1;
  state.saving.SafeSaveTime = 1;  // 200 blocks of 0.3 s: only the close copies
  ui.messageAnswers.push_back(platform::MsgResult::Ok);
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  const auto asked = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(asked.size(), 1u);
  // 100 blocks of 300 rows of 4 words and the 40832 bytes in front: 280 KB.
  EXPECT_EQ(asked[0].text,
            "真要保存到 F001.DAT ?\r\n  且每1分钟自动备份到F001-BAK.DAT\r\n存盘文件大小:280KB, 记录时间约30s");
  EXPECT_EQ(asked[0].caption, "您要自动连续保存、并安全备份AD数据");
  EXPECT_NE(form->RunLogText().find("连续保存采集结果到：F001.DAT"), std::string::npos);
  for (int i = 0; i < 100 && state.RunState == kRunRecording; ++i) form->TimerOscilTimer();
  EXPECT_EQ(state.RunState, kRunIdle);  // EndBlock ended the run
  form->WaitForSavers();                // the files are finished on the saving thread
  EXPECT_EQ(form->PostedStatusText(), "连续存盘成功完成！");
  for (const char* name : {"F001.DAT", "F001-BAK.DAT"}) {
    const fs::path file = dir / name;
    EXPECT_TRUE(IsValidRecordFile(file.string())) << name;
    const uint64_t comment = std::string(name) == "F001.DAT" ? 26 : 32;
    EXPECT_EQ(fs::file_size(file), 104u + 40728u + 100u * 300u * 4u * 2u + 4u + comment) << name;
  }
}

TEST_F(FormMainAcquisition, AFailedContinuousWriteIsLoggedOnceBeforeTheStopThatNamesItsBlock) {
  auto form = Start();
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  state.config.EndBlock = 10;
  state.config.ChannelRate = 1000.0f;
  state.config.FrqSamp = 1000;
  state.saving.idContinuousSave = 1;
  ui.messageAnswers.push_back(platform::MsgResult::Ok);
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  // The virtual card's pacing timer would add blocks while the test waits
  // for the log: the test delivers them.
  form->TimerOscil->stop();
  SetWriteFaultForTesting(5);  // the fifth block's write fails
  for (int i = 0; i < 6; ++i) form->TimerOscilTimer();
  // Written off this thread, the failure is told here as soon as it happened.
  const std::string line = "连续记录到 4 块时失败！";
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->RunLogText().find(line) != std::string::npos; }, 60000));
  // Mended: the run log alone said it, while the status bar kept "记录示波器
  // 开始工作!". The status bar says it too, held against the next blocks'
  // readouts while the run goes on.
  const std::string status = "错误：" + line + "无法写入 (Input/output error): " + (dir / "F001.DAT").string();
  EXPECT_EQ(form->PostedStatusText(), status);
  form->Timer2Timer();
  EXPECT_EQ(form->StatusPanelText(5), status);
  form->TimerOscilTimer();
  form->Timer2Timer();
  EXPECT_EQ(form->StatusPanelText(5), status);
  for (int i = 0; i < 10 && state.RunState == kRunRecording; ++i) form->TimerOscilTimer();
  ASSERT_EQ(state.RunState, kRunIdle);
  form->WaitForSavers();
  SetWriteFaultForTesting(0);
  const std::string log = form->RunLogText();
  const size_t failed = log.find(line);
  ASSERT_NE(failed, std::string::npos) << log;
  EXPECT_EQ(log.find(line, failed + 1), std::string::npos) << "told more than once";
  // With the reason the writer holds: the file and the system's error.
  EXPECT_NE(log.find(line + "无法写入 (Input/output error): " + (dir / "F001.DAT").string()), std::string::npos) << log;
  EXPECT_LT(failed, log.find("停止记录示波器于:"));
  EXPECT_EQ(form->PostedStatusText(), "连续存盘失败于块4");
  const fs::path file = dir / "F001.DAT";
  EXPECT_TRUE(IsValidRecordFile(file.string()));
  EXPECT_EQ(fs::file_size(file), 104u + 40728u + 4u * 300u * 4u * 2u);
}

// Mended: the stop waited on the window's thread for the saving thread to
// write, sync and close the run's files, so on a slow disk or a hung share
// the window froze at the stop. Now the stop returns with the disk held and
// the window says the run is stopped, naming the file still being written
// at the head of the status bar; a start meanwhile goes ahead and opens its
// file after the last one's; the outcome is said once the disk takes it.
TEST_F(FormMainAcquisition, AStopOnAHeldDiskReturnsStoppedAndTheFilesOutcomeComesOnceWritten_MendedTheWindowWaited) {
  auto form = Start();
  SetContinuousVirtualRun();
  ThreadGate disk;
  form->Recorder().SetSaveWriterMade([&disk](SaveWriter& made) { made.SetBeforeCommand(disk.Hook()); });
  form->Recorder().SetContinuousOpenWait(std::chrono::milliseconds(0));
  const auto run = [&](int blocks) {
    ui.messageAnswers.push_back(platform::MsgResult::Ok);
    form->menuStartQuelvarClick();
    ASSERT_EQ(state.RunState, kRunRecording);
    form->TimerOscil->stop();  // the test delivers the blocks
    for (int i = 0; i < blocks; ++i) form->TimerOscilTimer();
    form->menuStartQuelvarClick();
  };
  run(3);
  disk.WaitUntilHeld();
  EXPECT_EQ(state.RunState, kRunIdle);
  EXPECT_FALSE(form->menuStartQuelvar->isChecked());
  EXPECT_EQ(form->menuStartQuelvar->text().toStdString(), "启动记录示波器");
  EXPECT_EQ(form->StatusPanelText(1), "预备");
  EXPECT_FALSE(form->TimerOscil->isActive());
  form->Timer2Timer();
  const std::string finishing = SaversFinishingText({"F001.DAT"});
  EXPECT_EQ(form->StatusPanelText(5).rfind(finishing, 0), 0u) << form->StatusPanelText(5);

  run(2);
  EXPECT_NE(form->RunLogText().find("上次运行的存盘文件尚未写完，本次连续保存文件在其写完后打开"), std::string::npos);
  EXPECT_EQ(state.RunState, kRunIdle);
  form->Timer2Timer();
  EXPECT_EQ(form->StatusPanelText(5).rfind(finishing, 0), 0u) << form->StatusPanelText(5);

  disk.Open();
  form->WaitForSavers();
  EXPECT_EQ(form->PostedStatusText(), "连续存盘成功完成！");
  form->Timer2Timer();
  EXPECT_EQ(form->StatusPanelText(5).find(finishing), std::string::npos) << form->StatusPanelText(5);
  const fs::path file = dir / "F001.DAT";
  EXPECT_TRUE(IsValidRecordFile(file.string()));
  EXPECT_EQ(fs::file_size(file), 104u + 40728u + 2u * 300u * 4u * 2u + 4u + 26u);  // the second run's two blocks
}

TEST_F(FormMainAcquisition, ContinuousSavingAnsweredCancelOrUnopenableRefusesTheStart) {
  auto form = Start();
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  state.saving.idContinuousSave = 1;
  ui.messageAnswers.push_back(platform::MsgResult::Cancel);
  form->menuStartQuelvarClick();
  EXPECT_EQ(state.RunState, kRunIdle);
  EXPECT_EQ(ui.PromptsOf(platform::ScriptedUiHost::Kind::Message).back().caption, "您要自动连续保存AD数据");
  EXPECT_FALSE(fs::exists(dir / "F001.DAT"));
  // Mended: "初始化AD板..." stood in the status bar as if the card were starting.
  form->Timer2Timer();
  EXPECT_EQ(form->StatusPanelText(5), "提示：连续保存已取消，记录示波器未启动");

  fs::create_directory(dir / "F001.DAT");  // a directory where the file should go
  ui.messageAnswers.push_back(platform::MsgResult::Ok);
  form->menuStartQuelvarClick();
  EXPECT_EQ(state.RunState, kRunIdle);
  const auto last = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message).back();
  EXPECT_TRUE(test::NamesWriteFailure(last.text, "打开连续保存文件失败！", (dir / "F001.DAT").string(), 0));
  EXPECT_EQ(last.caption, "出错提示");
  EXPECT_FALSE(form->TimerOscil->isActive());
  form->Timer2Timer();
  const std::string shown = form->StatusPanelText(5);
  EXPECT_EQ(shown.rfind("错误：打开连续保存文件失败，记录示波器未启动!(", 0), 0u) << shown;
  EXPECT_NE(shown.find("F001.DAT"), std::string::npos) << shown;  // the reason names the file
}

// Mended: the window opened the continuous file at a start, which a hung
// share held for good. It opens on the saving thread: held there, the start
// returns and the run goes on; refused later, the run stops itself and says
// why in the status bar and the run log, as a refusal behind the last run's
// files does.
TEST_F(FormMainAcquisition, AContinuousFileRefusedAfterTheStartWentOnStopsTheRunSayingWhy_MendedTheWindowOpenedIt) {
  auto form = Start();
  SetContinuousVirtualRun();
  ThreadGate disk;
  form->Recorder().SetSaveWriterMade([&disk](SaveWriter& made) { made.SetBeforeCommand(disk.Hook()); });
  form->Recorder().SetContinuousOpenWait(std::chrono::milliseconds(0));
  fs::create_directory(dir / "F001.DAT");  // a directory where the file should go
  ui.messageAnswers.push_back(platform::MsgResult::Ok);
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  disk.WaitUntilHeld();      // the thread holds the open
  form->TimerOscil->stop();  // the test delivers the blocks
  form->TimerOscilTimer();
  EXPECT_EQ(state.RunState, kRunRecording);

  disk.Open();
  form->WaitForSavers();  // the refusal comes: the run stops
  EXPECT_EQ(state.RunState, kRunIdle);
  EXPECT_FALSE(form->TimerOscil->isActive());
  form->WaitForSavers();  // and the stop's work on the saving thread is done
  form->Timer2Timer();
  const std::string shown = form->StatusPanelText(5);
  EXPECT_EQ(shown.rfind("记录示波器被停止!  错误：打开连续保存文件失败(", 0), 0u) << shown;
  EXPECT_NE(shown.find("F001.DAT"), std::string::npos) << shown;  // the reason names the file
  EXPECT_NE(form->RunLogText().find("错误：打开连续保存文件失败("), std::string::npos);
  EXPECT_TRUE(fs::is_directory(dir / "F001.DAT"));
}

// Mended: a chosen save directory gone since the program started was said
// in the run log only; the status bar said "记录示波器开始工作!" as ever.
// Said there too, after it, and held like a refusal.
TEST_F(FormMainAcquisition, MendedASaveDirectoryGoneAtARunsStartIsSaidInTheStatusBar) {
  auto form = Start();
  form->Timer2Timer();  // the deferred start-up, with the directory still there
  state.config.SimulateAD = 1;
  const fs::path save = dir / "save";
  fs::create_directories(save);
  state.config.SavePath = save.string() + "/";
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  form->Timer2Timer();
  EXPECT_EQ(form->StatusPanelText(5), "记录示波器开始工作!");
  form->menuStartQuelvarClick();
  fs::remove_all(save);
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  const std::string expected =
      "记录示波器开始工作!  警告：未找到设定的存盘路径" + save.string() + "/，数据改存于程序目录";
  for (int tick = 0; tick < PostedText::kMessageHoldTicks; ++tick) {
    form->TimerOscilTimer();
    form->Timer2Timer();
    ASSERT_EQ(form->StatusPanelText(5), expected) << "tick " << tick;
  }
  EXPECT_NE(form->RunLogText().find("警告：未找到设定的存盘路径" + save.string()), std::string::npos);
  form->menuStartQuelvarClick();
}

// Mended: a save directory whose file system filled after it was chosen was
// said nowhere at a run's start; the status bar says it and the run log keeps it.
TEST_F(FormMainAcquisition, MendedAFullFileSystemAtARunsStartIsSaidAndLogged) {
  auto form = Start();
  form->Timer2Timer();
  state.config.SimulateAD = 1;
  const fs::path save = dir / "full";
  fs::create_directories(save);
  state.config.SavePath = save.string() + "/";
  form->SetAvailableBytesSource([](const std::string&) -> std::optional<uint64_t> { return 0; });
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  const std::string warning = "警告：目录" + save.string() + "/所在的磁盘已满(可用0KB，一个波形文件最多需" +
                              std::to_string((LargestRecordBytes(state.config) + 1023) / 1024) + "KB)，记录将无法保存";
  form->Timer2Timer();
  EXPECT_EQ(form->StatusPanelText(5), "记录示波器开始工作!  " + warning);
  EXPECT_NE(form->RunLogText().find(warning), std::string::npos);
  form->menuStartQuelvarClick();
}

// Mended: with a compression ratio that does not divide the block (the
// samples per cycle, 200 at 10000 Hz, with 300-sample blocks) every record
// lost its compressed tail with a run-log line per record only.
TEST_F(FormMainAcquisition, MendedARatioThatLosesEveryRecordsTailIsSaidAtTheStart) {
  auto form = Start();
  form->Timer2Timer();
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  state.config.CompressRatio = 1;  // one cycle, at the start
  state.config.CompressFaultBlockNum = 4;
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  ASSERT_NE(state.config.NumSamp % state.config.CompressRatio, 0) << state.config.CompressRatio;
  form->Timer2Timer();
  EXPECT_EQ(form->StatusPanelText(5), "记录示波器开始工作!  警告：压缩比例" +
                                          std::to_string(state.config.CompressRatio) + "不能整除每块采样数" +
                                          std::to_string(state.config.NumSamp) + "，故障记录没有压缩部分");
  form->menuStartQuelvarClick();
}

// Mended: 扭矩调零 refused while records followed each other: the next
// record's "显示历史数据:" replaced the refusal within the tick, so it was
// never seen. It is held five seconds; the records' notice follows it.
TEST_F(FormMainAcquisition, MendedATorqueZeroRefusedWhileRecordsFollowEachOtherStaysReadable) {
  auto form = Start();
  form->Timer2Timer();
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  form->TimerOscilTimer();
  form->menuTriggerFaultClick();
  for (int i = 0; i < 12; ++i) form->TimerOscilTimer();
  form->JoinRecordWriters();
  ASSERT_EQ(form->StatusPanelText(2), "历史");  // a record on show: no live data to zero on
  const auto recordsSoFar = [&] {
    const std::string log = form->RunLogText();
    int n = 0;
    for (size_t at = log.find("保存记录/历史数据块数"); at != std::string::npos;
         at = log.find("保存记录/历史数据块数", at + 1)) {
      ++n;
    }
    return n;
  };
  const int before = recordsSoFar();
  form->ToolButtonTorqueZeroClick();
  const std::string refusal = "警告：无采集结果。扭矩置0无法完成!";
  for (int tick = 0; tick < PostedText::kMessageHoldTicks; ++tick) {
    form->menuTriggerFaultClick();  // records follow each other
    for (int i = 0; i < 4; ++i) form->TimerOscilTimer();
    form->JoinRecordWriters();
    form->Timer2Timer();
    ASSERT_EQ(form->StatusPanelText(5), refusal) << "tick " << tick;
  }
  EXPECT_GE(recordsSoFar() - before, 10);
  // Then the latest record's notice.
  form->Timer2Timer();
  EXPECT_EQ(form->StatusPanelText(5).rfind("显示历史数据:", 0), 0u) << form->StatusPanelText(5);
  form->menuStartQuelvarClick();
}

// Mended: the save-path check took a directory on a full file system without
// a word. Still taken, but said with the choice and in the run log.
TEST_F(FormMainAcquisition, MendedASavePathOnAFullFileSystemIsTakenWithAWarning) {
  auto form = Start();
  const fs::path chosen = dir / "full";
  fs::create_directories(chosen);
  std::string asked;
  form->SetAvailableBytesSource([&](const std::string& path) -> std::optional<uint64_t> {
    asked = path;
    return 0;
  });
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    dynamic_cast<TFormSetPath&>(d).LabelPath->setText(QString::fromStdString(chosen.string()));
    return platform::kModalOk;
  });
  form->menuSetSavePathClick();
  EXPECT_EQ(state.config.SavePath, chosen.string() + "/");
  EXPECT_EQ(asked, chosen.string() + "/");
  const std::string warning = "警告：目录" + chosen.string() + "/所在的磁盘已满(可用0KB，一个波形文件最多需" +
                              std::to_string((LargestRecordBytes(state.config) + 1023) / 1024) + "KB)，记录将无法保存";
  EXPECT_EQ(form->PostedStatusText(), "提示:存盘位置为: " + chosen.string() + "/  " + warning);
  EXPECT_NE(form->RunLogText().find(warning), std::string::npos);
}

TEST_F(FormMainAcquisition, OscilloscopeRunsAOneBlockRingWithoutTriggersOrSaving) {
  auto form = Start();
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  state.config.MaxBlock = 200;
  state.oscilTool.Interval = 77;
  // Armed triggers and schedules of the recorder stay out of the oscilloscope.
  state.config.IDStartBin = 1;
  state.config.SwitchChannelTable[0].SWStartID = 3;
  state.config.NumScheduleSave = 1;
  state.config.ScheduleTable[0].Type = 2;
  state.config.ScheduleTable[0].Second = 1;
  state.saving.idContinuousSave = 1;
  form->menuStartOscilClick();
  ASSERT_EQ(state.RunState, kRunOscilloscope) << form->PostedStatusText();
  EXPECT_EQ(form->TimerOscil->interval(), 77);
  EXPECT_EQ(form->PostedStatusText(), "双踪示波器开始工作!");
  EXPECT_EQ(form->menuStartOscil->text().toStdString(), "停止双踪示波器");
  EXPECT_TRUE(form->menuPause->isVisible());
  EXPECT_TRUE(form->menuViewOscilTool->isVisible());
  EXPECT_TRUE(form->menuMonitor->isChecked());
  EXPECT_EQ(state.acq.RingBlocks, 1);
  EXPECT_EQ(state.acq.AutoTriggerActive, 0);
  EXPECT_EQ(state.acq.ScheduledSaveActive, 0);
  EXPECT_TRUE(ui.PromptsOf(platform::ScriptedUiHost::Kind::Message).empty());  // no continuous-save question

  form->menuStartQuelvarClick();  // the recorder command does nothing meanwhile
  EXPECT_EQ(state.RunState, kRunOscilloscope);
  for (int i = 0; i < 4; ++i) form->TimerOscilTimer();
  EXPECT_EQ(state.acq.LastSeqNo, 3);
  EXPECT_EQ(state.acq.RingWriteBlock, 0);

  form->menuPauseClick();
  EXPECT_EQ(form->menuPause->text().toStdString(), "继续双踪示波器(&C)");
  form->TimerOscilTimer();
  EXPECT_EQ(state.acq.LastSeqNo, 3);  // frozen on the last block
  form->menuStartOscilClick();
  EXPECT_EQ(state.RunState, kRunIdle);
  EXPECT_EQ(state.acq.OscilPaused, 0);
  EXPECT_FALSE(form->menuPause->isVisible());
  EXPECT_FALSE(form->TimerOscil->isActive());
  EXPECT_EQ(form->PostedStatusText(), "双踪示波器被停止!");
  EXPECT_TRUE(fs::is_empty(dir));  // nothing was recorded to file
}

TEST_F(FormMainAcquisition, OscilloscopeTakesSnapshotsFromTheDriverWhateverTheRingSize) {
  fs::copy_file(fs::path(QUELVAR_DRIVER_DIR) / "ADCard.DLL", dir / "ADCard.DLL");
  setenv("SIMCARD_BLOCK_MS", "0", 1);
  auto form = Start();
  ASSERT_EQ(state.driver.DriverUsable, 1);
  state.config.MaxBlock = 200;
  form->menuStartOscilClick();
  ASSERT_EQ(state.RunState, kRunOscilloscope) << form->PostedStatusText();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        form->TimerOscilTimer();
        return state.acq.LastSeqNo != 0xFFFF;
      },
      60000));
  EXPECT_EQ(state.acq.RingWriteBlock, 0);
  form->menuStartOscilClick();
  EXPECT_EQ(state.RunState, kRunIdle);
}

TEST_F(FormMainAcquisition, OscilloscopeStartLoadsThePanelForAOneChannelCard) {
  auto form = Start();
  TFormTool panel(state, registry);
  form->SetOscilToolPanel(&panel);
  state.config.SimulateAD = 1;
  state.config.Analog_Num = 1;
  state.config.Total_Line = 1;
  state.config.LineTable[0].APhaseNum = 1;
  state.oscilTool.YZoom1 = 1000;
  form->menuStartOscilClick();
  ASSERT_EQ(state.RunState, kRunOscilloscope) << form->PostedStatusText();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_FALSE(panel.GroupBoxChn2->isEnabled());
  EXPECT_TRUE(panel.CheckBoxUseChn1->isChecked());
  EXPECT_FALSE(panel.CheckBoxUseChn2->isChecked());
  EXPECT_EQ(panel.ButtonFixChn->text().toStdString(), "踪1");
  EXPECT_EQ(panel.UpDownYZoom1->value(), 10);
  EXPECT_EQ(panel.LabelYZoom1->text().toStdString(), "0.002");
  EXPECT_EQ(panel.Edit_Interval->text().toStdString(), "150");
  // A period typed on the panel paces the running oscilloscope at once.
  panel.Edit_Interval->setText("60");
  panel.Edit_IntervalExit();
  EXPECT_EQ(form->TimerOscil->interval(), 60);
  EXPECT_TRUE(form->TimerOscil->isActive());
  form->menuStartOscilClick();
  form->menuStartQuelvarClick();  // the recorder's start hides the panel
  EXPECT_FALSE(panel.isVisible());
  EXPECT_FALSE(form->menuViewOscilTool->isVisible());
  form->menuStartQuelvarClick();
  form->SetOscilToolPanel(nullptr);
}

// The oscilloscope panel is made by the oscilloscope's first start, once, and
// shows the settings the program holds then: the start-up read them, and the
// panel does not read them again.
TEST_F(FormMainAcquisition, OscilloscopePanelIsMadeAtTheFirstStartWithTheSettingsHeld) {
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\OscilTool", "Interval", 90);
  auto form = Start();
  EXPECT_EQ(state.oscilTool.Interval, 90);
  int made = 0;
  std::unique_ptr<TFormTool> panel;
  form->SetWindowMaker(TFormMain::LateWindow::OscilTool, [&] {
    if (panel) return;
    ++made;
    panel = std::make_unique<TFormTool>(state, registry);
    form->SetOscilToolPanel(panel.get());
  });
  EXPECT_EQ(made, 0);
  state.config.SimulateAD = 1;
  state.oscilTool.Interval = 60;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    form->menuStartOscilClick();
    ASSERT_EQ(state.RunState, kRunOscilloscope) << form->PostedStatusText();
    EXPECT_EQ(made, 1);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->Edit_Interval->text().toStdString(), "60");
    EXPECT_EQ(form->TimerOscil->interval(), 60);
    panel->hide();
    form->menuViewOscilToolClick();
    EXPECT_TRUE(panel->isVisible());
    form->menuStartOscilClick();
  }
  EXPECT_EQ(made, 1);
  form->SetWindowMaker(TFormMain::LateWindow::OscilTool, nullptr);
  form->SetOscilToolPanel(nullptr);
  panel.reset();
}

TEST_F(FormMainAcquisition, ScheduleCommandShowsTheScheduleDialogModally) {
  auto form = Start();
  ui.AnswerModal(2);  // cancelled
  form->menuScheduleSaveClick();
  const auto shown = ui.PromptsOf(platform::ScriptedUiHost::Kind::Modal);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "FormScheduleSave");
  EXPECT_EQ(form->menuScheduleSave->text().toStdString(), "定时记录设定(&E)");
}

TEST_F(FormMainAcquisition, WholeBufferSaveWritesTheRingUnderTheNameTheUserGives) {
  auto form = Start();
  form->menuSaveClick();  // nothing acquired yet
  auto messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "警告!不能存盘");
  EXPECT_EQ(messages[0].caption, "实时波形缓冲区内无波形数据");

  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  state.config.MaxBlock = 12;
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  form->menuSaveClick();
  EXPECT_EQ(form->PostedStatusText(), "提示：采集过程中不能存盘！");
  for (int i = 0; i < 15; ++i) form->TimerOscilTimer();  // the ring wraps
  form->menuStartQuelvarClick();

  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& info = dynamic_cast<TFormFileInfo&>(d);
    EXPECT_EQ(info.EditFileName->text().left(1).toStdString(), "F");  // the proposed name
    info.EditFileName->setText(QStringLiteral("ring.dat"));
    info.MemoUserInfo->setPlainText(QStringLiteral("整个缓冲区"));
    return platform::kModalOk;
  });
  form->menuSaveClick();
  form->JoinRecordWriters();  // the file is written on a writer thread
  ASSERT_TRUE(fs::exists(dir / "ring.dat")) << form->RunLogText();
  EXPECT_TRUE(IsValidRecordFile((dir / "ring.dat").string()));
  RecordFileHeader header{};
  std::ifstream(dir / "ring.dat", std::ios::binary).read(reinterpret_cast<char*>(&header), sizeof header);
  EXPECT_EQ(header.BlockCount, 12);  // the whole ring
  EXPECT_EQ(header.TriggerKind, 0);
  // The texts name the file written.
  EXPECT_NE(form->RunLogText().find("当前缓冲区波形存盘于:"), std::string::npos);
  EXPECT_NE(form->RunLogText().find("  文件名:" + (dir / "ring.dat").string()), std::string::npos);
  EXPECT_EQ(form->PostedStatusText(), "保存的波形文件名为: ring.dat");

  // Mended: cancelled, nothing is written and the texts no longer claim a file.
  ui.AnswerModal(platform::kModalCancel);
  const auto before = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  const std::string logBefore = form->RunLogText();
  form->menuSaveClick();
  form->JoinRecordWriters();  // the file is written on a writer thread
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), before);
  EXPECT_EQ(form->PostedStatusText(), "提示：存盘已取消，波形未保存");
  EXPECT_EQ(form->RunLogText(), logBefore);

  // Mended: a failed write says so, in the status bar and in the run log.
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    dynamic_cast<TFormFileInfo&>(d).EditFileName->setText(QStringLiteral("ring.dat/inner.dat"));
    return platform::kModalOk;
  });
  form->menuSaveClick();
  form->JoinRecordWriters();  // the file is written on a writer thread
  // Mended: with the writer's reason, as a fault record's failure gives it.
  const std::string failed = form->PostedStatusText();
  EXPECT_EQ(failed.rfind("错误：波形文件" + (dir / "ring.dat" / "inner.dat").string() + "保存失败!(", 0), 0u) << failed;
  EXPECT_EQ(failed.back(), ')') << failed;
  EXPECT_GT(failed.size(), failed.find("保存失败!(") + std::string("保存失败!()").size()) << failed;
  EXPECT_NE(form->RunLogText().find("错误：记录文件写入失败："), std::string::npos);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), before);
}

// Mended: a manual save wrote its file on the window's thread. The window
// returns once the questions are answered while the file is still being
// written (here: the disk held), the recorder may start again meanwhile,
// and the outcome is said when the file is there, with the data copied at
// the save.
TEST_F(FormMainAcquisition, AManualSaveReturnsBeforeItsFileIsWrittenAndSaysItAfter_MendedTheWindowWroteIt) {
  auto form = Start();
  ThreadGate disk;
  form->Recorder().SetRecordWriterMade([&disk](RecordWriter& writer) { writer.SetBeforeNaming(disk.Hook()); });
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  state.config.MaxBlock = 12;
  form->menuStartQuelvarClick();
  for (int i = 0; i < 15; ++i) form->TimerOscilTimer();  // the ring wraps
  form->menuStartQuelvarClick();
  const std::vector<uint16_t> ring(state.acq.RingBuffer.begin(), state.acq.RingBuffer.end());
  const auto oldest = static_cast<size_t>(state.acq.RingWriteBlock);  // the ring has wrapped
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    dynamic_cast<TFormFileInfo&>(d).EditFileName->setText(QStringLiteral("ring.dat"));
    return platform::kModalOk;
  });
  form->menuSaveClick();
  disk.WaitUntilHeld();
  EXPECT_FALSE(fs::exists(dir / "ring.dat"));
  EXPECT_NE(form->PostedStatusText(), "保存的波形文件名为: ring.dat");
  EXPECT_EQ(form->RunLogText().find("当前缓冲区波形存盘于:"), std::string::npos);

  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  for (int i = 0; i < 3; ++i) form->TimerOscilTimer();
  form->menuStartQuelvarClick();

  disk.Open();
  form->JoinRecordWriters();
  ASSERT_TRUE(IsValidRecordFile((dir / "ring.dat").string())) << form->RunLogText();
  EXPECT_EQ(form->PostedStatusText(), "保存的波形文件名为: ring.dat");
  EXPECT_NE(form->RunLogText().find("  文件名:" + (dir / "ring.dat").string()), std::string::npos);
  const std::string bytes = test::ReadBytes((dir / "ring.dat").string());
  const RecordFileHeader header = test::HeaderOf(bytes);
  EXPECT_EQ(header.BlockCount, 12);
  // The ring as it was at the save, oldest block first, whatever the run after it did.
  const size_t blockWords = static_cast<size_t>(state.config.NumSamp) * state.config.NumChn;
  ASSERT_GE(ring.size(), 12 * blockWords);
  ASSERT_GE(bytes.size(), sizeof(RecordFileHeader) + sizeof(ConfigRecord) + 12 * blockWords * 2);
  std::vector<uint16_t> saved(12 * blockWords);
  std::memcpy(saved.data(), bytes.data() + sizeof(RecordFileHeader) + sizeof(ConfigRecord), saved.size() * 2);
  std::vector<uint16_t> expected;
  for (size_t b = 0; b < 12; ++b) {
    const auto from = ring.begin() + static_cast<std::ptrdiff_t>(((oldest + b) % 12) * blockWords);
    expected.insert(expected.end(), from, from + static_cast<std::ptrdiff_t>(blockWords));
  }
  EXPECT_TRUE(saved == expected);
}

// The annotation dialog is made at the first manual save; it reads the
// experiment window handed to the main window before, and one handed over
// later.
TEST_F(FormMainAcquisition, TheAnnotationDialogMadeAtTheFirstSaveReadsTheExperimentWindow) {
  auto form = Start();
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  state.config.MaxBlock = 12;
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  for (int i = 0; i < 3; ++i) form->TimerOscilTimer();
  form->menuStartQuelvarClick();
  TFormExpText first(state, registry), second(state, registry);
  first.MemoExpText->setPlainText(QStringLiteral("1号机 额定负荷"));
  second.MemoExpText->setPlainText(QStringLiteral("2号机 空载"));
  const auto experimentInfo = [this](std::string& seen) {
    ui.modalAnswers.push_back([&seen](platform::ModalDialog& d) {
      auto& info = dynamic_cast<TFormFileInfo&>(d);
      info.ButtonExpInfoClick();
      seen = info.UserInfo();
      return platform::kModalCancel;
    });
  };
  std::string seen;
  form->SetExpTextWindow(&first);
  experimentInfo(seen);
  form->menuSaveClick();
  EXPECT_EQ(seen, "1号机 额定负荷");
  form->SetExpTextWindow(&second);
  experimentInfo(seen);
  form->menuSaveClick();
  EXPECT_EQ(seen, "2号机 空载");
  form->SetExpTextWindow(nullptr);
}

TEST_F(FormMainAcquisition, CurrentViewSaveWritesTheBlocksOnScreenIntoTheSavePath) {
  auto form = Start();
  form->menuSaveCurrentClick();  // nothing on display
  auto messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "无显示波形数据");
  EXPECT_EQ(messages[0].caption, "警告!不能存盘");

  fs::create_directories(dir / "save");
  state.config.SimulateAD = 1;
  state.config.SavePath = (dir / "save").string();
  state.config.MaxBlock = 12;
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  form->menuSaveCurrentClick();
  EXPECT_EQ(form->PostedStatusText(), "提示：采集过程中不能存盘！");
  for (int i = 0; i < 15; ++i) form->TimerOscilTimer();  // the ring wraps
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.display.DispValid, 1);

  const LiveConfig& c = state.config;
  const int32_t first = state.display.DispFirstBlock;
  state.wave.XPosition = 2 * c.NumSamp + 10;  // display blocks 2 and 3
  state.wave.DisplayWidth = c.NumSamp;
  ASSERT_EQ(chdir(dir.c_str()), 0);
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    dynamic_cast<TFormFileInfo&>(d).EditFileName->setText(QStringLiteral("view.dat"));
    return platform::kModalOk;
  });
  form->menuSaveCurrentClick();
  form->JoinRecordWriters();  // the file is written on a writer thread
  const fs::path file = dir / "save" / "view.dat";
  ASSERT_TRUE(fs::exists(file)) << form->RunLogText();
  EXPECT_TRUE(IsValidRecordFile(file.string()));
  std::ifstream in(file, std::ios::binary);
  RecordFileHeader header{};
  in.read(reinterpret_cast<char*>(&header), sizeof header);
  EXPECT_EQ(header.BlockCount, 2);
  in.seekg(static_cast<std::streamoff>(sizeof header + sizeof(ConfigRecord)));
  const size_t blockWords = static_cast<size_t>(c.NumSamp) * c.NumChn;
  std::vector<uint16_t> samples(2 * blockWords);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * 2));
  for (int b = 0; b < 2; ++b) {
    const size_t ringBlock = static_cast<size_t>((first + 2 + b) % 12);
    EXPECT_TRUE(std::equal(samples.begin() + static_cast<std::ptrdiff_t>(b * blockWords),
                           samples.begin() + static_cast<std::ptrdiff_t>((b + 1) * blockWords),
                           state.acq.RingBuffer.begin() + static_cast<std::ptrdiff_t>(ringBlock * blockWords)))
        << b;
  }
  EXPECT_NE(form->RunLogText().find("当前显示范围波形存盘于:"), std::string::npos);
  EXPECT_NE(form->RunLogText().find("  文件名:" + file.string()), std::string::npos);
  EXPECT_EQ(form->PostedStatusText(), "保存的波形文件名为: view.dat");

  // Mended: the same name again is replaced only once the user says yes.
  const uintmax_t size = fs::file_size(file);
  for (const platform::MsgResult answer : {platform::MsgResult::No, platform::MsgResult::Yes}) {
    state.wave.DisplayWidth = 2 * c.NumSamp;  // one block more: a file of another size
    ui.modalAnswers.push_back([](platform::ModalDialog& d) {
      dynamic_cast<TFormFileInfo&>(d).EditFileName->setText(QStringLiteral("view.dat"));
      return platform::kModalOk;
    });
    ui.messageAnswers.push_back(answer);
    form->menuSaveCurrentClick();
    form->JoinRecordWriters();  // the file is written on a writer thread
    EXPECT_EQ(ui.PromptsOf(platform::ScriptedUiHost::Kind::Message).back().text, "文件view.dat已存在。\r\n要替换它吗?");
    if (answer == platform::MsgResult::No) {
      EXPECT_EQ(fs::file_size(file), size);
      EXPECT_EQ(form->PostedStatusText(), "提示：未替换已有文件view.dat，波形未保存");
    } else {
      EXPECT_EQ(fs::file_size(file), size + static_cast<uintmax_t>(c.NumSamp) * c.NumChn * 2);
      EXPECT_EQ(form->PostedStatusText(), "保存的波形文件名为: view.dat");
    }
  }
}

TEST_F(FormMainAcquisition, MendedARingThatTookNoBlockIsNotSaved) {
  // A start refused after its preparation leaves a ring of nothing.
  auto form = Start();
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  state.saving.idContinuousSave = 1;
  ui.messageAnswers.push_back(platform::MsgResult::Cancel);
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunIdle);
  ASSERT_EQ(state.acq.BufferLayoutValid, 1);
  form->menuSaveClick();
  auto messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  EXPECT_EQ(messages.back().text, "警告!不能存盘");
  EXPECT_EQ(messages.back().caption, "实时波形缓冲区内无波形数据");

  // The live display switched on shows that ring; its view is refused too.
  if (form->menuMonitor->isChecked()) form->menuMonitorClick();
  form->menuMonitorClick();
  ASSERT_EQ(state.display.DispValid, 1);
  form->menuSaveCurrentClick();
  messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  EXPECT_EQ(messages.back().text, "无显示波形数据");
  EXPECT_EQ(messages.back().caption, "警告!不能存盘");
  EXPECT_TRUE(ui.PromptsOf(platform::ScriptedUiHost::Kind::Modal).empty());  // no name was asked for
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(FormMainAcquisition, MendedARefusedStartIsNotLoggedAsStarted) {
  struct Case {
    const char* what;
    std::function<void(AppState&, platform::ScriptedUiHost&)> arrange;
    bool oscilloscope = false;
  } cases[] = {
      {"no driver, virtual card off", [](AppState& s, platform::ScriptedUiHost&) { s.config.SimulateAD = 0; }},
      {"an unworkable configuration",
       [](AppState& s, platform::ScriptedUiHost&) {
         s.config.SimulateAD = 1;
         s.config.NumSamp = 0;
       }},
      {"continuous saving cancelled",
       [](AppState& s, platform::ScriptedUiHost& u) {
         s.config.SimulateAD = 1;
         s.saving.idContinuousSave = 1;
         u.messageAnswers.push_back(platform::MsgResult::Cancel);
       }},
      {"replay file missing",
       [](AppState& s, platform::ScriptedUiHost&) {
         s.config.SimulateAD = 1;
         s.config.SimulateType = 1;
         s.config.SimulateFile = "missing.DAT";
       }},
      {"oscilloscope without a driver", [](AppState& s, platform::ScriptedUiHost&) { s.config.SimulateAD = 0; }, true},
  };
  for (const Case& c : cases) {
    AppState fresh;
    platform::MemoryRegistry reg;
    platform::ScriptedUiHost host;
    TFormMain form(fresh, MainWindowServices{reg, host, screenSaver});
    fresh.config.SavePath = dir.string();
    c.arrange(fresh, host);
    c.oscilloscope ? form.menuStartOscilClick() : form.menuStartQuelvarClick();
    EXPECT_EQ(fresh.RunState, kRunIdle) << c.what;
    EXPECT_EQ(form.RunLogText().find("启动记录示波器于:"), std::string::npos) << c.what << ": " << form.RunLogText();
    EXPECT_EQ(form.RunLogText().find("启动双踪示波器于:"), std::string::npos) << c.what << ": " << form.RunLogText();
  }

  // A start that goes through is logged once, and its stop after it.
  auto form = Start();
  state.config.SimulateAD = 1;
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  form->menuStartQuelvarClick();
  const std::string log = form->RunLogText();
  const size_t started = log.find("启动记录示波器于:" + platform::PageStampText(state.acq.RunStartTime));
  ASSERT_NE(started, std::string::npos) << log;
  EXPECT_EQ(log.find("启动记录示波器于:", started + 1), std::string::npos);
  EXPECT_GT(log.find("停止记录示波器于:"), started);
  form->menuStartOscilClick();
  ASSERT_EQ(state.RunState, kRunOscilloscope);
  EXPECT_NE(form->RunLogText().find("启动双踪示波器于:"), std::string::npos);
  form->menuStartOscilClick();
}

TEST_F(FormMainAcquisition, StoppingMidRecordStillWritesTheRecord) {
  auto form = Start();
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  form->menuStartQuelvarClick();
  form->TimerOscilTimer();
  form->menuTriggerFaultClick();
  for (int i = 0; i < 3; ++i) form->TimerOscilTimer();
  form->menuStartQuelvarClick();  // stop while collecting
  form->JoinRecordWriters();
  int records = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() == ".DAT") {
      ++records;
      EXPECT_TRUE(IsValidRecordFile(e.path().string()));
    }
  }
  EXPECT_EQ(records, 1);
}

TEST_F(FormMainAcquisition, MendedARecordGoesToTheSaveDirectoryWhateverTheWorkingDirectory) {
  auto form = Start();
  state.config.SimulateAD = 1;
  const fs::path save = dir / "save";
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(save);
  fs::create_directories(elsewhere);
  state.config.SavePath = save.string() + "/";
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  EXPECT_EQ(fs::current_path(), save);  // the file dialogs start there
  // Something moves the working directory during the run.
  ASSERT_EQ(chdir(elsewhere.c_str()), 0);
  form->TimerOscilTimer();
  form->menuTriggerFaultClick();
  for (int i = 0; i < 12; ++i) form->TimerOscilTimer();
  form->menuStartQuelvarClick();
  form->JoinRecordWriters();
  int inSave = 0, inElsewhere = 0;
  for (const auto& e : fs::directory_iterator(save)) inSave += e.path().extension() == ".DAT" ? 1 : 0;
  for (const auto& e : fs::directory_iterator(elsewhere)) inElsewhere += e.path().extension() == ".DAT" ? 1 : 0;
  EXPECT_EQ(inSave, 1) << form->RunLogText();
  EXPECT_EQ(inElsewhere, 0);
}

TEST_F(FormMainAcquisition, EachRunWiresTheRecordersBlockSinksOnce) {
  auto form = Start();
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  const int before = form->Recorder().RunsWired();
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  for (int i = 0; i < 4; ++i) form->TimerOscilTimer();
  EXPECT_EQ(form->Recorder().RunsWired(), before + 1);
  // The sinks report to the window: the last block's sequence number.
  EXPECT_EQ(form->PostedStatusText(), "SeqNo=3");
  form->menuStartQuelvarClick();
  form->menuStartOscilClick();
  ASSERT_EQ(state.RunState, kRunOscilloscope);
  for (int i = 0; i < 3; ++i) form->TimerOscilTimer();
  form->menuStartOscilClick();
  EXPECT_EQ(form->Recorder().RunsWired(), before + 2);
}

// Mended: every block posted its sequence number as a message, so a refusal
// made while running was replaced before the next tick could show it.
TEST_F(FormMainAcquisition, MendedARefusalWhileRunningStaysOnTheMessagePanel) {
  struct Case {
    const char* what;
    bool oscilloscope;
    bool liveDisplay;
    std::function<void(TFormMain&)> command;
    std::string refusal;
  } cases[] = {
      {"存盘 while recording", false, true, [](TFormMain& f) { f.menuSaveClick(); }, "提示：采集过程中不能存盘！"},
      {"存盘 while recording without the live display", false, false, [](TFormMain& f) { f.menuSaveClick(); },
       "提示：采集过程中不能存盘！"},
      {"the second waveform window in the oscilloscope", true, true, [](TFormMain& f) { f.menuSecondDispClick(); },
       "提示：当前模式下第二波形窗口无法显示！"},
  };
  for (const Case& c : cases) {
    auto form = Start();
    form->Timer2Timer();  // the deferred start-up
    state.config.SimulateAD = 1;
    state.config.SavePath = dir.string();
    if (!c.liveDisplay) form->menuMonitorClick();
    ASSERT_EQ(form->menuMonitor->isChecked(), c.liveDisplay) << c.what;
    c.oscilloscope ? form->menuStartOscilClick() : form->menuStartQuelvarClick();
    ASSERT_NE(state.RunState, kRunIdle) << c.what;
    // The start's own message is held too; the sequence number follows it.
    for (int i = 0; i <= PostedText::kMessageHoldTicks; ++i) {
      form->TimerOscilTimer();
      form->Timer2Timer();
    }
    EXPECT_EQ(form->StatusPanelText(5).rfind("SeqNo=", 0), 0u) << c.what << ": " << form->StatusPanelText(5);
    c.command(*form);
    // Blocks and ticks go on; the refusal stays readable for its hold.
    for (int i = 0; i < PostedText::kMessageHoldTicks; ++i) {
      form->TimerOscilTimer();
      form->Timer2Timer();
      ASSERT_EQ(form->StatusPanelText(5), c.refusal) << c.what << ", tick " << i;
    }
    // Then the sequence number again.
    form->TimerOscilTimer();
    form->Timer2Timer();
    EXPECT_EQ(form->StatusPanelText(5).rfind("SeqNo=", 0), 0u) << c.what << ": " << form->StatusPanelText(5);
    c.oscilloscope ? form->menuStartOscilClick() : form->menuStartQuelvarClick();
  }
}

// Mended: a fault record that could not be written was noted only in the
// run log (hidden by default) while the view looked normal.
TEST_F(FormMainAcquisition, MendedAnUnwrittenRecordIsSaidInTheStatusBarAndCanBeSavedElsewhere) {
  auto form = Start();
  const LiveConfig& c = state.config;
  form->Timer2Timer();  // the deferred start-up
  state.config.SimulateAD = 1;
  const fs::path save = dir / "save";
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(save);
  fs::create_directories(elsewhere);
  state.config.SavePath = save.string() + "/";
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  fs::remove_all(save);  // the save directory goes away during the run
  form->TimerOscilTimer();
  form->menuTriggerFaultClick();
  for (int i = 0; i < 12; ++i) form->TimerOscilTimer();
  form->JoinRecordWriters();
  ASSERT_EQ(state.history.Valid, 1);
  const std::string name = RecordFileName(state.record.StartTime);
  for (int i = 0; i < 5; ++i) {
    form->TimerOscilTimer();
    form->Timer2Timer();
  }
  const std::string shown = form->StatusPanelText(5);
  EXPECT_EQ(shown.rfind("错误：波形文件" + name + "保存失败!(", 0), 0u) << shown;
  EXPECT_NE(shown.find(save.string()), std::string::npos) << shown;  // the reason names where
  // Cut at the window's edge, it is read whole under the pointer.
  const auto panels = form->StatusBar1->findChildren<QLabel*>();
  EXPECT_TRUE(
      std::any_of(panels.begin(), panels.end(), [&](const QLabel* l) { return l->toolTip().toStdString() == shown; }));
  EXPECT_NE(form->RunLogText().find("错误：记录文件写入失败："), std::string::npos);
  // Mended: the caption and, after the failure's hold, the notice called the
  // record stored history; they say it was not saved.
  const std::string when = platform::PageStampText(state.history.StartTime);
  EXPECT_EQ(form->windowTitle().toStdString(), c.WinTitle + "--未存盘记录:" + when);
  for (int i = 0; i < PostedText::kMessageHoldTicks; ++i) form->Timer2Timer();
  EXPECT_EQ(form->StatusPanelText(5), "显示未存盘记录:" + when);

  // The record stays on show; once stopped, the view is saved elsewhere.
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunIdle);
  EXPECT_EQ(state.display.DispData, state.history.Samples.data());
  EXPECT_EQ(form->windowTitle().toStdString(), c.WinTitle + "--未存盘记录:" + when);
  state.wave.XPosition = 0;
  state.wave.DisplayWidth = state.display.DispPoints;
  const std::string target = (elsewhere / "kept.dat").string();
  ui.modalAnswers.push_back([target](platform::ModalDialog& d) {
    dynamic_cast<TFormFileInfo&>(d).EditFileName->setText(QString::fromStdString(target));
    return platform::kModalOk;
  });
  form->menuSaveCurrentClick();
  form->JoinRecordWriters();  // the file is written on a writer thread
  ASSERT_TRUE(IsValidRecordFile(target)) << form->RunLogText();
  std::ifstream in(target, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(sizeof(RecordFileHeader) + sizeof(ConfigRecord)));
  const size_t words = static_cast<size_t>(state.history.BlockCount) * c.NumSamp * c.NumChn;
  std::vector<uint16_t> samples(words);
  in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(words * 2));
  ASSERT_TRUE(in.good());
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), state.history.Samples.begin()));
}

// Mended: loading a configuration file dropped the record on show but left
// the caption "--历史数据:" and the display panel "历史".
TEST_F(FormMainAcquisition, MendedLoadingAConfigurationWhileARecordIsShownResetsTheCaption) {
  auto form = Start();
  ShowARecordedFault(*form);
  if (HasFatalFailure()) return;
  ASSERT_FALSE(form->menuMonitor->isChecked());

  LoadOwnConfigurationFile(*form);
  ASSERT_EQ(ui.PromptsOf(platform::ScriptedUiHost::Kind::Message).back().text, "新配置已生效!");
  EXPECT_EQ(state.display.DispValid, 0);
  EXPECT_EQ(form->windowTitle().toStdString(), state.config.WinTitle + "--无显示");
  EXPECT_EQ(form->StatusPanelText(2), "无");

  // With the live display on, the caption says the live view is to come.
  form->menuMonitorClick();
  ASSERT_TRUE(form->menuMonitor->isChecked());
  LoadOwnConfigurationFile(*form);
  EXPECT_EQ(form->windowTitle().toStdString(), state.config.WinTitle + "--实时波形");
  EXPECT_EQ(form->StatusPanelText(2), "实时");
}

// Whether any pixel of the picture differs from black.
bool DrawsAnything(const QImage& picture) {
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixelColor(x, y) != Qt::black) return true;
    }
  }
  return false;
}

TEST_F(FormMainAcquisition, MendedLoadingAConfigurationWhileARecordIsShownClearsTheSecondWindow) {
  auto form = Start();
  TFormSecondDisp second(state, registry, ui);
  form->SetSecondDisp(&second);
  second.resize(500, 400);
  second.show();
  QCoreApplication::processEvents();
  ShowARecordedFault(*form);
  if (HasFatalFailure()) return;
  second.menuViewTrace->setChecked(false);
  second.menuViewTraceClick();  // the mark labels on
  second.RedrawWaveform();
  ASSERT_TRUE(DrawsAnything(second.Bitmap()));
  ASSERT_TRUE(second.Label_Mark1->isVisibleTo(&second));
  ASSERT_FALSE(second.StatusBar1->currentMessage().isEmpty());

  LoadOwnConfigurationFile(*form);
  ASSERT_EQ(state.display.DispValid, 0);
  // Nothing of the dropped record is left on show, and nothing draws it again.
  EXPECT_FALSE(DrawsAnything(second.Bitmap()));
  EXPECT_FALSE(second.Label_Mark1->isVisibleTo(&second));
  EXPECT_FALSE(second.Label_Mark2->isVisibleTo(&second));
  EXPECT_TRUE(second.StatusBar1->currentMessage().isEmpty());
  EXPECT_EQ(second.RepaintRequested, 0);
  second.RepaintRequested = 1;
  form->RedrawSecondDispAtTick();
  second.ToolButton1Click();
  second.resize(520, 420);
  QCoreApplication::processEvents();
  EXPECT_FALSE(DrawsAnything(second.Bitmap()));
  form->SetSecondDisp(nullptr);
}

// Mended: every caller of the save directory's resolution looked at the
// directory and entered it on the window's thread, which a hung share held
// for good. With the share held each returns (the start-up, both starts and
// stops, the save-path dialog, the current-view save), one look in all
// however often it is asked, the working directory left where it was; once
// the share answers the working directory follows it.
TEST_F(FormMainAcquisition,
       EveryResolutionOfTheSaveDirectoryReturnsWhileAHungShareHoldsItsOneLook_MendedTheWindowFroze) {
  auto form = Start();
  ShowARecordedFault(*form);  // for the current-view save
  const fs::path hung = dir / "hung";
  fs::create_directories(hung);
  state.config.SavePath = hung.string();
  ThreadGate share;
  std::atomic<int> looks{0};
  form->Recorder().SetUsableDirectoryProbe([&](const std::string& directory) {
    if (directory == hung.string()) {
      ++looks;
      share.Hook()();
    }
    return UsableDirectory(directory);
  });
  form->Recorder().SetSaveDirectoryCheckWait(std::chrono::milliseconds(0));
  auto cancel = [](platform::ModalDialog&) { return platform::kModalCancel; };
  const struct {
    const char* caller;
    std::function<void(TFormMain&)> call;
  } callers[] = {
      {"the current-view save",
       [&](TFormMain& f) {
         ui.modalAnswers.push_back(cancel);
         f.menuSaveCurrentClick();
       }},
      {"the start-up", [](TFormMain& f) { f.Timer1Timer(); }},
      {"a recorder start",
       [](TFormMain& f) {
         f.menuStartQuelvarClick();
         f.menuStartQuelvarClick();
       }},
      {"an oscilloscope start",
       [](TFormMain& f) {
         f.menuStartOscilClick();
         f.menuStartOscilClick();
       }},
      {"the save-path dialog",
       [&](TFormMain& f) {
         ui.modalAnswers.push_back(cancel);
         f.menuSetSavePathClick();
       }},
  };
  for (const auto& c : callers) {
    SCOPED_TRACE(c.caller);
    c.call(*form);
    share.WaitUntilHeld();
    EXPECT_TRUE(ui.modalAnswers.empty());  // its dialog was reached
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(form->Recorder().SaveDirectoryPath(), hung.string());
    EXPECT_EQ(fs::current_path(), dir);
  }
  EXPECT_EQ(state.RunState, kRunIdle);
  share.Open();
  form->Recorder().WaitForSaveDirectoryCheck();
  QCoreApplication::sendPostedEvents(form.get());
  EXPECT_EQ(fs::current_path(), hung);
  EXPECT_EQ(form->Recorder().SaveDirectoryPath(), hung.string());
  form->JoinRecordWriters();
}

// The working directory follows the save directory for the file dialogs;
// where it cannot, the run log says so and the records still go there.
TEST_F(FormMainAcquisition, AWorkingDirectoryThatCannotFollowTheSaveDirectoryIsLogged_MendedIgnoredChdir) {
  auto form = Start();
  const fs::path gone = dir / "gone";
  state.startup.ProgramDir = gone.string() + "/";  // the fallback, removed meanwhile
  state.config.SavePath.clear();
  EXPECT_EQ(form->Recorder().ResolveSaveDirectory().path, gone.string());
  EXPECT_NE(form->RunLogText().find("警告：无法进入存盘目录" + gone.string() + "("), std::string::npos)
      << form->RunLogText();
  EXPECT_EQ(fs::current_path(), dir);
}

TEST_F(FormMainAcquisition, SavePathDialogChoosesTheRecordDirectory) {
  auto form = Start();
  const fs::path target = dir / "records";
  fs::create_directories(target);
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    auto& dialog = dynamic_cast<TFormSetPath&>(d);
    EXPECT_TRUE(dialog.SetDirectory(target.string()));
    return platform::kModalOk;
  });
  form->menuSetSavePathClick();
  EXPECT_EQ(state.config.SavePath, target.string() + "/");
  EXPECT_EQ(fs::current_path(), target);
  EXPECT_EQ(form->PostedStatusText(), "提示:存盘位置为: " + target.string() + "/");
  EXPECT_NE(form->RunLogText().find("采样数据存盘路径为：" + target.string()), std::string::npos);

  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    auto& dialog = dynamic_cast<TFormSetPath&>(d);
    dialog.ButtonProgPathClick();  // the directory current at start-up
    EXPECT_EQ(dialog.LabelPath->text().toStdString() + "/", state.startup.ProgramDir);
    return platform::kModalCancel;
  });
  form->menuSetSavePathClick();
  EXPECT_EQ(state.config.SavePath, target.string() + "/");  // cancel keeps it

  state.config.SimulateAD = 1;
  form->menuStartQuelvarClick();
  ui.prompts.clear();
  form->menuSetSavePathClick();
  EXPECT_TRUE(ui.PromptsOf(platform::ScriptedUiHost::Kind::Modal).empty());
  form->menuStartQuelvarClick();
}

// The tree once opened collapsed at "/" while no directory was chosen.
TEST_F(FormMainAcquisition, MendedTheSavePathTreeOpensAtTheDirectoryInUse) {
  auto form = Start();
  const fs::path records = dir / "records";
  fs::create_directories(records);
  struct Case {
    const char* what;
    std::string savePath;
    fs::path opensAt;
  } cases[] = {
      {"none chosen: the program directory", "", dir},
      {"the chosen one", records.string() + "/", records},
      {"the chosen one gone: the program directory", (dir / "gone").string() + "/", dir},
  };
  for (const Case& c : cases) {
    state.config.SavePath = c.savePath;
    std::string selected;
    std::string shown;
    bool ancestorsOpen = true;
    ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
      auto& dialog = dynamic_cast<TFormSetPath&>(d);
      const QModelIndex at = dialog.DirectoryListBox1->currentIndex();
      selected = static_cast<const QFileSystemModel*>(at.model())->filePath(at).toStdString();
      shown = dialog.LabelPath->text().toStdString();
      for (QModelIndex p = at.parent(); p.isValid(); p = p.parent()) {
        ancestorsOpen = ancestorsOpen && dialog.DirectoryListBox1->isExpanded(p);
      }
      return platform::kModalCancel;
    });
    form->menuSetSavePathClick();
    EXPECT_EQ(selected, c.opensAt.string()) << c.what;
    EXPECT_EQ(shown, c.opensAt.string()) << c.what;
    EXPECT_TRUE(ancestorsOpen) << c.what;
  }
}

TEST_F(FormMainAcquisition, MendedASavePathThatTakesNoFileIsRefusedAndTheOldOneKept) {
  auto form = Start();
  const fs::path target = dir / "records";
  fs::create_directories(target);
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    EXPECT_TRUE(dynamic_cast<TFormSetPath&>(d).SetDirectory(target.string()));
    return platform::kModalOk;
  });
  form->menuSetSavePathClick();
  ASSERT_EQ(state.config.SavePath, target.string() + "/");
  const size_t logged = form->RunLogText().size();

  // Root too cannot make a file in /proc.
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    EXPECT_TRUE(dynamic_cast<TFormSetPath&>(d).SetDirectory("/proc"));
    return platform::kModalOk;
  });
  form->menuSetSavePathClick();
  EXPECT_EQ(state.config.SavePath, target.string() + "/");
  EXPECT_EQ(fs::current_path(), target);
  EXPECT_EQ(form->PostedStatusText(),
            "错误:目录/proc/中不能建立文件(No such file or directory),存盘位置仍为: " + target.string() + "/");
  EXPECT_EQ(form->RunLogText().size(), logged);
}

// Mended: the dialog's look at the chosen directory ran on the window's
// thread, so a directory on a share that hangs froze the window for good.
// Without an answer in time OK refuses by name and stores nothing, and the
// dialog stays open; once the directory answers, the same OK takes it.
TEST_F(FormMainAcquisition, MendedASavePathThatDoesNotAnswerIsRefusedAndTheDialogStaysOpen) {
  auto form = Start();
  const fs::path kept = dir / "kept";
  const fs::path slow = dir / "share";
  fs::create_directories(kept);
  fs::create_directories(slow);
  state.config.SavePath = kept.string() + "/";
  const std::string refusal =
      "错误:目录" + slow.string() + "/无响应(网络共享或磁盘在2秒内未应答),存盘位置仍为: " + kept.string() + "/";
  const struct {
    const char* what;
    bool pressOkAgain;  // once the directory answers; else cancelled
    std::string stored;
  } cases[] = {
      {"OK again once it answers", true, slow.string() + "/"},
      {"cancelled after the refusal", false, kept.string() + "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state.config.SavePath = kept.string() + "/";
    ui.prompts.clear();
    ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
      auto& dialog = dynamic_cast<TFormSetPath&>(d);
      dialog.setResult(platform::kModalNone);
      EXPECT_TRUE(dialog.SetDirectory(slow.string()));
      std::optional<platform::PathCheckGateForTesting> hung(std::in_place);
      dialog.ButtonOKClick();
      dialog.ButtonOKClick();  // pressed again while it hangs
      EXPECT_EQ(platform::PathCheckGateForTesting::ChecksRunning(), 1) << "one look at a time";
      EXPECT_EQ(dialog.result(), platform::kModalNone) << "the dialog stays open";
      const auto boxes = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
      EXPECT_EQ(boxes.size(), 2u);
      for (const auto& box : boxes) {
        EXPECT_EQ(box.text, refusal);
        EXPECT_EQ(box.caption, "指定路径");
      }
      EXPECT_EQ(state.config.SavePath, kept.string() + "/");
      hung->Release();
      EXPECT_EQ(platform::PathCheckGateForTesting::ChecksRunning(), 0);
      if (!c.pressOkAgain) return platform::kModalCancel;
      dialog.ButtonOKClick();
      return dialog.result();
    });
    form->menuSetSavePathClick();
    EXPECT_EQ(state.config.SavePath, c.stored);
    EXPECT_EQ(ui.PromptsOf(platform::ScriptedUiHost::Kind::Message).size(), 2u);
  }
  // A host that closes the dialog with OK otherwise gets the same look; its
  // refusal goes where the user looks then, the status bar.
  state.config.SavePath = kept.string() + "/";
  {
    platform::PathCheckGateForTesting hung;
    ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
      dynamic_cast<TFormSetPath&>(d).LabelPath->setText(QString::fromStdString(slow.string()));
      return platform::kModalOk;
    });
    form->menuSetSavePathClick();
  }
  EXPECT_EQ(form->PostedStatusText(), refusal);
  EXPECT_EQ(state.config.SavePath, kept.string() + "/");
}

// The tree's first selection looks at the directory in use on a thread of
// its own too: while nothing answers the dialog opens with nothing selected
// rather than wait; once it answers, at the directory in use.
TEST_F(FormMainAcquisition, MendedTheSavePathTreeWaitsForNoDirectoryThatDoesNotAnswer) {
  auto form = Start();
  const fs::path records = dir / "records";
  fs::create_directories(records);
  state.config.SavePath = records.string() + "/";
  std::optional<platform::PathCheckGateForTesting> hung(std::in_place);
  bool selectedNothing = false;
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    auto& dialog = dynamic_cast<TFormSetPath&>(d);
    selectedNothing = !dialog.DirectoryListBox1->currentIndex().isValid();
    EXPECT_FALSE(dialog.SetDirectory(records.string()));
    return platform::kModalCancel;
  });
  form->menuSetSavePathClick();
  EXPECT_TRUE(selectedNothing) << "neither answered: nothing selected, nothing waited for";
  hung->Release();
  hung.reset();
  std::string selected;
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    selected = dynamic_cast<TFormSetPath&>(d).LabelPath->text().toStdString();
    return platform::kModalCancel;
  });
  form->menuSetSavePathClick();
  EXPECT_EQ(selected, records.string());
  EXPECT_EQ(state.config.SavePath, records.string() + "/");
}

TEST_F(FormMainAcquisition, ClosingTheWindowStopsTheRun) {
  auto form = Start();
  state.config.SimulateAD = 1;
  form->menuStartQuelvarClick();
  ASSERT_EQ(state.RunState, kRunRecording);
  form->close();
  EXPECT_EQ(state.RunState, kRunIdle);
}

}  // namespace
