#include "analysis/FormMatEng.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/AnalysisPanelEdits.h"
#include "analysis/FormAnalysisResult.h"
#include "common/DialogNumbers.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

constexpr int kDesignedLeft = 240, kDesignedTop = 180, kDesignedWidth = 440, kDesignedHeight = 238;
constexpr int kBodyHeight = 212;  // the controls' area: the lowest row ends at 204
constexpr int32_t kDesignedFftOrder = 8;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int x, int y, int w = 100) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  button->setGeometry(x, y, w, 26);
  return button;
}

QLineEdit* Edit(QWidget* parent, const char* name, const char* text, int x, int y, int w) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
  edit->setObjectName(name);
  edit->setGeometry(x, y, w, 24);
  return edit;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption, int x, int y, int w = 60) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(name);
  label->setGeometry(x, y + 2, w, 20);
  return label;
}

// The hourglass while an analysis runs; the sequence pairs every show with
// a restore.
void ShowBusy(bool busy) {
  if (busy)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

}  // namespace

TFormMatEng::TFormMatEng(AppState& state, platform::RegistryStore& registry, MainWindowPort& main, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), registry_(registry), main_(main) {
  setObjectName("FormMatEng");
  setWindowTitle(QStringLiteral("MATLAB环境信号处理面板"));
  auto* body = new QWidget(this);
  body->setObjectName("PanelBody");
  ButtonStart = Button(body, "ButtonStart", "启动MATLAB", 10, 10);
  ButtonSend = Button(body, "ButtonSend", "AD值送MATLAB", 115, 10);
  ButtonExit = Button(body, "ButtonExit", "退出", 330, 10);
  CheckBoxOrigAD = new QCheckBox(QStringLiteral("原始量"), body);
  CheckBoxOrigAD->setObjectName("CheckBoxOrigAD");
  CheckBoxOrigAD->setGeometry(12, 44, 80, 22);
  CheckBoxDirectDisp = new QCheckBox(QStringLiteral("独立图形"), body);
  CheckBoxDirectDisp->setObjectName("CheckBoxDirectDisp");
  CheckBoxDirectDisp->setGeometry(100, 44, 100, 22);
  ButtonDispSpect = Button(body, "ButtonDispSpect", "谱图窗口", 220, 42);
  LabelChn1 = Label(body, "LabelChn1", "处理通道", 12, 78);
  EditChn1 = Edit(body, "EditChn1", "0", 74, 78, 50);
  UpDownChn1 = new EditUpDown(0, 0, body);
  UpDownChn1->setObjectName("UpDownChn1");
  UpDownChn1->setGeometry(124, 78, 18, 24);
  LabelChn2 = Label(body, "LabelChn2", "第二通道", 160, 78);
  EditChn2 = Edit(body, "EditChn2", "0", 222, 78, 50);
  UpDownChn2 = new EditUpDown(0, 0, body);
  UpDownChn2->setObjectName("UpDownChn2");
  UpDownChn2->setGeometry(272, 78, 18, 24);
  LabelFFT = Label(body, "LabelFFT", "FFT点数", 12, 110);
  EditFFT = Edit(body, "EditFFT", "256", 74, 110, 68);
  EditFFTOrder = Edit(body, "EditFFTOrder", "8", 142, 110, 30);
  EditFFTOrder->hide();
  UpDownFFT = new EditUpDown(kPanelFftMinOrder, kPanelFftMaxOrder, body);
  UpDownFFT->setObjectName("UpDownFFT");
  UpDownFFT->setGeometry(142, 110, 18, 24);
  UpDownFFT->Position = kDesignedFftOrder;
  UpDownFFT->hide();
  LabelOrder = Label(body, "LabelOrder", "阶", 180, 110, 20);
  LabelOrder->hide();
  EditOrder = Edit(body, "EditOrder", "10", 200, 110, 40);
  EditOrder->hide();
  ButtonPSD = Button(body, "ButtonPSD", "求功率谱", 10, 146);
  ButtonCPSD = Button(body, "ButtonCPSD", "求互功率谱", 115, 146);
  ButtonCohere = Button(body, "ButtonCohere", "求相干函数", 220, 146);
  ButtonPBurg = Button(body, "ButtonPBurg", "Berg法的谱", 325, 146);
  ButtonPBurg->hide();
  ButtonTransfer = Button(body, "ButtonTransfer", "求传递函数", 10, 178);
  ButtonAutoCorr = Button(body, "ButtonAutoCorr", "求自相关", 115, 178);
  ButtonCorr = Button(body, "ButtonCorr", "求互相关", 220, 178);
  ButtonPSD->setToolTip(QStringLiteral("处理通道的功率谱函数"));
  ButtonCPSD->setToolTip(QStringLiteral("处理通道与第二通道之间的互功率谱"));
  ButtonCohere->setToolTip(QStringLiteral("处理通道与第二通道之间的相干函数"));
  ButtonTransfer->setToolTip(QStringLiteral("处理通道对第二通道的传递函数"));
  ButtonAutoCorr->setToolTip(QStringLiteral("处理通道的自相关函数"));
  ButtonCorr->setToolTip(QStringLiteral("处理通道与第二通道之间的互相关"));
  ButtonSend->setEnabled(false);
  ButtonDispSpect->setEnabled(false);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  // The text wraps, so that a long reason is read whole; the panel grows to
  // hold its lines and the controls keep their room.
  StatusText = new QLabel(StatusBar1);
  StatusText->setObjectName("StatusText");
  StatusText->setWordWrap(true);
  // One line of the panel's texts, Latin and Chinese alike, as the label
  // measures a text.
  statusLineHeight_ = StatusText->fontMetrics()
                          .boundingRect(QRect(0, 0, 10000, 1000), Qt::TextWordWrap, QStringLiteral("启动MATLAB"))
                          .height();
  StatusText->setFixedHeight(statusLineHeight_);
  StatusBar1->addWidget(StatusText, 1);
  body->setMinimumHeight(kBodyHeight);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(body, 1);
  layout->addWidget(StatusBar1);

  connect(ButtonStart, &QPushButton::clicked, this, [this] { ButtonStartClick(); });
  connect(ButtonSend, &QPushButton::clicked, this, [this] { ButtonSendClick(); });
  connect(ButtonExit, &QPushButton::clicked, this, [this] { ButtonExitClick(); });
  connect(CheckBoxDirectDisp, &QCheckBox::clicked, this, [this] { CheckBoxDirectDispClick(); });
  connect(ButtonDispSpect, &QPushButton::clicked, this, [this] { ButtonDispSpectClick(); });
  // The edits are read when left: a number is only complete then.
  connect(EditChn1, &QLineEdit::editingFinished, this, [this] { EditChn1Change(); });
  connect(EditChn2, &QLineEdit::editingFinished, this, [this] { EditChn2Change(); });
  connect(EditFFT, &QLineEdit::editingFinished, this, [this] { EditFFTChange(); });
  connect(EditFFTOrder, &QLineEdit::editingFinished, this, [this] { EditFFTOrderChange(); });
  UpDownChn1->onChange = [this](int32_t position) {
    EditChn1->setText(QString::number(position));
    EditChn1Change();
  };
  UpDownChn2->onChange = [this](int32_t position) {
    EditChn2->setText(QString::number(position));
    EditChn2Change();
  };
  UpDownFFT->onChange = [this](int32_t position) {
    EditFFTOrder->setText(QString::number(position));
    EditFFTOrderChange();
  };
  const std::pair<QPushButton*, void (TFormMatEng::*)()> analyses[] = {
      {ButtonPSD, &TFormMatEng::ButtonPSDClick},           {ButtonCPSD, &TFormMatEng::ButtonCPSDClick},
      {ButtonPBurg, &TFormMatEng::ButtonPBurgClick},       {ButtonCohere, &TFormMatEng::ButtonCohereClick},
      {ButtonTransfer, &TFormMatEng::ButtonTransferClick}, {ButtonAutoCorr, &TFormMatEng::ButtonAutoCorrClick},
      {ButtonCorr, &TFormMatEng::ButtonCorrClick},
  };
  for (const auto& [button, handler] : analyses) {
    connect(button, &QPushButton::clicked, this, [this, h = handler] { (this->*h)(); });
  }
  FormCreate();
}

TFormMatEng::~TFormMatEng() {
  // A start still running, and pending calls, are given up and their
  // workers joined while the panel is whole; the answers they posted are
  // dropped with the panel. Calls the library cannot give up are waited for.
  caller_.Abandon();
  if (callsBusy_) sequence_.Drop(Hooks());
  starter_.Abandon();
  FormDestroy();
}

void TFormMatEng::FormCreate() {
  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormMatEng");
  if (state_.startup.EngineLoaded == 1) Session.Entries = BindEngineEntries(state_.startup.EngineModule);
  Session.EngineStarted = 0;
  ShowStatus(kEngineStartPrompt);
  ButtonSend->setEnabled(false);
  SetAnalysisButtons(false);
}

void TFormMatEng::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // The engine stays started: the library closes it when it is unloaded.
  // The place is kept without the status's extra lines: the next text may
  // need none.
  WindowGeometry place = CurrentWindowPlace(*this);
  place.Height -= std::max(StatusText->minimumHeight() - statusLineHeight_, 0);
  WriteWindowGeometry(registry_, state_.startup.AppKeyName, "FormMatEng", place);
}

void TFormMatEng::FormActivate() {
  // A failure or refusal on show stays until the next command: the
  // activation updates the edits and hints but does not cover it.
  activating_ = true;
  EditChn1Change();
  EditChn2Change();
  const std::string points = std::to_string(state_.wave.DisplayWidth);
  EditFFT->setToolTip(Q("数据点数:" + points));
  ShowStatus(state_.display.DispValid != 0 ? "提示:处理的数据点数=" + points : "警告:没有AD数据可供处理!");
  activating_ = false;
  // While the engine starts, the status keeps saying so.
  if (StartPending()) ShowStatus(ButtonStart->isEnabled() ? kEngineStartingText : kEngineCancellingText);
  // While the engine calculates, the status keeps its last step.
  if (CallsPending()) ShowPendingStatus();
}

void TFormMatEng::FormHide() {
  // Nobody is left to wait for a start or a command under way, and an engine
  // that hangs would run on until its time-out: closing gives it up as
  // "取消启动" / "取消计算" do; the answer still comes back here.
  GiveUpPending();
  if (resultWindow_ == nullptr || !resultWindow_->isVisible()) return;
  resultWindow_->hide();
  main_.SetSpectrumViewAvailable(false);
}

bool TFormMatEng::GiveUpPending() {
  if (CallsPending()) {
    // "取消计算": the button waits for the worker's answer. Without the
    // library's cancel it is off: the library must not be closed under a
    // command.
    if (!caller_.CanCancel()) return true;
    caller_.Cancel();
    ButtonStart->setEnabled(false);
    ShowPendingStatus();
    return true;
  }
  if (StartPending()) {
    // "取消启动": the button waits for the worker's answer.
    starter_.Cancel();
    ButtonStart->setEnabled(false);
    ShowStatus(kEngineCancellingText);
    return true;
  }
  return false;
}

void TFormMatEng::ButtonStartClick() {
  statusHeld_ = false;
  if (GiveUpPending()) return;
  if (Session.EngineStarted != 0) {
    CloseEngineSession(Session, Hooks());
    ShowEngineState(false);
    return;
  }
  if (Session.Entries.InitialEngine == nullptr) {
    ShowStatus(kEngineNoStartEntryText);
    return;
  }
  // The engine may take long to start (or hang until its time-out): the
  // start runs on a worker, its answer comes back to this thread.
  starter_.Begin(Session.Entries, [this] {
    QMetaObject::invokeMethod(
        this, [this] { StartFinished(); }, Qt::QueuedConnection);
  });
  ButtonStart->setText(QStringLiteral("取消启动"));
  ShowStatus(kEngineStartingText);
}

void TFormMatEng::StartFinished() {
  if (!StartPending()) return;
  const EngineStartResult result = starter_.Finish();
  ButtonStart->setEnabled(true);
  ShowEngineState(ApplyEngineStart(Session, result, Hooks()));
}

void TFormMatEng::ShowEngineState(bool started) {
  ButtonStart->setText(started ? QStringLiteral("关闭MATLAB") : QStringLiteral("启动MATLAB"));
  ButtonSend->setEnabled(started);
  SetAnalysisButtons(started);
}

void TFormMatEng::ButtonSendClick() {
  if (CallsPending() || StartPending()) return;
  statusHeld_ = false;
  analysing_ = false;
  Launch(sequence_.BeginSend(Session, state_, CheckBoxOrigAD->isChecked(), Hooks()));
}

// The library's calls may take long (or hang until its time-out): they run
// on a worker, their answers are applied back on this thread.
void TFormMatEng::Launch(EngineOutcome outcome) {
  if (outcome != EngineOutcome::kPending) {
    SetCallsPending(false);
    // The engine went under a call: the sequence has closed it.
    if (outcome == EngineOutcome::kLost) ShowEngineState(false);
    if (analysing_ && outcome == EngineOutcome::kShown && analysis_ != EngineAnalysis::kBurg) {
      main_.SetSpectrumViewAvailable(true);
    }
    return;
  }
  SetCallsPending(true);
  pendingStatus_ = lastStatus_;
  caller_.Begin(
      Session.Entries.CancelEngineCommand, [this] { sequence_.RunCalls(); },
      [this] {
        QMetaObject::invokeMethod(
            this, [this] { CallsFinished(); }, Qt::QueuedConnection);
      });
  ShowPendingStatus();
}

void TFormMatEng::CallsFinished() {
  if (!caller_.Pending()) return;
  caller_.Finish();
  if (caller_.Cancelled()) {
    CallsCancelled();
    return;
  }
  ShowStatus(pendingStatus_);
  Launch(sequence_.Resume(Session, Hooks()));
}

// The answers of given-up calls are dropped; the engine ends closed.
void TFormMatEng::CallsCancelled() {
  sequence_.Drop(Hooks());
  SetCallsPending(false);
  CloseCancelledEngine(Session, Hooks());
  ShowEngineState(false);
}

void TFormMatEng::SetCallsPending(bool pending) {
  if (pending == callsBusy_) {
    // Already so between two steps.
    ApplyAnalysisButtons();
    return;
  }
  callsBusy_ = pending;
  if (pending) {
    startWasEnabled_ = ButtonStart->isEnabled();
    startWasText_ = ButtonStart->text();
    sendWasEnabled_ = ButtonSend->isEnabled();
    // The start button becomes "取消计算" when the library can give calls up.
    const bool cancellable = Session.Entries.CancelEngineCommand != nullptr;
    if (cancellable) ButtonStart->setText(QStringLiteral("取消计算"));
    ButtonStart->setEnabled(cancellable && startWasEnabled_);
    ButtonSend->setEnabled(false);
  } else {
    ButtonStart->setText(startWasText_);
    ButtonStart->setEnabled(startWasEnabled_);
    ButtonSend->setEnabled(sendWasEnabled_);
  }
  ApplyAnalysisButtons();
}

void TFormMatEng::ShowPendingStatus() {
  ShowStatus(caller_.Cancelled() ? std::string(kEngineCancellingCommandText) : kEngineWaitingPrefix + pendingStatus_);
}

void TFormMatEng::ChannelChange(int32_t edit, QLineEdit* editBox, EditUpDown* upDown, const char* statusPrefix) {
  // An edit of the user's is a command; the activation's run is not.
  if (!activating_) statusHeld_ = false;
  const int32_t analog = std::clamp(state_.config.Analog_Num, 0, kMaxAnalogChannels);
  const PanelChannel c =
      ResolvePanelChannel(edit, editBox->text().toStdString(), analog, state_.display.DataSourceMode, state_.oscilTool);
  editBox->setText(QString::number(c.channel));
  upDown->Max = std::max(analog - 1, 0);
  upDown->Position = c.channel;
  if (!c.analog) {
    editBox->setToolTip(QStringLiteral("通道名:"));
    ShowStatus(analog == 0 ? kPanelNoAnalogText : kPanelSwitchChannelText);
    return;
  }
  const std::string& name = state_.config.AnalogChannelTable[static_cast<size_t>(c.channel)].ChnName;
  editBox->setToolTip(Q("通道名:" + name));
  ShowStatus(statusPrefix + name);
}

void TFormMatEng::EditChn1Change() { ChannelChange(1, EditChn1, UpDownChn1, "提示:处理通道的名称为:"); }

void TFormMatEng::EditChn2Change() { ChannelChange(2, EditChn2, UpDownChn2, "提示:第二处理通道的名称为:"); }

void TFormMatEng::EditFFTChange() {
  const int32_t points = RoundFftPoints(EditFFT->text().toStdString(), kPanelFftMinPoints);
  EditFFT->setText(QString::number(points));
}

void TFormMatEng::EditFFTOrderChange() {
  const int32_t order = ParseDialogInteger(EditFFTOrder->text().toStdString()).value_or(kDesignedFftOrder);
  EditFFT->setText(QString::number(FftPointsOfOrder(order)));
}

void TFormMatEng::CheckBoxDirectDispClick() {
  const bool checked = CheckBoxDirectDisp->isChecked();
  Session.DirectDisplay = checked ? 1 : 0;
  if (checked) main_.SetSpectrumViewAvailable(true);
  ButtonDispSpect->setEnabled(checked);
}

void TFormMatEng::ButtonDispSpectClick() {
  if (resultWindow_ == nullptr) return;
  resultWindow_->show();
  resultWindow_->raise();
}

void TFormMatEng::Analyse(EngineAnalysis analysis) {
  if (CallsPending() || StartPending()) return;
  statusHeld_ = false;
  EngineAnalysisRequest request;
  request.Analysis = analysis;
  request.Chn1Text = EditChn1->text().toStdString();
  request.Chn2Text = EditChn2->text().toStdString();
  request.FftText = EditFFT->text().toStdString();
  request.OrderText = EditOrder->text().toStdString();
  request.OrigAD = CheckBoxOrigAD->isChecked();
  analysis_ = analysis;
  analysing_ = true;
  Launch(sequence_.BeginAnalysis(Session, state_, request, Hooks()));
}

void TFormMatEng::SetAnalysisButtons(bool enabled) {
  std::fill(std::begin(analysisWanted_), std::end(analysisWanted_), enabled);
  ApplyAnalysisButtons();
}

void TFormMatEng::ApplyAnalysisButtons() {
  QPushButton* const buttons[kEngineAnalyses] = {ButtonPSD,      ButtonCPSD,     ButtonPBurg, ButtonCohere,
                                                 ButtonTransfer, ButtonAutoCorr, ButtonCorr};
  for (int32_t i = 0; i < kEngineAnalyses; ++i) buttons[i]->setEnabled(analysisWanted_[i] && !callsBusy_);
}

void TFormMatEng::DataSent() {
  SetAnalysisButtons(true);
  analysisWanted_[static_cast<int32_t>(EngineAnalysis::kBurg)] = false;
  ApplyAnalysisButtons();
}

void TFormMatEng::ShowStatus(const std::string& text) {
  if (activating_ && statusHeld_) return;
  lastStatus_ = text;
  StatusText->setText(Q(text));
  FitStatusText();
  // Each step's text shows while the engine works on the next.
  StatusBar1->repaint();
}

void TFormMatEng::FitStatusText() {
  // Before the first show the label has no width of its own yet.
  if (!isVisible()) return;
  const int lines = std::max(StatusText->heightForWidth(StatusText->width()), statusLineHeight_);
  // Its set height, not its present one: the layout applies the set one later.
  const int grow = lines - StatusText->minimumHeight();
  if (grow == 0) return;
  StatusText->setFixedHeight(lines);
  // The panel changes by the text's change, so the controls keep theirs.
  resize(width(), height() + grow);
}

void TFormMatEng::ShowFailure(const std::string& text) {
  statusHeld_ = false;
  ShowStatus(text);
  statusHeld_ = true;
}

EnginePanelHooks TFormMatEng::Hooks() {
  EnginePanelHooks h;
  h.Status = [this](const std::string& text) { ShowStatus(text); };
  h.Failure = [this](const std::string& text) { ShowFailure(text); };
  h.Busy = ShowBusy;
  h.Sent = [this] { DataSent(); };
  h.ClearResult = [this] {
    if (resultWindow_ != nullptr) resultWindow_->Result.Valid = 0;
  };
  h.HandOver = [this](int32_t kind, const std::vector<double>& x, const std::vector<double>& y, const std::string& a,
                      const std::string& b) {
    return resultWindow_ != nullptr && HandOverAnalysisResult(*resultWindow_, kind, x, y, a, b);
  };
  return h;
}

void TFormMatEng::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  FormActivate();
  FitStatusText();
}

void TFormMatEng::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Another width may need another number of lines.
  if (event->size().width() != event->oldSize().width()) FitStatusText();
}

void TFormMatEng::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  if (!event->spontaneous()) FormHide();
}

void TFormMatEng::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

}  // namespace quelvar
