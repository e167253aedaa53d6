// The engine analysis panel on a main window with data: its components, the
// main window's command, start and close, the edits, the result window and
// its menu item, and a real analysis through GNU Octave (octave-cli with the
// signal package, as scripts/install-deps installs it).
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "analysis/FormAnalysisResult.h"
#include "analysis/FormMatEng.h"
#include "engine/child_processes_support.h"
#include "mainwindow/MainWindowWithData.h"
#include "shell/WindowGeometry.h"

namespace {

using namespace quelvar;

// A stub library that starts, sends and evaluates without an engine.
int32_t stubStarts = 0, stubCloses = 0, stubCommands = 0;
int32_t StubInitial() {
  ++stubStarts;
  return 1;
}
void StubClose() { ++stubCloses; }
int32_t StubSend(const uint16_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, char**, char**,
                 const float*, const float*, const int32_t*, const int32_t*, const int32_t*, int32_t, int32_t, float,
                 float, float) {
  return 1;
}
int32_t StubCmd(const char*) {
  ++stubCommands;
  return 1;
}
int32_t StubNoVariable(const char*) { return 0; }

// A library whose start blocks until the test, or the panel's cancel,
// releases it.
struct BlockingStart {
  std::mutex mutex;
  std::condition_variable changed;
  bool entered = false;
  std::optional<int32_t> answer;
  int32_t cancels = 0, closes = 0;
  void WaitUntilEntered() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return entered; });
  }
  void Release(int32_t value) {
    const std::lock_guard lock(mutex);
    answer = value;
    changed.notify_all();
  }
  bool Blocked() {
    const std::lock_guard lock(mutex);
    return entered && !answer;
  }
};
BlockingStart* blockingStart = nullptr;
int32_t BlockingInitial() {
  std::unique_lock lock(blockingStart->mutex);
  blockingStart->entered = true;
  blockingStart->changed.notify_all();
  blockingStart->changed.wait(lock, [] { return blockingStart->answer.has_value(); });
  return *blockingStart->answer;
}
void BlockingCancel() {
  const std::lock_guard lock(blockingStart->mutex);
  ++blockingStart->cancels;
  blockingStart->answer = 0;
  blockingStart->changed.notify_all();
}
void BlockingClose() {
  const std::lock_guard lock(blockingStart->mutex);
  ++blockingStart->closes;
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

// Runs the event loop until `condition` holds (the bound only keeps a broken
// build from hanging).
template <typename Condition>
bool RunEventsUntil(Condition condition) {
  return QTest::qWaitFor(condition, 120000);
}

class FormMatEngTest : public test::MainWindowWithData {
 protected:
  std::unique_ptr<TFormMain> form;
  std::unique_ptr<TFormSpectrum> resultWindow;
  std::unique_ptr<TFormMatEng> panel;

  void TearDown() override {
    if (panel && panel->Session.EngineStarted != 0 && panel->Session.Entries.CloseEngine != nullptr) {
      panel->Session.Entries.CloseEngine();
    }
    if (form) {
      form->SetMatEngPanel(nullptr);
      form->SetAnalysisResultWindow(nullptr);
    }
    panel.reset();
    resultWindow.reset();
    form.reset();
    MainWindowWithData::TearDown();
  }
  // The main window with a sine on every channel (channel c at its own
  // frequency), the result window and the panel handed over.
  // With `library` the real engine library is loaded as the main window
  // would load it (the window's own attempt finds none here).
  void Build(bool engineLoaded = true, bool library = false) {
    form = WithData(1000);
    if (library) {
      ASSERT_TRUE(state.startup.EngineModule.Load(QUELVAR_ENGINE_LIBRARY)) << state.startup.EngineModule.ErrorText();
    }
    LiveConfig& c = state.config;
    for (size_t i = 0; i < state.acq.RingBuffer.size(); ++i) {
      const double row = static_cast<double>(i / c.NumChn);
      const double channel = static_cast<double>(i % c.NumChn);
      state.acq.RingBuffer[i] = static_cast<uint16_t>(2048 + 1000 * std::sin(0.2 * (channel + 1) * row));
    }
    const char* names[] = {"转速", "扭矩", "电压", "电流"};
    for (int k = 0; k < 4; ++k) c.AnalogChannelTable[k].ChnName = names[k];
    state.startup.EngineLoaded = engineLoaded ? 1 : 0;
    resultWindow = std::make_unique<TFormSpectrum>(state, registry, ui, *form);
    form->SetAnalysisResultWindow(resultWindow.get());
    panel = std::make_unique<TFormMatEng>(state, registry, *form);
    panel->SetResultWindow(resultWindow.get());
    form->SetMatEngPanel(panel.get());
  }
  void UseStub() {
    EngineEntries e;
    e.InitialEngine = StubInitial;
    e.CloseEngine = StubClose;
    e.SendADToMatlab = StubSend;
    e.SendCmd = StubCmd;
    e.GetMatlabVarSize = StubNoVariable;
    panel->Session.Entries = e;
  }
  std::string Status() const { return panel->StatusText->text().toStdString(); }
  // The window system activates a shown window later, through the event
  // loop, and the panel's activation writes a status of its own. A test that
  // shows the panel waits for that before it acts: an activation arriving
  // after a command would cover the command's status.
  void ShowPanel() {
    panel->show();
    ASSERT_TRUE(RunEventsUntil([&] { return panel->isActiveWindow(); }));
  }
  // The start runs on a worker: its answer comes back through the event loop.
  void StartAndWait() {
    panel->ButtonStart->click();
    ASSERT_TRUE(RunEventsUntil([&] { return !panel->StartPending(); }));
  }
  // A send's and an analysis's calls run on a worker, too.
  void WaitForCalls() {
    ASSERT_TRUE(RunEventsUntil([&] { return !panel->CallsPending(); }));
  }
  std::vector<QPushButton*> Analyses() const {
    return {panel->ButtonPSD,      panel->ButtonCPSD,     panel->ButtonPBurg, panel->ButtonCohere,
            panel->ButtonTransfer, panel->ButtonAutoCorr, panel->ButtonCorr};
  }
  void Type(QLineEdit* edit, const char* text, void (TFormMatEng::*handler)()) {
    edit->setText(QString::fromUtf8(text));
    (panel.get()->*handler)();
  }
};

TEST_F(FormMatEngTest, ComponentsCaptionsAndHintsAsDesigned) {
  Build();
  EXPECT_EQ(panel->windowTitle().toStdString(), "MATLAB环境信号处理面板");
  const std::pair<QWidget*, const char*> captions[] = {{panel->ButtonStart, "启动MATLAB"},
                                                       {panel->ButtonSend, "AD值送MATLAB"},
                                                       {panel->ButtonExit, "退出"},
                                                       {panel->CheckBoxOrigAD, "原始量"},
                                                       {panel->CheckBoxDirectDisp, "独立图形"},
                                                       {panel->ButtonDispSpect, "谱图窗口"},
                                                       {panel->LabelChn1, "处理通道"},
                                                       {panel->LabelChn2, "第二通道"},
                                                       {panel->LabelFFT, "FFT点数"},
                                                       {panel->LabelOrder, "阶"},
                                                       {panel->ButtonPSD, "求功率谱"},
                                                       {panel->ButtonCPSD, "求互功率谱"},
                                                       {panel->ButtonPBurg, "Berg法的谱"},
                                                       {panel->ButtonCohere, "求相干函数"},
                                                       {panel->ButtonTransfer, "求传递函数"},
                                                       {panel->ButtonAutoCorr, "求自相关"},
                                                       {panel->ButtonCorr, "求互相关"},
                                                       {panel->EditChn1, "0"},
                                                       {panel->EditChn2, "0"},
                                                       {panel->EditFFT, "256"},
                                                       {panel->EditFFTOrder, "8"},
                                                       {panel->EditOrder, "10"}};
  for (const auto& [widget, caption] : captions) {
    QString text = widget->property("text").toString();
    EXPECT_EQ(text.toStdString(), caption) << widget->objectName().toStdString();
  }
  const std::pair<QPushButton*, const char*> hints[] = {{panel->ButtonPSD, "处理通道的功率谱函数"},
                                                        {panel->ButtonCPSD, "处理通道与第二通道之间的互功率谱"},
                                                        {panel->ButtonCohere, "处理通道与第二通道之间的相干函数"},
                                                        {panel->ButtonTransfer, "处理通道对第二通道的传递函数"},
                                                        {panel->ButtonAutoCorr, "处理通道的自相关函数"},
                                                        {panel->ButtonCorr, "处理通道与第二通道之间的互相关"}};
  for (const auto& [button, hint] : hints) EXPECT_EQ(button->toolTip().toStdString(), hint);
  for (QWidget* hidden : {static_cast<QWidget*>(panel->ButtonPBurg), static_cast<QWidget*>(panel->EditOrder),
                          static_cast<QWidget*>(panel->LabelOrder), static_cast<QWidget*>(panel->EditFFTOrder),
                          static_cast<QWidget*>(panel->UpDownFFT)}) {
    EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
  }
  EXPECT_FALSE(panel->ButtonSend->isEnabled());
  EXPECT_FALSE(panel->ButtonDispSpect->isEnabled());
  EXPECT_FALSE(panel->CheckBoxDirectDisp->isChecked());
  for (QPushButton* b : Analyses()) EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(Status(), "请先启动MATLAB以进行下一步操作!");
}

TEST_F(FormMatEngTest, TheCommandIsEnabledOnlyWithTheLibraryAndShowsThePanel) {
  Build(false);
  EXPECT_FALSE(form->menuMatlabEngine->isEnabled());
  form->SetMatEngPanel(nullptr);
  state.startup.EngineLoaded = 1;
  EXPECT_FALSE(form->menuMatlabEngine->isEnabled());
  form->SetMatEngPanel(panel.get());
  EXPECT_TRUE(form->menuMatlabEngine->isEnabled());
  form->menuMatlabEngine->trigger();
  EXPECT_TRUE(panel->isVisible());
  ASSERT_TRUE(RunEventsUntil([&] { return panel->isActiveWindow(); }));
  // Showing runs the activation: the channel hint and the points on show.
  EXPECT_EQ(panel->EditChn1->toolTip().toStdString(), "通道名:转速");
  const std::string points = std::to_string(state.wave.DisplayWidth);
  EXPECT_EQ(panel->EditFFT->toolTip().toStdString(), "数据点数:" + points);
  EXPECT_EQ(Status(), "提示:处理的数据点数=" + points);
  state.display.DispValid = 0;
  panel->FormActivate();
  EXPECT_EQ(Status(), "警告:没有AD数据可供处理!");
}

TEST_F(FormMatEngTest, StartAndCloseSwitchCaptionAndButtons) {
  Build();
  UseStub();
  stubStarts = stubCloses = 0;
  StartAndWait();
  EXPECT_EQ(stubStarts, 1);
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "关闭MATLAB");
  EXPECT_TRUE(panel->ButtonSend->isEnabled());
  for (QPushButton* b : Analyses()) EXPECT_TRUE(b->isEnabled());
  EXPECT_EQ(Status(), "MATLAB已启动,请先送AD结果给MATLAB.");
  panel->ButtonSend->click();
  WaitForCalls();
  EXPECT_EQ(Status(), "变量名有:采样值AD(iPoint,iChn),采样时间Fs,ChnName(),ChnUint()");
  EXPECT_FALSE(panel->ButtonPBurg->isEnabled());
  EXPECT_TRUE(panel->ButtonCorr->isEnabled());
  panel->ButtonStart->click();
  EXPECT_EQ(stubCloses, 1);
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "启动MATLAB");
  EXPECT_FALSE(panel->ButtonSend->isEnabled());
  for (QPushButton* b : Analyses()) EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(Status(), "请先启动MATLAB以进行下一步操作!");
  // Mended: a panel whose engine library lacks the start entry refused to
  // start and said so nowhere. It says why.
  panel->Session.Entries = EngineEntries{};
  panel->ButtonStartClick();
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "启动MATLAB");
  EXPECT_EQ(panel->Session.EngineStarted, 0);
  EXPECT_EQ(Status(), "启动MATLAB失败:引擎库中没有InitialEngine");
  panel->ButtonPSDClick();
  EXPECT_EQ(Status(), "未启动Matlab.");
}

// The panel over a library whose start blocks. The panel goes before the
// library: its end joins a worker that may still wait on it.
class FormMatEngBlockingStartTest : public FormMatEngTest {
 protected:
  BlockingStart library;
  void BuildBlocking() {
    blockingStart = &library;
    Build();
    UseStub();
    panel->Session.Entries.InitialEngine = BlockingInitial;
    panel->Session.Entries.CloseEngine = BlockingClose;
    panel->Session.Entries.CancelEngineStart = BlockingCancel;
  }
  void TearDown() override {
    if (form) form->SetMatEngPanel(nullptr);
    panel.reset();
    FormMatEngTest::TearDown();
    blockingStart = nullptr;
  }
};

TEST_F(FormMatEngBlockingStartTest, AStartThatBlocksKeepsTheWindowsWorkingAndCanBeCancelled) {
  BuildBlocking();
  ShowPanel();
  panel->ButtonStart->click();
  library.WaitUntilEntered();
  EXPECT_TRUE(panel->StartPending());
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "取消启动");
  EXPECT_TRUE(panel->ButtonStart->isEnabled());
  EXPECT_EQ(Status(), "正在启动MATLAB...");
  EXPECT_FALSE(panel->ButtonSend->isEnabled());
  for (QPushButton* b : Analyses()) EXPECT_FALSE(b->isEnabled());

  // While the start blocks, timers fire and another window repaints.
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  QWidget other;
  other.resize(120, 80);
  other.show();
  PaintCounter counter;
  other.installEventFilter(&counter);
  other.update();
  EXPECT_TRUE(RunEventsUntil([&] { return fired && counter.paints > 0; }));
  other.removeEventFilter(&counter);
  EXPECT_TRUE(library.Blocked());

  panel->ButtonStart->click();  // "取消启动"
  EXPECT_EQ(library.cancels, 1);
  EXPECT_FALSE(panel->ButtonStart->isEnabled());
  EXPECT_EQ(Status(), "正在取消启动MATLAB...");
  ASSERT_TRUE(RunEventsUntil([&] { return !panel->StartPending(); }));
  EXPECT_EQ(panel->Session.EngineStarted, 0);
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "启动MATLAB");
  EXPECT_TRUE(panel->ButtonStart->isEnabled());
  EXPECT_FALSE(panel->ButtonSend->isEnabled());
  for (QPushButton* b : Analyses()) EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(Status(), "请先启动MATLAB以进行下一步操作!");
  EXPECT_EQ(library.closes, 1);

  // Started again and released, the answer is applied as a start's.
  library.entered = false;
  library.answer.reset();
  panel->ButtonStart->click();
  library.WaitUntilEntered();
  library.Release(1);
  ASSERT_TRUE(RunEventsUntil([&] { return !panel->StartPending(); }));
  EXPECT_EQ(panel->Session.EngineStarted, 1);
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "关闭MATLAB");
  EXPECT_TRUE(panel->ButtonSend->isEnabled());
  for (QPushButton* b : Analyses()) EXPECT_TRUE(b->isEnabled());
  EXPECT_EQ(Status(), "MATLAB已启动,请先送AD结果给MATLAB.");
  EXPECT_EQ(library.cancels, 1);
  EXPECT_EQ(library.closes, 1);
  panel->ButtonStart->click();
  EXPECT_EQ(library.closes, 2);
  EXPECT_EQ(panel->Session.EngineStarted, 0);
}

TEST_F(FormMatEngBlockingStartTest, ThePanelsEndCancelsAPendingStartAndJoinsItsWorker) {
  BuildBlocking();
  panel->ButtonStart->click();
  library.WaitUntilEntered();
  form->SetMatEngPanel(nullptr);
  panel.reset();
  // The worker was cancelled and joined: it has closed what it started, and
  // its posted answer went with the panel.
  EXPECT_EQ(library.cancels, 1);
  EXPECT_EQ(library.closes, 1);
  QApplication::processEvents();
}

// A library whose commands block until the test, or the library's cancel,
// releases them; the power density's variables are there once a command has
// returned, cancelled or not.
struct BlockingCommand {
  std::mutex mutex;
  std::condition_variable changed;
  int32_t entered = 0, returned = 0, cancels = 0;
  bool released = false;
  bool Blocked() {
    const std::lock_guard lock(mutex);
    return entered > returned;
  }
  void Release() {
    const std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};
BlockingCommand* blockingCommand = nullptr;
int32_t BlockingCmd(const char*) {
  std::unique_lock lock(blockingCommand->mutex);
  ++blockingCommand->entered;
  blockingCommand->changed.wait(lock, [] { return blockingCommand->released; });
  ++blockingCommand->returned;
  return blockingCommand->cancels > 0 ? 0 : 1;
}
void BlockingCancelCommand() {
  const std::lock_guard lock(blockingCommand->mutex);
  ++blockingCommand->cancels;
  blockingCommand->released = true;
  blockingCommand->changed.notify_all();
}
int32_t BlockingSize(const char* name) {
  const std::lock_guard lock(blockingCommand->mutex);
  return blockingCommand->returned > 0 && std::string(name) == "Pxx" ? 3 : 0;
}
int32_t BlockingDouble(double* destination, const char* name) {
  const std::vector<double> values =
      std::string(name) == "Pxx" ? std::vector<double>{1.0, 2.0, 3.0} : std::vector<double>{0.0, 5.0, 10.0};
  std::copy(values.begin(), values.end(), destination);
  return 1;
}

// The panel over a library whose commands block. The panel goes before the
// library: its end joins a worker that may still wait on it.
class FormMatEngBlockingCommandTest : public FormMatEngTest {
 protected:
  BlockingCommand library;
  // `cancellable`: the library has "CancelEngineCommand".
  void BuildBlocking(bool cancellable = false) {
    blockingCommand = &library;
    Build();
    UseStub();
    if (cancellable) panel->Session.Entries.CancelEngineCommand = BlockingCancelCommand;
    panel->Session.Entries.SendCmd = BlockingCmd;
    panel->Session.Entries.GetMatlabVarSize = BlockingSize;
    panel->Session.Entries.GetMatlabDoubleVar = BlockingDouble;
    StartAndWait();
    panel->CheckBoxDirectDisp->click();
    stubCloses = 0;
  }
  void TearDown() override {
    if (form) form->SetMatEngPanel(nullptr);
    panel.reset();
    FormMatEngTest::TearDown();
    blockingCommand = nullptr;
  }
};

TEST_F(FormMatEngBlockingCommandTest, ABlockedAnalysisKeepsTheWindowsWorkingAndItsAnswerIsAppliedAsBefore) {
  BuildBlocking();
  panel->ButtonPSD->click();
  // The send's answer comes back through the event loop, then the command
  // blocks on its worker.
  ASSERT_TRUE(RunEventsUntil([&] { return library.Blocked(); }));
  EXPECT_TRUE(panel->CallsPending());
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  EXPECT_TRUE(RunEventsUntil([&] { return fired; }));
  EXPECT_TRUE(library.Blocked());
  // It shows that it waits, and nothing starts a second command or closes
  // the engine under it: without the library's cancel the start button is off.
  EXPECT_EQ(Status(), "等待MATLAB: CMD:pwelch(AD(:,1),[],[],256,Fs);");
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "关闭MATLAB");
  EXPECT_FALSE(panel->ButtonStart->isEnabled());
  EXPECT_FALSE(panel->ButtonSend->isEnabled());
  for (QPushButton* b : Analyses()) EXPECT_FALSE(b->isEnabled());
  panel->ButtonCorrClick();
  panel->ButtonSendClick();
  panel->ButtonStartClick();
  EXPECT_EQ(stubCloses, 0);
  EXPECT_EQ(panel->Session.EngineStarted, 1);

  library.Release();
  ASSERT_TRUE(RunEventsUntil([&] { return !panel->CallsPending(); }));
  EXPECT_EQ(library.entered, 1);
  EXPECT_EQ(Status(), "功率谱图形已显示!");
  const AnalysisResult& r = resultWindow->Result;
  EXPECT_EQ(r.Valid, 1);
  EXPECT_EQ(r.Kind, kAnalysisPowerDensity);
  EXPECT_EQ(r.Y, (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(r.X, (std::vector<double>{0.0, 5.0, 10.0}));
  EXPECT_TRUE(form->menuViewSpectrum->isVisible());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(panel->ButtonStart->isEnabled());
  EXPECT_TRUE(panel->ButtonSend->isEnabled());
  // As after every send, the hidden Burg button is off.
  for (QPushButton* b : Analyses()) EXPECT_EQ(b->isEnabled(), b != panel->ButtonPBurg) << b->objectName().toStdString();
}

TEST_F(FormMatEngBlockingCommandTest, ACancelGivesTheBlockedAnalysisUpAndLeavesTheEngineClosed) {
  BuildBlocking(true);
  ShowPanel();
  panel->ButtonPSD->click();
  ASSERT_TRUE(RunEventsUntil([&] { return library.Blocked(); }));
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "取消计算");
  EXPECT_TRUE(panel->ButtonStart->isEnabled());
  EXPECT_FALSE(panel->ButtonSend->isEnabled());
  for (QPushButton* b : Analyses()) EXPECT_FALSE(b->isEnabled());
  panel->FormActivate();
  EXPECT_EQ(Status(), "等待MATLAB: CMD:pwelch(AD(:,1),[],[],256,Fs);");

  panel->ButtonStart->click();  // "取消计算"
  EXPECT_EQ(library.cancels, 1);
  EXPECT_FALSE(panel->ButtonStart->isEnabled());
  EXPECT_EQ(Status(), "正在取消计算...");
  panel->ButtonStartClick();
  panel->FormActivate();
  EXPECT_EQ(library.cancels, 1);
  EXPECT_EQ(Status(), "正在取消计算...");
  ASSERT_TRUE(RunEventsUntil([&] { return !panel->CallsPending(); }));
  // As after "关闭MATLAB", and the status says why. The answers that came
  // after the cancel are dropped: the result would be there to fetch.
  EXPECT_EQ(stubCloses, 1);
  EXPECT_EQ(panel->Session.EngineStarted, 0);
  EXPECT_EQ(panel->Session.EngineDataSent, 0);
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "启动MATLAB");
  EXPECT_TRUE(panel->ButtonStart->isEnabled());
  EXPECT_FALSE(panel->ButtonSend->isEnabled());
  for (QPushButton* b : Analyses()) EXPECT_FALSE(b->isEnabled());
  EXPECT_EQ(Status(), "计算已取消,MATLAB已关闭,请重新启动MATLAB.");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(resultWindow->Result.Valid, 0);

  // Started again, the panel works as before.
  StartAndWait();
  ASSERT_EQ(panel->Session.EngineStarted, 1);
  panel->ButtonPSD->click();
  WaitForCalls();
  EXPECT_EQ(Status(), "功率谱图形已显示!");
  EXPECT_EQ(resultWindow->Result.Valid, 1);
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "关闭MATLAB");
  EXPECT_EQ(library.cancels, 1);
}

TEST_F(FormMatEngBlockingCommandTest, ThePanelsEndCancelsAPendingCommandAndJoinsItsWorker) {
  BuildBlocking(true);
  panel->ButtonPSD->click();
  ASSERT_TRUE(RunEventsUntil([&] { return library.Blocked(); }));
  form->SetMatEngPanel(nullptr);
  panel.reset();
  EXPECT_EQ(library.cancels, 1);
  EXPECT_EQ(library.returned, 1);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FormMatEngBlockingCommandTest, ThePanelsEndJoinsAPendingCommandsWorker) {
  BuildBlocking();
  panel->ButtonPSD->click();
  ASSERT_TRUE(RunEventsUntil([&] { return library.Blocked(); }));
  // A library without the cancel: the end waits for the command's answer.
  std::thread releaser([&] { library.Release(); });
  form->SetMatEngPanel(nullptr);
  panel.reset();
  releaser.join();
  EXPECT_EQ(library.returned, 1);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FormMatEngTest, EditRulesForPointsOrderAndChannels) {
  Build();
  const std::pair<const char*, const char*> fft[] = {{"1000", "512"}, {"70000", "65536"}, {"40", "32"},
                                                     {"junk", "32"},  {"64", "64"},       {"", "32"}};
  for (const auto& [typed, shown] : fft) {
    Type(panel->EditFFT, typed, &TFormMatEng::EditFFTChange);
    EXPECT_EQ(panel->EditFFT->text().toStdString(), shown) << typed;
  }
  Type(panel->EditFFTOrder, "10", &TFormMatEng::EditFFTOrderChange);
  EXPECT_EQ(panel->EditFFT->text().toStdString(), "1024");
  // The order's arrows wrap at 16 and 5.
  Type(panel->EditFFTOrder, "16", &TFormMatEng::EditFFTOrderChange);
  EXPECT_EQ(panel->EditFFT->text().toStdString(), "65536");
  panel->UpDownFFT->Position = 16;
  panel->UpDownFFT->Up->click();
  EXPECT_EQ(panel->EditFFT->text().toStdString(), "32");
  panel->UpDownFFT->Down->click();
  EXPECT_EQ(panel->EditFFT->text().toStdString(), "65536");

  Type(panel->EditChn1, "-1", &TFormMatEng::EditChn1Change);
  EXPECT_EQ(panel->EditChn1->text().toStdString(), "3");
  EXPECT_EQ(panel->EditChn1->toolTip().toStdString(), "通道名:电流");
  EXPECT_EQ(Status(), "提示:处理通道的名称为:电流");
  Type(panel->EditChn2, "4", &TFormMatEng::EditChn2Change);
  EXPECT_EQ(panel->EditChn2->text().toStdString(), "0");
  EXPECT_EQ(Status(), "提示:第二处理通道的名称为:转速");
  panel->UpDownChn2->Down->click();
  EXPECT_EQ(panel->EditChn2->text().toStdString(), "3");
  panel->UpDownChn1->Up->click();
  EXPECT_EQ(panel->EditChn1->text().toStdString(), "0");
  // A trace on a switch input says so.
  state.display.DataSourceMode = 2;
  state.oscilTool.UseChn1 = 1;
  state.oscilTool.ChnAd1 = 6;
  panel->EditChn1Change();
  EXPECT_EQ(panel->EditChn1->text().toStdString(), "6");
  EXPECT_EQ(Status(), "错误：开关量通道不能进行谱分析！");
}

TEST_F(FormMatEngTest, DirectDisplayShowsTheMenuItemAndHidingThePanelHidesTheResult) {
  Build();
  EXPECT_FALSE(form->menuViewSpectrum->isVisible());
  panel->CheckBoxDirectDisp->click();
  EXPECT_EQ(panel->Session.DirectDisplay, 1);
  EXPECT_TRUE(form->menuViewSpectrum->isVisible());
  EXPECT_TRUE(panel->ButtonDispSpect->isEnabled());
  ShowPanel();
  panel->ButtonDispSpect->click();
  EXPECT_TRUE(resultWindow->isVisible());
  panel->ButtonExit->click();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(resultWindow->isVisible());
  EXPECT_FALSE(form->menuViewSpectrum->isVisible());
  panel->CheckBoxDirectDisp->click();
  EXPECT_EQ(panel->Session.DirectDisplay, 0);
  EXPECT_FALSE(panel->ButtonDispSpect->isEnabled());
}

TEST_F(FormMatEngTest, FailedAnalysesRestoreTheCursorAndKeepNoResult) {
  Build();
  UseStub();
  StartAndWait();
  panel->CheckBoxDirectDisp->click();
  resultWindow->Result.Valid = 1;
  panel->ButtonTransferClick();
  WaitForCalls();
  EXPECT_EQ(Status(), "错误: 计算传递函数失败!");
  EXPECT_EQ(resultWindow->Result.Valid, 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  state.layout.MultiFreqTable[1] = 4;
  panel->EditChn2->setText("1");
  stubCommands = 0;
  panel->ButtonCPSDClick();
  EXPECT_EQ(Status(), "错误：两通道频率不同！");
  EXPECT_EQ(stubCommands, 0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Mended: activating the panel covered a failure or refusal with the number
// of points before the user had read it.
TEST_F(FormMatEngTest, AFailureOrRefusalStaysUntilTheNextCommand) {
  Build();
  UseStub();
  StartAndWait();
  state.layout.MultiFreqTable[1] = 4;
  panel->EditChn2->setText("1");
  panel->ButtonCPSD->click();
  EXPECT_EQ(Status(), "错误：两通道频率不同！");
  panel->FormActivate();
  EXPECT_EQ(Status(), "错误：两通道频率不同！");
  // The activation still does its other work.
  state.wave.DisplayWidth = 777;
  panel->FormActivate();
  EXPECT_EQ(panel->EditFFT->toolTip().toStdString(), "数据点数:777");
  EXPECT_EQ(Status(), "错误：两通道频率不同！");
  // A command of the user's replaces it, and the activation speaks again.
  panel->EditChn1->setText("2");
  panel->EditChn1Change();
  EXPECT_EQ(Status(), "提示:处理通道的名称为:电压");
  panel->FormActivate();
  EXPECT_EQ(Status(), "提示:处理的数据点数=777");
}

// ---- through GNU Octave ----

using quelvar::test::Children;

// Makes `dir`/octave-cli the engine's Octave: a shell that runs `prelude`,
// reads the boot line, answers the first `answered` requests as done and
// then reads on without ever answering.
bool WriteStallingOctave(const std::string& dir, const std::string& prelude, int answered) {
  const std::string script = dir + "/octave-cli";
  std::ofstream out(script);
  out << "#!/bin/sh\n" << prelude << "read boot\n";
  for (int i = 0; i < answered; ++i) {
    out << "read request\nseq=${request#*(}\nseq=${seq%%[!0-9]*}\nprintf '\\n@@HALDREVON@@ %s 1 0\\n' \"$seq\"\n";
  }
  out << "exec cat > /dev/null\n";
  out.close();
  if (!out || chmod(script.c_str(), 0700) != 0) return false;
  setenv("HALDREVON_OCTAVE", script.c_str(), 1);
  return true;
}

class FormMatEngOctaveTest : public FormMatEngTest {
 protected:
  std::optional<std::string> oldOctave_;
  void SetUp() override {
    FormMatEngTest::SetUp();
    if (const char* old = std::getenv("HALDREVON_OCTAVE")) oldOctave_ = old;
    setenv("HALDREVON_OCTAVE", "octave-cli", 1);
  }
  void TearDown() override {
    FormMatEngTest::TearDown();
    if (oldOctave_)
      setenv("HALDREVON_OCTAVE", oldOctave_->c_str(), 1);
    else
      unsetenv("HALDREVON_OCTAVE");
  }
  void BuildWithEngine() {
    Build(true, true);
    ShowPanel();
    StartAndWait();
    ASSERT_EQ(panel->Session.EngineStarted, 1) << Status();
  }
};

// The engine library without a working Octave: the panel says why.
struct FailedStartCase {
  const char* name;
  const char* program;
  const char* status;
  bool wraps;  // longer than the panel is wide
};

void PrintTo(const FailedStartCase& c, std::ostream* os) { *os << c.name; }

class FormMatEngFailedStartTest : public FormMatEngOctaveTest, public ::testing::WithParamInterface<FailedStartCase> {};

TEST_P(FormMatEngFailedStartTest, ThePanelShowsTheLibrarysReason) {
  setenv("HALDREVON_OCTAVE", GetParam().program, 1);
  Build(true, true);
  ShowPanel();
  const int shownHeight = panel->height();
  StartAndWait();
  EXPECT_EQ(Status(), GetParam().status);
  EXPECT_EQ(panel->Session.EngineStarted, 0);
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "启动MATLAB");
  EXPECT_FALSE(panel->ButtonSend->isEnabled());
  EXPECT_TRUE(Children().empty());
  // Mended: activating the panel again (as the window system may do at any
  // time after the show) replaced the reason by the number of points.
  panel->FormActivate();
  EXPECT_EQ(Status(), GetParam().status);
  // Mended: the reason was cut at the panel's edge. It is shown whole, on
  // as many lines as it needs, the panel grown to hold them and the
  // controls keeping their room.
  QLabel* text = panel->StatusText;
  const auto whole = [&] {
    const QRect inPanel(text->mapTo(panel.get(), QPoint(0, 0)), text->size());
    return text->height() >= text->heightForWidth(text->width()) && panel->rect().contains(inPanel);
  };
  EXPECT_TRUE(RunEventsUntil(whole));
  EXPECT_TRUE(text->wordWrap());
  EXPECT_EQ(text->height() > text->fontMetrics().lineSpacing() * 3 / 2, GetParam().wraps);
  EXPECT_LE(panel->ButtonTransfer->geometry().bottom(), panel->ButtonTransfer->parentWidget()->height());
  // Its place is saved without the extra lines.
  panel->FormDestroy();
  WindowGeometry saved;
  ASSERT_TRUE(ReadWindowGeometry(registry, state.startup.AppKeyName, "FormMatEng", saved));
  EXPECT_EQ(saved.Height, shownHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, FormMatEngFailedStartTest,
    ::testing::Values(  // A long path: the reason needs more than one line.
        FailedStartCase{"NotInstalled", "/nonexistent/opt/engines/gnu-octave/current/bin/octave-cli",
                        "启动MATLAB失败: /nonexistent/opt/engines/gnu-octave/current/bin/octave-cli 未找到: "
                        "没有安装 GNU Octave",
                        true},
        FailedStartCase{"EndsAtOnce", "/bin/false", "启动MATLAB失败: /bin/false: 引擎已结束", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormMatEngOctaveTest, APowerDensityIsHandedToTheResultWindow) {
  BuildWithEngine();
  if (HasFatalFailure()) return;
  panel->CheckBoxDirectDisp->click();
  panel->ButtonPSD->click();
  WaitForCalls();
  EXPECT_EQ(Status(), "功率谱图形已显示!");
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  const AnalysisResult& r = resultWindow->Result;
  EXPECT_EQ(r.Valid, 1);
  EXPECT_EQ(r.Kind, kAnalysisPowerDensity);
  EXPECT_EQ(r.Title, "转速的功率谱");
  ASSERT_GT(r.Count, 2);
  EXPECT_EQ(r.Y.size(), static_cast<size_t>(r.Count));
  EXPECT_EQ(r.X.front(), 0.0);
  EXPECT_TRUE(resultWindow->isVisible());
  EXPECT_TRUE(form->menuViewSpectrum->isVisible());

  // The transfer function arrives as magnitudes.
  panel->EditChn2->setText("1");
  panel->ButtonTransfer->click();
  WaitForCalls();
  EXPECT_EQ(Status(), "传递函数图形已显示!");
  EXPECT_EQ(r.Kind, kAnalysisTransfer);
  for (double v : r.Y) EXPECT_GE(v, 0.0);

  // Without "独立图形" the engine draws (here it cannot: no display) and the
  // result on show stays.
  const std::vector<double> kept = r.Y;
  panel->CheckBoxDirectDisp->click();
  panel->ButtonPSD->click();
  WaitForCalls();
  EXPECT_EQ(Status(), "CMD:pwelch(AD(:,1),[],[],256,Fs);");
  EXPECT_EQ(r.Valid, 1);
  EXPECT_EQ(r.Kind, kAnalysisTransfer);
  EXPECT_EQ(r.Y, kept);

  panel->ButtonStart->click();
  EXPECT_EQ(panel->Session.EngineStarted, 0);
}

TEST_F(FormMatEngOctaveTest, ADeadEngineIsReportedAndNothingHangs) {
  BuildWithEngine();
  if (HasFatalFailure()) return;
  // Ended before the click (the library then finds it ended, whatever it
  // was about to ask): the test waits until the engine's end is what the
  // library's own look at its child reports, not only until the engine has
  // left the live processes.
  for (pid_t child : Children()) {
    kill(child, SIGKILL);
    ASSERT_TRUE(test::WaitUntilEnded(child));
  }
  panel->CheckBoxDirectDisp->click();
  resultWindow->Result.Valid = 1;
  panel->ButtonPSD->click();
  WaitForCalls();
  // The panel shows the engine closed, with the library's reason.
  EXPECT_EQ(Status(), "MATLAB已关闭,请重新启动MATLAB. 原因: 引擎已结束");
  EXPECT_EQ(panel->Session.EngineStarted, 0);
  EXPECT_EQ(panel->Session.EngineDataSent, 0);
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "启动MATLAB");
  EXPECT_FALSE(panel->ButtonSend->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // Started again, the panel works with a new engine.
  StartAndWait();
  ASSERT_EQ(panel->Session.EngineStarted, 1);
  panel->ButtonAutoCorr->click();
  WaitForCalls();
  EXPECT_EQ(Status(), "自相关函数图形已显示!");
  EXPECT_EQ(resultWindow->Result.Kind, kAnalysisAutoCorrelation);
  EXPECT_EQ(resultWindow->Result.Title, "转速的自相关函数");
}

// An engine that hangs: a shell standing in for Octave answers the start
// (and, in some cases, the send) and then reads on without answering. The
// library gives the call up after the command's time-out, set short here.
struct HangCase {
  const char* name;
  int answered;  // requests answered: 1 the start, 2 also the send
  bool direct;   // "独立图形": the result is fetched
};

void PrintTo(const HangCase& c, std::ostream* os) { *os << c.name; }

class FormMatEngHungEngineTest : public FormMatEngOctaveTest, public ::testing::WithParamInterface<HangCase> {
 protected:
  std::string dir_;
  void SetUp() override {
    FormMatEngOctaveTest::SetUp();
    std::string pattern = testing::TempDir() + "panel-hang-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(WriteStallingOctave(dir_, "", GetParam().answered));
    // Long enough for the shell's answers on a loaded machine.
    setenv("HALDREVON_EVALUATE_SECONDS", "2", 1);
  }
  void TearDown() override {
    unsetenv("HALDREVON_EVALUATE_SECONDS");
    FormMatEngOctaveTest::TearDown();
    if (!dir_.empty()) {
      unlink((dir_ + "/octave-cli").c_str());
      rmdir(dir_.c_str());
    }
  }
};

// Mended: a call that timed out left the panel started, every analysis
// enabled and the command's line on show as if it had run; the next action
// said only "送AD值到MATLAB失败!".
TEST_P(FormMatEngHungEngineTest, ACallThatTimesOutLeavesThePanelNotStartedWithTheLibrarysReason) {
  Build(true, true);
  ShowPanel();
  StartAndWait();
  ASSERT_EQ(panel->Session.EngineStarted, 1) << Status();
  if (GetParam().direct) panel->CheckBoxDirectDisp->click();
  panel->ButtonPSD->click();
  WaitForCalls();
  const std::string lost = "MATLAB已关闭,请重新启动MATLAB. 原因: 引擎未及时应答";
  EXPECT_EQ(Status(), lost);
  EXPECT_EQ(panel->Session.EngineStarted, 0);
  EXPECT_EQ(panel->Session.EngineDataSent, 0);
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "启动MATLAB");
  EXPECT_TRUE(panel->ButtonStart->isEnabled());
  EXPECT_FALSE(panel->ButtonSend->isEnabled());
  for (QPushButton* b : Analyses()) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(Children().empty());
  // It stays until the next command.
  panel->FormActivate();
  EXPECT_EQ(Status(), lost);

  // Started again (with Octave), the panel works.
  unsetenv("HALDREVON_EVALUATE_SECONDS");
  setenv("HALDREVON_OCTAVE", "octave-cli", 1);
  StartAndWait();
  ASSERT_EQ(panel->Session.EngineStarted, 1) << Status();
  panel->ButtonAutoCorr->click();
  WaitForCalls();
  EXPECT_EQ(Status(),
            GetParam().direct ? "自相关函数图形已显示!" : "CMD:[c,lags]=xcorr(AD(:,1),'coeff');lags = lags/Fs;");
  EXPECT_EQ(panel->Session.EngineStarted, 1);
}

INSTANTIATE_TEST_SUITE_P(Calls, FormMatEngHungEngineTest,
                         ::testing::Values(HangCase{"InTheSend", 1, true}, HangCase{"InTheDrawnCommand", 2, false},
                                           HangCase{"InTheFetchedCommand", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Closing the panel while the engine hangs: a shell standing in for Octave
// starts a helper in its group, answers none or only the start, and then
// reads on without answering. The command's time-out is an hour, and a start's
// ends in a reason of its own, so only the close can have ended the wait.
struct CloseCase {
  const char* name;
  int answered;         // 0: the start hangs; 1: the start answers, the send hangs
  bool byWindowsClose;  // the window's close, else "退出"
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class FormMatEngClosedWhileHungTest : public FormMatEngOctaveTest, public ::testing::WithParamInterface<CloseCase> {
 protected:
  std::string dir_;
  void SetUp() override {
    FormMatEngOctaveTest::SetUp();
    std::string pattern = testing::TempDir() + "panel-close-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const std::string helper = "sleep 3600 </dev/null >/dev/null 2>&1 &\necho $! > " + dir_ + "/helper.tmp\nmv " +
                               dir_ + "/helper.tmp " + dir_ + "/helper\n";
    ASSERT_TRUE(WriteStallingOctave(dir_, helper, GetParam().answered));
    setenv("HALDREVON_EVALUATE_SECONDS", "3600", 1);
  }
  void TearDown() override {
    unsetenv("HALDREVON_EVALUATE_SECONDS");
    FormMatEngOctaveTest::TearDown();
    if (!dir_.empty()) {
      unlink((dir_ + "/octave-cli").c_str());
      unlink((dir_ + "/helper").c_str());
      rmdir(dir_.c_str());
    }
  }
  // The helper's number, once the shell has written it.
  pid_t Helper() {
    pid_t pid = 0;
    test::PollUntil([&] {
      std::ifstream in(dir_ + "/helper");
      return static_cast<bool>(in >> pid);
    });
    return pid;
  }
};

// Mended: closing the panel with a start or a command pending hid it and left
// the engine (and what it started) running until the library's time-out.
TEST_P(FormMatEngClosedWhileHungTest, ClosingThePanelGivesTheWaitUpAndEndsTheEnginesGroup) {
  Build(true, true);
  ShowPanel();
  if (GetParam().answered == 0) {
    panel->ButtonStart->click();
    ASSERT_TRUE(panel->StartPending());
  } else {
    StartAndWait();
    ASSERT_EQ(panel->Session.EngineStarted, 1) << Status();
    panel->ButtonPSD->click();
    ASSERT_TRUE(panel->CallsPending());
  }
  const pid_t helper = Helper();
  ASSERT_GT(helper, 0);
  ASSERT_TRUE(test::WaitUntilLives(helper, "sleep"));

  if (GetParam().byWindowsClose)
    panel->close();
  else
    panel->ButtonExit->click();
  EXPECT_FALSE(panel->isVisible());
  ASSERT_TRUE(RunEventsUntil([&] { return !panel->StartPending() && !panel->CallsPending(); }));
  // What the close left queued for the window system runs before the
  // status is read.
  EXPECT_FALSE(panel->isActiveWindow());
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  // Given up as the cancel gives it up, not timed out.
  EXPECT_EQ(Status(), GetParam().answered == 0 ? kEngineStartPrompt : kEngineCommandCancelledText);
  EXPECT_EQ(panel->Session.EngineStarted, 0);
  EXPECT_EQ(panel->ButtonStart->text().toStdString(), "启动MATLAB");
  EXPECT_TRUE(panel->ButtonStart->isEnabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_TRUE(Children().empty());
  EXPECT_TRUE(test::WaitUntilGone(helper, "sleep"));
}

INSTANTIATE_TEST_SUITE_P(Waits, FormMatEngClosedWhileHungTest,
                         ::testing::Values(CloseCase{"StartByExit", 0, false},
                                           CloseCase{"StartByWindowsClose", 0, true},
                                           CloseCase{"CommandByExit", 1, false},
                                           CloseCase{"CommandByWindowsClose", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
