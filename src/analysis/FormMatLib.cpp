/*
 * Builds the standalone signal-processing panel, keeps its channel and FFT edits consistent, and
 * hands the shown AD data to a bound signal library for saving or one of the analyses. The
 * constructor lays out the widgets, wires each edit and button to its handler, and ends with
 * FormCreate, which places the window and binds the library's entry points into entries_. Every
 * analysis and every save first runs ButtonSetArrayClick, which prepares the data afresh and sets
 * LibraryDataPrepared; only then does the library get called. Results go to the result window set
 * through resultWindow_. Status text goes through SetStatus and ShowResult, where resultHeld_
 * keeps an outcome on show while activation refreshes the hints.
 */
#include "analysis/FormMatLib.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <optional>

#include "analysis/EditUpDown.h"
#include "analysis/FormAnalysisResult.h"
#include "common/DialogNumbers.h"
#include "platform/BoundedPathCheck.h"
#include "platform/RegularFileTarget.h"
#include "platform/UiHost.h"
#include "platform/WriteFailure.h"
#include "platform/qt/QtText.h"
#include "platform/qt/StatusLine.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

// The panel's place and size as designed.
constexpr int kDesignedLeft = 300;
constexpr int kDesignedTop = 200;
constexpr int kDesignedWidth = 330;
constexpr int kDesignedHeight = 300;

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint = nullptr) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  if (hint != nullptr) button->setToolTip(QString::fromUtf8(hint));
  return button;
}

QLineEdit* Edit(QWidget* parent, const char* name, const char* text) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
  edit->setObjectName(name);
  return edit;
}

QLabel* Label(QWidget* parent, const char* name, const char* caption) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(name);
  return label;
}

// The range is set before the value, so the position is clamped into [low, high] rather than into
// the spin box's default range.
QSpinBox* UpDown(QWidget* parent, const char* name, int low, int high, int position) {
  auto* upDown = new QSpinBox(parent);
  upDown->setObjectName(name);
  upDown->setRange(low, high);
  upDown->setValue(position);
  return upDown;
}

// A channel edit and its up-down arrows as one control: the arrows sit
// against the edit's right edge, at its height.
QWidget* EditWithArrows(QWidget* parent, QLineEdit* edit, EditUpDown* arrows) {
  auto* control = new QWidget(parent);
  auto* row = new QHBoxLayout(control);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(edit, 1);
  row->addWidget(arrows);
  // The arrows take the edit's preferred height, so the pair reads as one row of the grid.
  arrows->setFixedHeight(edit->sizeHint().height());
  return control;
}

// Signals are blocked so the rewrite does not fire textChanged back into a handler. EditFFTOrder,
// for one, would run EditFFTOrderChange again. Text that is already equal is left alone, so the
// cursor is not reset.
void SetQuietly(QLineEdit* edit, const std::string& text) {
  const QSignalBlocker quiet(edit);
  if (edit->text() != Q(text)) edit->setText(Q(text));
}

// The hourglass while the library works, restored on every path.
class WaitCursor {
 public:
  // The override cursor is a stack: each construction pushes one and its destructor pops it, so
  // early returns restore the cursor too.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Qt::Window makes the panel a top-level window even with a parent.
TFormMatLib::TFormMatLib(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui, MainWindowPort& main,
                         QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), registry_(registry), ui_(ui), main_(main) {
  setObjectName("FormMatLib");
  setWindowTitle(QStringLiteral("独立信号处理面板"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 0);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);

  LabelChn1 = Label(this, "LabelChn1", "处理通道");
  EditChn1 = Edit(this, "EditChn1", "0");
  // This range is only a starting one; ChannelChange sets Min and Max from the analog channel
  // count.
  UpDownChn1 = new EditUpDown(-1, 1, this);
  UpDownChn1->setObjectName("UpDownChn1");
  LabelChn2 = Label(this, "LabelChn2", "第二通道");
  EditChn2 = Edit(this, "EditChn2", "0");
  UpDownChn2 = new EditUpDown(-1, 1, this);
  UpDownChn2->setObjectName("UpDownChn2");
  LabelFFT = Label(this, "LabelFFT", "FFT点数");
  EditFFT = Edit(this, "EditFFT", "256");
  EditFFTOrder = Edit(this, "EditFFTOrder", "8");
  // The spin box counts FFT orders, not points, and wraps at either end. It and EditFFTOrder are
  // hidden, so the user normally types the point count into EditFFT.
  UpDownFFT = UpDown(this, "UpDownFFT", kPanelFftMinOrder, kPanelFftMaxOrder, 8);
  UpDownFFT->setWrapping(true);
  EditFFTOrder->hide();
  UpDownFFT->hide();
  LabelOrder = Label(this, "LabelOrder", "阶");
  EditOrder = Edit(this, "EditOrder", "10");
  LabelOrder->hide();
  EditOrder->hide();

  ButtonPSD = Button(this, "ButtonPSD", "功率谱", "处理通道的功率谱");
  ButtonCPSD = Button(this, "ButtonCPSD", "互功率谱", "处理通道与第二通道之间的互功率谱");
  ButtonPBurg = Button(this, "ButtonPBurg", "Burg法谱");
  ButtonPBurg->hide();
  ButtonCohere = Button(this, "ButtonCohere", "相干函数", "处理通道与第二通道之间的相干函数");
  ButtonTransfer = Button(this, "ButtonTransfer", "传递函数", "处理通道对第二通道的传递函数");
  ButtonAutoCorr = Button(this, "ButtonAutoCorr", "自相关", "处理通道的自相关");
  ButtonCorr = Button(this, "ButtonCorr", "互相关", "处理通道与第二通道之间的互相关");
  ButtonSaveAD = Button(this, "ButtonSaveAD", "AD数据按MATLAB格式存盘");
  ButtonSaveSpectrum = Button(this, "ButtonSaveSpectrum", "谱分析数据存盘", "此功能未实现");
  // It has no command; disabled rather than a button that silently does nothing.
  ButtonSaveSpectrum->setEnabled(false);
  ButtonSetArray = Button(this, "ButtonSetArray", "按MATLAB格式组织AD数据");
  ButtonSetArray->hide();
  ButtonExit = Button(this, "ButtonExit", "退出");
  CheckBox1 = new QCheckBox(QStringLiteral("实时谱数据"), this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->hide();

  grid->addWidget(LabelChn1, 0, 0);
  grid->addWidget(EditWithArrows(this, EditChn1, UpDownChn1), 0, 1, 1, 2);
  grid->addWidget(ButtonPSD, 0, 3);
  grid->addWidget(LabelChn2, 1, 0);
  grid->addWidget(EditWithArrows(this, EditChn2, UpDownChn2), 1, 1, 1, 2);
  grid->addWidget(ButtonCPSD, 1, 3);
  grid->addWidget(LabelFFT, 2, 0);
  grid->addWidget(EditFFT, 2, 1);
  // EditFFTOrder and UpDownFFT share one cell; both are hidden.
  grid->addWidget(EditFFTOrder, 2, 2);
  grid->addWidget(UpDownFFT, 2, 2);
  grid->addWidget(ButtonCohere, 2, 3);
  grid->addWidget(LabelOrder, 3, 0);
  grid->addWidget(EditOrder, 3, 1);
  grid->addWidget(ButtonPBurg, 3, 2);
  grid->addWidget(ButtonTransfer, 3, 3);
  grid->addWidget(CheckBox1, 4, 0, 1, 2);
  grid->addWidget(ButtonAutoCorr, 4, 3);
  grid->addWidget(ButtonCorr, 5, 3);
  grid->addWidget(ButtonSaveAD, 6, 0, 1, 3);
  grid->addWidget(ButtonSetArray, 6, 3);
  grid->addWidget(ButtonSaveSpectrum, 7, 0, 1, 3);
  grid->addWidget(ButtonExit, 7, 3);
  layout->addStretch(1);
  // statusLine_ is the label that SetStatus writes and StatusText reads.
  statusLine_ = platform::AddStatusLine(this, StatusBar1);
  layout->addWidget(StatusBar1);

  // editingFinished fires on Enter or on losing focus, so a channel is resolved once per entry,
  // not per keystroke.
  connect(EditChn1, &QLineEdit::editingFinished, this, [this] { EditChn1Change(); });
  connect(EditChn2, &QLineEdit::editingFinished, this, [this] { EditChn2Change(); });
  // An arrow step writes the new position into the edit quietly, then resolves it exactly as a
  // typed channel.
  UpDownChn1->onChange = [this](int32_t position) {
    SetQuietly(EditChn1, std::to_string(position));
    EditChn1Change();
  };
  UpDownChn2->onChange = [this](int32_t position) {
    SetQuietly(EditChn2, std::to_string(position));
    EditChn2Change();
  };
  connect(EditFFT, &QLineEdit::editingFinished, this, [this] { EditFFTChange(); });
  connect(EditFFTOrder, &QLineEdit::textChanged, this, [this] { EditFFTOrderChange(); });
  // Spinning runs a chain: UpDownFFT sets EditFFTOrder's text, whose textChanged runs
  // EditFFTOrderChange, which writes the point count into EditFFT.
  connect(UpDownFFT, &QSpinBox::valueChanged, this, [this](int v) { EditFFTOrder->setText(QString::number(v)); });
  connect(ButtonSetArray, &QPushButton::clicked, this, [this] { ButtonSetArrayClick(); });
  connect(ButtonSaveAD, &QPushButton::clicked, this, [this] { ButtonSaveADClick(); });
  connect(ButtonSaveSpectrum, &QPushButton::clicked, this, [this] { ButtonSaveSpectrumClick(); });
  connect(ButtonPSD, &QPushButton::clicked, this, [this] { ButtonPSDClick(); });
  connect(ButtonCPSD, &QPushButton::clicked, this, [this] { ButtonCPSDClick(); });
  connect(ButtonPBurg, &QPushButton::clicked, this, [this] { ButtonPBurgClick(); });
  connect(ButtonCohere, &QPushButton::clicked, this, [this] { ButtonCohereClick(); });
  connect(ButtonTransfer, &QPushButton::clicked, this, [this] { ButtonTransferClick(); });
  connect(ButtonAutoCorr, &QPushButton::clicked, this, [this] { ButtonAutoCorrClick(); });
  connect(ButtonCorr, &QPushButton::clicked, this, [this] { ButtonCorrClick(); });
  connect(ButtonExit, &QPushButton::clicked, this, [this] { ButtonExitClick(); });
  // Runs last so every widget it touches already exists.
  FormCreate();
}

// FormDestroy guards itself with destroyed_, so the place is saved once even if it was called
// before.
TFormMatLib::~TFormMatLib() { FormDestroy(); }

void TFormMatLib::FormCreate() {
  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  // The designed place is applied first, then a stored place under "FormMatLib" may replace it.
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormMatLib");
  // An entry point may be null; the save checks SaveAD before calling it.
  entries_ = BindSignalLibrary(state_.startup);
  // Stays 0 until a preparation succeeds.
  LibraryDataPrepared = 0;
  SetStatus(kLibraryFirstPrepareText);
}

void TFormMatLib::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormMatLib");
}

void TFormMatLib::FormActivate() {
  // The activation updates the edits and hints but does not cover a
  // command's outcome (a save's, after its file dialog closes).
  activating_ = true;
  EditChn1Change();
  EditChn2Change();
  const std::string width = std::to_string(state_.wave.DisplayWidth);
  EditFFT->setToolTip(Q("数据点数:" + width));
  // DispValid of zero means there is no AD data, so the hint becomes a warning.
  SetStatus(state_.display.DispValid != 0 ? "提示:处理的数据点数=" + width : "警告:没有AD数据可供处理!");
  activating_ = false;
}

void TFormMatLib::FormHide() {
  // Hides the result window along with the panel.
  if (resultWindow_ != nullptr && resultWindow_->isVisible()) resultWindow_->hide();
}

// An edit of 1 reads EditChn1; any other value reads EditChn2. The text, the analog count, the
// data source mode and the oscilloscope tool all go to ResolvePanelChannel.
PanelChannel TFormMatLib::ReadChannel(int32_t edit) const {
  const QLineEdit* e = edit == 1 ? EditChn1 : EditChn2;
  return ResolvePanelChannel(edit, e->text().toStdString(), state_.config.Analog_Num, state_.display.DataSourceMode,
                             state_.oscilTool);
}

void TFormMatLib::ChannelChange(int32_t edit) {
  QLineEdit* e = edit == 1 ? EditChn1 : EditChn2;
  EditUpDown* upDown = edit == 1 ? UpDownChn1 : UpDownChn2;
  // Clamped so a negative or oversized configured count cannot set the arrows' range or the
  // switch-table offset out of bounds.
  const int32_t analogNum = std::clamp(state_.config.Analog_Num, 0, kMaxAnalogChannels);
  const PanelChannel ch = ReadChannel(edit);
  // The edit is rewritten with the channel actually resolved, so it shows what will be analysed.
  SetQuietly(e, std::to_string(ch.channel));
  // One step beyond either end, so the edit's rule wraps the up-down.
  upDown->Min = -1;
  // With 8 analog channels the arrows reach -1 and 8, and ResolvePanelChannel decides what those
  // become.
  upDown->Max = analogNum;
  upDown->Position = ch.channel;
  std::string name;
  if (ch.analog) {
    name = LibraryChannelName(state_, ch.channel);
  } else if (const int32_t input = ch.channel - analogNum; input >= 0 && input < kMaxSwitchInputs) {
    name = state_.config.SwitchChannelTable[static_cast<size_t>(input)].SWName;
  }
  e->setToolTip(Q("通道名:" + name));
  // The checks run in order: no analog channels, then a switch channel, then the channel's name.
  if (analogNum <= 0)
    SetStatus(kPanelNoAnalogText);
  else if (!ch.analog)
    SetStatus(kPanelSwitchChannelText);
  else
    SetStatus((edit == 1 ? "提示:处理通道的名称为:" : "提示:第二处理通道的名称为:") + name);
}

void TFormMatLib::EditChn1Change() { ChannelChange(1); }

void TFormMatLib::EditChn2Change() { ChannelChange(2); }

// Text that does not parse falls back to kLibraryUnparsedFftPoints; the rounded count replaces
// what was typed.
void TFormMatLib::EditFFTChange() {
  SetQuietly(EditFFT, std::to_string(RoundFftPoints(EditFFT->text().toStdString(), kLibraryUnparsedFftPoints)));
}

void TFormMatLib::EditFFTOrderChange() {
  // An order that does not parse counts as kPanelFftMinOrder.
  const int32_t order = ParseDialogInteger(EditFFTOrder->text().toStdString()).value_or(kPanelFftMinOrder);
  SetQuietly(EditFFT, std::to_string(FftPointsOfOrder(order)));
}

// The flag and the result kind are cleared first, so a failed preparation leaves nothing marked as
// prepared.
void TFormMatLib::ButtonSetArrayClick() {
  LibraryDataPrepared = 0;
  if (resultWindow_ != nullptr) resultWindow_->Result.Kind = kAnalysisNone;
  // "Preparing" is shown only when there is AD data; otherwise the preparation's own status says
  // why it failed.
  if (state_.display.DispValid != 0) SetStatus(kLibraryPreparingText);
  const LibraryPreparation prep = PrepareLibraryData(entries_, state_);
  ShowResult(prep.status);
  if (!prep.prepared) return;
  ButtonSaveAD->setEnabled(true);
  LibraryDataPrepared = 1;
}

void TFormMatLib::ButtonSaveADClick() {
  // The data is prepared again before every save, so the file holds what is shown now.
  ButtonSetArrayClick();
  if (LibraryDataPrepared == 0) {
    ShowResult(kLibraryNothingPreparedText);
    return;
  }
  platform::FileDialogRequest request;
  request.title = kLibrarySaveTitle;
  request.initialDir = state_.startup.DialogInitialDir;
  request.defaultExt = kLibrarySaveExt;
  request.filter = kLibrarySaveFilter;
  request.fileName.clear();
  const std::optional<std::string> path = ui_.SaveFileName(request);
  // A cancelled dialog returns with the status unchanged.
  if (!path) return;
  // The library opens what it is given: a FIFO there would stop the window.
  // Looked at on a thread of its own: a folder on a share that hangs is
  // refused rather than handed to the library on the window's thread.
  const std::optional<bool> notRegular =
      platform::CheckPath<bool>(*path, [file = *path] { return platform::IsNotRegularFile(file); });
  // No answer from the check counts as a refusal with the no-answer reason; a true answer gives
  // the not-a-regular-file reason.
  if (notRegular.value_or(true)) {
    ShowResult(platform::WriteFailureLine(
        kLibrarySaveFailedText, *path, notRegular ? platform::kNotRegularFileReason : platform::kPathNoAnswerReason));
    return;
  }
  // The library leaves the system's reason of a failed write in errno.
  errno = 0;
  // A null SaveAD counts as a failure, and only a nonzero return counts as saved.
  const bool saved = entries_.SaveAD != nullptr && entries_.SaveAD(path->c_str()) != 0;
  // errno is read at once, before building the status text can change it.
  const int err = errno;
  ShowResult(saved ? kLibrarySavedText + *path
                   : platform::WriteFailureLine(kLibrarySaveFailedText, *path, platform::ErrnoReason(err)));
}

// The order is fixed: refuse bad channels, prepare, read the FFT points and order, calculate, then
// hand the result to the result window.
void TFormMatLib::RunAnalysis(LibraryAnalysis analysis) {
  const LibraryAnalysisRow& row = LibraryAnalysisRowOf(analysis);
  // Channels the library cannot analyse are refused before anything is
  // prepared, so the result shown stays as it was.
  const LibraryChannels ch = CheckLibraryChannels(analysis, ReadChannel(1), ReadChannel(2), state_);
  if (!ch.refusal.empty()) {
    ShowResult(ch.refusal);
    return;
  }
  // The hourglass lasts from here to any return, early ones included.
  const WaitCursor hourglass;
  ButtonSetArrayClick();
  if (LibraryDataPrepared == 0) {
    ShowResult(kLibraryNothingPreparedText);
    return;
  }
  const int32_t nfft = RoundFftPoints(EditFFT->text().toStdString(), kLibraryUnparsedFftPoints);
  // A Burg order that does not parse falls back to kLibraryDefaultBurgOrder.
  const int32_t order = ParseDialogInteger(EditOrder->text().toStdString()).value_or(kLibraryDefaultBurgOrder);
  // Two-channel analyses name both channels, as in "a 与 b"; the others name one.
  SetStatus(kLibraryWorkingText + (row.channels == 2 ? ch.a + " 与 " + ch.b : ch.a) + row.progress);
  // The old result is marked not valid before the library runs. Count is written from the call
  // even when it fails.
  if (resultWindow_ != nullptr) resultWindow_->Result.Valid = 0;
  std::vector<double> x;
  std::vector<double> y;
  int32_t count = 0;
  const bool done = CalcLibraryAnalysis(entries_, analysis, ch, nfft, order, count, x, y);
  if (resultWindow_ != nullptr) resultWindow_->Result.Count = count;
  // A failed calculation, no result window, or a refused hand-over all show the row's failure
  // text.
  if (!done || resultWindow_ == nullptr ||
      !HandOverAnalysisResult(*resultWindow_, row.kind, x, y, ch.a, row.channels == 2 ? ch.b : std::string())) {
    ShowResult(row.failure);
    return;
  }
  ShowResult(row.success);
  // A successful Burg result does not make the spectrum view available; every other analysis does.
  if (analysis != LibraryAnalysis::PBurg) main_.SetSpectrumViewAvailable(true);
}

void TFormMatLib::ButtonExitClick() {
  hide();
  // Leaving the panel withdraws the spectrum view from the main window.
  main_.SetSpectrumViewAvailable(false);
}

std::string TFormMatLib::StatusText() const { return statusLine_->text().toStdString(); }

void TFormMatLib::SetStatus(const std::string& text) {
  // During activation a held outcome wins, and the hint is dropped. Outside activation, any new
  // status ends the hold. For example, a save's outcome survives the activation that follows its
  // file dialog.
  if (activating_ && resultHeld_) return;
  if (!activating_) resultHeld_ = false;
  statusLine_->setText(Q(text));
}

void TFormMatLib::ShowResult(const std::string& text) {
  // The hold is cleared first so the outcome is written even during activation, then set again to
  // protect it.
  resultHeld_ = false;
  SetStatus(text);
  resultHeld_ = true;
}

void TFormMatLib::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Runs only when the panel gains activation, not when it loses it.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFormMatLib::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Only hides made by the program pass on to the result window. Spontaneous ones from the window
  // system, such as minimising, leave it as it is.
  if (!event->spontaneous()) FormHide();
}

}  // namespace quelvar
