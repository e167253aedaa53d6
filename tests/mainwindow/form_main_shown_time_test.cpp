#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "acquisition/FormFileInfo.h"
#include "acquisition/RecorderController.h"
#include "analysis/FormFault.h"
#include "auxwin/FormSecondDisp.h"
#include "common/RecordFileHeader.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/DayTime.h"
#include "platform/RecordingCanvas.h"
#include "records/RecordFile.h"
#include "view/ScreenWaveformInput.h"
#include "view/WaveformRenderer.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

constexpr double kSecond = 1.0 / 86400.0;

// The recorder's clock, moved on by the test: block times follow it.
double g_now = 0.0;
double TestClock() { return g_now; }

// 2026-05-04 21:01:42.100: a run's first blocks of 30 ms all fall in one second.
double RunStart() { return platform::EncodeDayCount({2026, 5, 4, 21, 1, 42, 100}); }

// The first calendar time written in `text` ("yy-m-d h:n:s", with or
// without leading zeros), as a day count.
std::optional<double> CalendarTimeIn(const std::string& text) {
  static const std::regex pattern(R"((\d{2})-(\d{1,2})-(\d{1,2}) (\d{1,2}):(\d{1,2}):(\d{1,2}))");
  std::smatch m;
  if (!std::regex_search(text, m, pattern)) return std::nullopt;
  auto n = [&](int i) { return std::stoi(m[static_cast<size_t>(i)].str()); };
  return platform::EncodeDayCount({2000 + n(1), n(2), n(3), n(4), n(5), n(6), 0});
}

// What is on show and how the test put it there; `firstBlockTime` is the
// time of the first block the whole view shows, from the test's own clock.
struct Shown {
  double firstBlockTime = 0.0;
  bool calendarLabels = true;  // the oscilloscope's axis has none
};

class ShownDataTime;

struct Case {
  const char* name;
  std::function<Shown(ShownDataTime&, TFormMain&)> arrange;
};

class ShownDataTime : public test::MainWindowFixture, public ::testing::WithParamInterface<Case> {
 public:
  double blockDays = 0.0;

  AppState& State() { return state; }

  fs::path SaveDir() const { return dir / "save"; }

  // n blocks of the virtual card, each at the clock moved on by one block.
  void Blocks(TFormMain& form, int n) {
    for (int i = 0; i < n; ++i) {
      g_now += blockDays;
      form.TimerOscilTimer();
    }
  }
  void StartRecorder(TFormMain& form) {
    form.menuStartQuelvarClick();
    ASSERT_EQ(state.RunState, kRunRecording);
    blockDays = state.config.NumSamp / static_cast<double>(state.config.ChannelRate) * kSecond;
  }
  // A fault recorded by hand with the live display off, and finished, the
  // ring going on for 20 s and more before the stop: the record stays on
  // show. Its first block is the one before the trigger block, the third of
  // the run.
  Shown RingRecord(TFormMain& form) {
    StartRecorder(form);
    if (form.menuMonitor->isChecked()) form.menuMonitorClick();
    Blocks(form, 3);
    form.menuTriggerFaultClick();
    Blocks(form, 12);
    g_now += 20 * kSecond;
    Blocks(form, 5);
    form.menuStartQuelvarClick();
    form.JoinRecordWriters();
    EXPECT_EQ(form.StatusPanelText(2), "历史");
    EXPECT_EQ(state.display.DispData, state.history.Samples.data());
    return {RunStart() + 2 * blockDays};
  }
  // The record file the recorder wrote, opened through the record-file manager.
  void OpenWrittenRecord(TFormMain& form) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(SaveDir())) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u);
    const fs::path file = files[0];
    ui.modalAnswers.push_back([file](platform::ModalDialog& dialog) {
      auto& manager = dynamic_cast<TFormFault&>(dialog);
      manager.SetCurrentDirectory(file.parent_path().string());
      manager.EditFileName->setText(QString::fromStdString(file.filename().string()));
      manager.CheckBoxDispAll->setChecked(true);
      manager.CheckBoxDispAllClick();
      manager.setResult(QDialog::Rejected);
      manager.ButtonOKClick();
      return manager.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
    });
    form.menuSelectFaultClick();
    ASSERT_EQ(state.HistoryFilePath, file.string());
  }
};

const Case kCases[] = {
    {"LiveView",
     [](ShownDataTime& t, TFormMain& form) {
       // 25 blocks into a ring of 20: the oldest kept is the sixth.
       t.StartRecorder(form);
       t.Blocks(form, 25);
       form.menuStartQuelvarClick();
       return Shown{RunStart() + 5 * t.blockDays};
     }},
    {"RingRecordOnShow", [](ShownDataTime& t, TFormMain& form) { return t.RingRecord(form); }},
    {"HistoryRecord",
     [](ShownDataTime& t, TFormMain& form) {
       // Opened after a later run whose live view was on show.
       const Shown shown = t.RingRecord(form);
       g_now += 60 * kSecond;
       t.StartRecorder(form);
       if (!form.menuMonitor->isChecked()) form.menuMonitorClick();
       t.Blocks(form, 5);
       form.menuStartQuelvarClick();
       t.OpenWrittenRecord(form);
       return shown;
     }},
    {"Oscilloscope",
     [](ShownDataTime& t, TFormMain& form) {
       form.menuStartOscilClick();
       EXPECT_EQ(t.State().RunState, kRunOscilloscope);
       t.blockDays = t.State().config.NumSamp / static_cast<double>(t.State().config.ChannelRate) * kSecond;
       t.Blocks(form, 5);
       form.menuStartOscilClick();
       return Shown{RunStart() + 4 * t.blockDays, false};
     }},
};

// Mended: the current-view save took the acquisition's newest block time as
// the time of what was shown, so a record on show was saved (and named, and
// logged) with the stop's time, and its absolute time labels showed that
// time too. Every reader of the shown data's time now counts from the time
// the data came with.
TEST_P(ShownDataTime, MendedTheViewSaveAndTheAbsoluteLabelsNameTheShownDataTime) {
  g_now = RunStart();
  auto form = NewMainWindow();
  state.config.SimulateAD = 1;
  state.config.MaxBlock = 20;
  fs::create_directories(SaveDir());
  state.config.SavePath = SaveDir().string();
  form->Recorder().SetClock(TestClock);
  TFormSecondDisp second(state, registry, ui);
  form->SetSecondDisp(&second);
  second.resize(600, 400);
  second.show();
  QCoreApplication::processEvents();

  const Shown shown = GetParam().arrange(*this, *form);
  if (HasFailure()) return;
  ASSERT_EQ(state.RunState, kRunIdle);
  ASSERT_EQ(state.display.DispValid, 1);

  // The whole of the data in view, saved under the name proposed.
  state.wave.XPosition = 0;
  state.wave.DisplayWidth = state.display.DispPoints;
  std::set<std::string> before;
  for (const auto& e : fs::directory_iterator(SaveDir())) before.insert(e.path().filename().string());
  std::string proposed;
  ui.modalAnswers.push_back([&proposed](platform::ModalDialog& d) {
    proposed = dynamic_cast<TFormFileInfo&>(d).EditFileName->text().toStdString();
    return platform::kModalOk;
  });
  form->menuSaveCurrentClick();
  form->JoinRecordWriters();  // the file is written on a writer thread
  const fs::path file = SaveDir() / proposed;
  ASSERT_TRUE(fs::exists(file)) << proposed << "\n" << form->RunLogText();
  RecordFileHeader header{};
  std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(&header), sizeof header);
  const double start = header.StartTime;
  EXPECT_LE(std::abs(start - shown.firstBlockTime), blockDays)
      << platform::FormatDayCount(start, "hh:nn:ss.zzz") << " for "
      << platform::FormatDayCount(shown.firstBlockTime, "hh:nn:ss.zzz");
  // Named after its start, as a record is: the second's own name, or the
  // next free one when a record has it.
  int second_ = 0;
  while (before.count(RecordFileName(start + second_ * kSecond)) != 0) ++second_;
  EXPECT_EQ(proposed, RecordFileName(start + second_ * kSecond));
  EXPECT_NE(form->RunLogText().find("当前显示范围波形存盘于:" + platform::PageStampText(start) + "  文件名:"),
            std::string::npos)
      << form->RunLogText();

  if (!shown.calendarLabels) return;
  const double secondLabelSlack = 2 * kSecond;  // labels give whole seconds; the first tick rounds up

  // The X axis's first tick, in calendar time, as both windows draw it.
  WaveViewState view = state.wave;
  view.Options.XAxialTime = view.Options.AbsoluteTime = true;
  platform::RecordingCanvas canvas(800, 400);
  PaintWaveform(canvas, ScreenWaveformInput(state), view);
  std::optional<double> axis;
  for (const platform::CanvasOp& op : canvas.OpsOf(platform::CanvasOp::Kind::Text)) {
    if (!axis) axis = CalendarTimeIn(op.text);
  }
  ASSERT_TRUE(axis.has_value());
  EXPECT_LE(std::abs(*axis - shown.firstBlockTime), secondLabelSlack) << platform::PageStampText(*axis);

  // The main window's mark label at the first point.
  if (!state.wave.Options.AbsoluteTime) form->menuAbsoluteTimeClick();
  ASSERT_TRUE(state.wave.Options.AbsoluteTime);
  const std::optional<double> mainMark = CalendarTimeIn(form->MarkCaption(1, 1));
  ASSERT_TRUE(mainMark.has_value()) << form->MarkCaption(1, 1);
  EXPECT_LE(std::abs(*mainMark - shown.firstBlockTime), secondLabelSlack) << platform::PageStampText(*mainMark);

  // The second window's mark label at its first point.
  if (!second.menuAbsoluteTime->isChecked()) second.menuAbsoluteTimeClick();
  if (!second.menuViewTrace->isChecked()) second.menuViewTraceClick();
  second.View().XPosition = 0;
  second.View().DisplayWidth = state.display.DispPoints;
  second.View().Mark1X = 1;
  second.RedrawWaveform();
  second.DrawMarks();
  const std::string secondText = second.Label_Mark1->text().toStdString();
  const std::optional<double> secondMark = CalendarTimeIn(secondText);
  ASSERT_TRUE(secondMark.has_value()) << secondText;
  EXPECT_LE(std::abs(*secondMark - shown.firstBlockTime), secondLabelSlack) << secondText;
}

INSTANTIATE_TEST_SUITE_P(EachSource, ShownDataTime, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
