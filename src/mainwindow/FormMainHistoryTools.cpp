// The main window's history-review tools: skew correction, the trigger-point
// search and playback. The work is done by the core; these handlers read the
// menus and the scroll bar, ask through UiHost and write the results back.
#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "analysis/Playback.h"
#include "analysis/SkewCorrection.h"
#include "analysis/TriggerPointSearch.h"
#include "mainwindow/FormMain.h"
#include "platform/UiHost.h"
#include "platform/qt/QtText.h"

namespace quelvar {

// Adds the View-menu play commands and the speed pop-up. BuildHistoryTools hangs
// PopupMenuPlaySpeed on the forward button, so this has to run before it.
void TFormMain::BuildPlaybackMenuItems() {
  menuPlayForward = AddItem(menuView, "menuPlayForward", "持续显示以前的波形");
  connect(menuPlayForward, &QAction::triggered, this, [this] { menuPlayForwardClick(); });
  menuPlayBack = AddItem(menuView, "menuPlayBack", "持续显示后面的波形");
  connect(menuPlayBack, &QAction::triggered, this, [this] { menuPlayBackClick(); });
  menuViewHMEPanel = AddItem(menuView, "menuViewHMEPanel", "人机环实验面板(&H)");
  menuViewHMEPanel->setVisible(false);

  PopupMenuPlaySpeed = new QMenu(this);
  PopupMenuPlaySpeed->setObjectName("PopupMenuPlaySpeed");
  menuSpeedPlay = AddItem(PopupMenuPlaySpeed, "menuSpeedPlay", "加快播放速度");
  connect(menuSpeedPlay, &QAction::triggered, this, [this] { menuSpeedPlayClick(); });
  menuSlowPlay = AddItem(PopupMenuPlaySpeed, "menuSlowPlay", "减慢播放速度");
  connect(menuSlowPlay, &QAction::triggered, this, [this] { menuSlowPlayClick(); });
  PopupMenuPlaySpeed->addSeparator();
  // menuPlayIncClick replaces this caption with PlayIncCaption once the step is set, and the speed
  // handlers do the same for the interval item below.
  menuPlayInc = AddItem(PopupMenuPlaySpeed, "menuPlayInc", "每次移动整屏的1/?");
  connect(menuPlayInc, &QAction::triggered, this, [this] { menuPlayIncClick(); });
  menuPlayInterval = AddItem(PopupMenuPlaySpeed, "menuPlayInterval", "播放时间间隔(?ms)");
  connect(menuPlayInterval, &QAction::triggered, this, [this] { menuPlayIntervalClick(); });
}

// Makes the two checkable play actions, the playback timer and the analysis commands. It reads
// PopupMenuPlaySpeed, so BuildPlaybackMenuItems must already have run.
void TFormMain::BuildHistoryTools() {
  // The play buttons stay down while they play; the handlers set both.
  ToolButtonPlayForward = new QAction(QStringLiteral("向前播放"), this);
  ToolButtonPlayForward->setObjectName("ToolButtonPlayForward");
  ToolButtonPlayForward->setToolTip(QStringLiteral("持续显示以前的波形/速度设置"));
  ToolButtonPlayForward->setCheckable(true);
  ToolButtonPlayForward->setMenu(PopupMenuPlaySpeed);
  ToolBar1->addAction(ToolButtonPlayForward);
  // The forward action's tool button splits in two: its main part plays and its arrow opens the
  // speed menu. If the cast fails, the button keeps Qt's default popup mode.
  if (auto* button = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(ToolButtonPlayForward))) {
    button->setPopupMode(QToolButton::MenuButtonPopup);
  }
  connect(ToolButtonPlayForward, &QAction::triggered, this, [this] { ToolButtonPlayForwardClick(); });
  ToolButtonPlayBack = ToolBar1->addAction(QStringLiteral("向后播放"));
  ToolButtonPlayBack->setObjectName("ToolButtonPlayBack");
  ToolButtonPlayBack->setToolTip(QStringLiteral("持续显示后面的波形"));
  ToolButtonPlayBack->setCheckable(true);
  connect(ToolButtonPlayBack, &QAction::triggered, this, [this] { ToolButtonPlayBackClick(); });

  // The interval is set only when playback starts, so changing the speed while playing takes
  // effect at the next start.
  TimerPlay = new QTimer(this);
  TimerPlay->setObjectName("TimerPlay");
  connect(TimerPlay, &QTimer::timeout, this, [this] { TimerPlayTimer(); });

  menuSynchron = AddItem(menuAnalysis, "menuSynchron", "数据同步化处理(&Y)");
  connect(menuSynchron, &QAction::triggered, this, [this] { menuSynchronClick(); });
  // Created hidden; nothing shows it.
  menuSearchAlgorithm = AddItem(menuAnalysis, "menuSearchAlgorithm", "搜索所有算法触发点(&T)");
  menuSearchAlgorithm->setVisible(false);
  connect(menuSearchAlgorithm, &QAction::triggered, this, [this] { menuSearchAlgorithmClick(); });
}

// Skew correction and trigger-point search.

void TFormMain::menuSynchronClick() {
  // The record is corrected in place: CorrectChannelSkew writes into h's own samples.
  HistoryRecord& h = state_.history;
  // Only the record's own copy is ever corrected, so the display must be
  // showing it.
  const bool shown =
      menuSelectFault->isChecked() && state_.display.DispData != nullptr && state_.display.DispData == h.Samples.data();
  // A refusal goes into a message box and leaves the record and the display untouched.
  const SkewPreconditions pre{shown, state_.RunState};
  if (const std::optional<std::string> refusal = SkewRefusal(pre, h)) {
    services_.ui.MessageBox(*refusal, std::string(kSkewRefusalCaption), platform::MsgButtons::OkCancel);
    return;
  }
  // The delay offered in the box is also handed to SkewDelayFromAnswer along with the typed text.
  const double offered = DefaultSkewDelay(h);
  const std::optional<std::string> answer =
      services_.ui.InputBox("通道同步化参数", "请输入通道间时间延迟(微秒)    ", SkewDelayText(offered));
  if (!answer) return;  // Cancel leaves the record as it is
  // Only a correction that reports success asks the main view and the second display to repaint.
  if (!CorrectChannelSkew(h, SkewDelayFromAnswer(*answer, offered))) return;
  state_.wave.RepaintRequested = 1;
  RequestSecondDispRepaint();
}

void TFormMain::menuSearchAlgorithmClick() {
  if (!menuSelectFault->isChecked()) {
    PostStatusText("错误：请先选中历史数据!");
    return;
  }
  // The search runs only in history mode; the points of any earlier search are cleared before the
  // new result replaces them.
  state_.foundPoints.TriggerPointCount = 0;
  const TriggerPointSearchResult result = SearchTriggerPoints(state_.config, state_.torque, state_.layout,
                                                              state_.display, menuHarmonicAccurate->isChecked());
  // The search's run-log lines are written before its points are stored.
  for (const std::string& entry : result.runLog) AppendRunLog(entry);
  state_.foundPoints = result.found;
  // Finding points only requests a repaint; finding none shows the search's own status text
  // instead.
  if (result.found.TriggerPointCount > 0) {
    state_.wave.RepaintRequested = 1;
  } else {
    PostStatusText(result.statusText);
  }
}

// Playback.

void TFormMain::StartOrStopPlayback(int32_t direction) {
  // Any play click while playing stops playback, whatever its direction. For example, pressing
  // play-back during forward play stops it rather than reversing.
  if (state_.PlaybackDirection != kPlayStopped) {
    StopPlayback();
    return;
  }
  // The click has toggled the button; it goes down only when playing.
  ToolButtonPlayForward->setChecked(false);
  ToolButtonPlayBack->setChecked(false);
  // PlayStartRefusal looks at whether a valid display exists and at the run state; a refusal
  // leaves both buttons up and the timer off.
  if (const std::optional<std::string> refusal = PlayStartRefusal(state_.display.DispValid, state_.RunState)) {
    PostStatusText(*refusal);
    return;
  }
  // TimerPlayTimer reads this direction on every tick.
  state_.PlaybackDirection = direction;
  (direction == kPlayEarlier ? ToolButtonPlayForward : ToolButtonPlayBack)->setChecked(true);
  TimerPlay->setInterval(state_.view.AutoPlayInterval);
  TimerPlay->start();
}

void TFormMain::ToolButtonPlayForwardClick() { StartOrStopPlayback(kPlayEarlier); }

void TFormMain::ToolButtonPlayBackClick() { StartOrStopPlayback(kPlayLater); }

// The menu commands share the buttons' toggle, so they also stop playback that is already running.
void TFormMain::menuPlayForwardClick() { ToolButtonPlayForwardClick(); }

void TFormMain::menuPlayBackClick() { ToolButtonPlayBackClick(); }

// The only place playback ends. It is called by a second click, by a tick when the display is gone
// or a run is on, and when PlaybackTick reports the end.
void TFormMain::StopPlayback() {
  state_.PlaybackDirection = kPlayStopped;
  ToolButtonPlayForward->setChecked(false);
  ToolButtonPlayBack->setChecked(false);
  TimerPlay->stop();
}

// Each tick moves the horizontal bar by one step in the stored direction and redraws.
void TFormMain::TimerPlayTimer() {
  if (printJobOpen_) return;  // the job holds the view's range
  const DisplayDescriptor& d = state_.display;
  WaveViewState& v = state_.wave;
  // Playback needs valid data and an idle recorder; if either is lost, for example when a run
  // starts, playback stops.
  if (d.DispValid == 0 || state_.RunState != kRunIdle) {
    StopPlayback();
    return;
  }
  // The text grid and the run log suspend the scrolling; the timer runs on.
  if (v.ViewMode != 0) return;
  // The step is computed again on every tick, so a new AutoPlayInc applies from the next tick.
  const int32_t step = PlaybackStep(v.DisplayWidth, state_.view.AutoPlayInc);
  const PlaybackMove move =
      PlaybackTick(state_.PlaybackDirection, HScrollBar_XPosition->value(), step, d.DispPoints, v.DisplayWidth);
  // Even at the end, the last position from PlaybackTick is applied, so the view lands on the edge
  // it reached.
  if (move.stop) StopPlayback();
  HScrollBar_XPosition->setValue(move.position);
  HScrollBar_XPositionChange();  // also when the bar stood there already
  RepaintView();
}

// Changes only the stored interval and its caption; a running timer keeps its interval until
// playback starts again.
void TFormMain::menuSpeedPlayClick() {
  MainViewSettings& s = state_.view;
  s.AutoPlayInterval = FasterPlayInterval(s.AutoPlayInterval);
  menuPlayInterval->setText(Q(PlayIntervalCaption(s.AutoPlayInterval)));
}

void TFormMain::menuSlowPlayClick() {
  MainViewSettings& s = state_.view;
  s.AutoPlayInterval = SlowerPlayInterval(s.AutoPlayInterval);
  menuPlayInterval->setText(Q(PlayIntervalCaption(s.AutoPlayInterval)));
}

// A cancelled box passes an empty answer; PlayIntervalFromAnswer gets the current interval with
// it, and the caption is refreshed in every case.
void TFormMain::menuPlayIntervalClick() {
  MainViewSettings& s = state_.view;
  const std::optional<std::string> answer =
      services_.ui.InputBox("设置播放时间间隔", "间隔(ms):   ", std::to_string(s.AutoPlayInterval));
  s.AutoPlayInterval = PlayIntervalFromAnswer(answer, s.AutoPlayInterval);
  menuPlayInterval->setText(Q(PlayIntervalCaption(s.AutoPlayInterval)));
}

// Same scheme for the step: PlayIncFromAnswer decides from the answer and the current value, and
// the caption shows the result.
void TFormMain::menuPlayIncClick() {
  MainViewSettings& s = state_.view;
  const std::optional<std::string> answer =
      services_.ui.InputBox("设置播放移动幅度", "整屏的1/?:   ", std::to_string(s.AutoPlayInc));
  s.AutoPlayInc = PlayIncFromAnswer(answer, s.AutoPlayInc);
  menuPlayInc->setText(Q(PlayIncCaption(s.AutoPlayInc)));
}

}  // namespace quelvar
