/*
 * Builds the AD card dialog from two tab pages, a button row and a one-text status line, and
 * connects each edit and box to a handler. Every text and switch field is listed once in
 * kTextFields and kSwitchFields, with a flag saying who fills it: Show fills the unflagged ones
 * from the opener's value, FormActivate fills the flagged ones from state_.config, and Fields
 * reads all of them back. Edits normalize their text on change or exit, and the rate-related ones
 * recompute keptRate_. Button_OKClick hands all fields and keptRate_ to ReadConfADFields and
 * stores nothing unless that check passes and any block-rate question is confirmed. The
 * virtual-card menu instead writes the data source and delay into state_.config at once.
 */
#include "setup/FormConfAD.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/DialogNumbers.h"
#include "platform/qt/QtText.h"
#include "platform/qt/StatusLine.h"
#include "setup/ConfADSettings.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

// Registry key prefix for this window's stored geometry.
const char* const kGeometryPrefix = "FormConfAD";
constexpr int kDesignedLeft = 240, kDesignedTop = 120, kDesignedWidth = 430, kDesignedHeight = 440;

// The edit's text as a std::string, the form every parsing helper below takes.
std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

// Adds a labelled row to a form and returns the edit; labelOut receives the caption label, which
// only the samples-per-channel row asks for.
QLineEdit* AddEdit(QFormLayout* form, QWidget* parent, const char* name, const char* label,
                   QLabel** labelOut = nullptr) {
  auto* caption = new QLabel(QString::fromUtf8(label), parent);
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  form->addRow(caption, edit);
  if (labelOut != nullptr) *labelOut = caption;
  return edit;
}

// An edit's value written back only when its text differs, so the change
// handler it may carry does not run again for nothing.
void WriteBack(QLineEdit* edit, int32_t value) {
  const QString text = QString::number(value);
  if (edit->text() == text) return;
  // Blocking also stops a changed text from re-entering Edit_NumChnChange, which calls WriteBack
  // on its own edit.
  const QSignalBlocker quiet(edit);
  edit->setText(text);
}

// The dialog's fields, once: Fields reads all of them; the opener's Show
// fills the virtual-card ticks and the card name, activation the rest from
// the settings in force, in this order (the rate follows the counts).
struct TextField {
  // Member pointers let one table drive both ShowFields and Fields: the settings field paired with
  // the edit that mirrors it.
  std::string ConfADFields::*field;
  QLineEdit* TFormConfAD::*edit;
  // True means FormActivate fills it from state_.config; false means Show fills it from the
  // opener's value.
  bool atActivation;
};
struct SwitchField {
  bool ConfADFields::*field;
  QCheckBox* TFormConfAD::*box;
  bool atActivation;
};
// Setting Edit_NumChn or Edit_FrqSamp at activation fires their textChanged handlers, and each
// recomputes keptRate_ from the frequency text present at that moment; FormActivate computes the
// rate once more afterwards.
constexpr TextField kTextFields[] = {
    {&ConfADFields::cardName, &TFormConfAD::Edit_ADCard, false},
    {&ConfADFields::ioBase, &TFormConfAD::Edit_IOBase, true},
    {&ConfADFields::physAddr, &TFormConfAD::Edit_PhysAddr, true},
    {&ConfADFields::irqNum, &TFormConfAD::Edit_IRQNum, true},
    {&ConfADFields::begChn, &TFormConfAD::Edit_BegChn, true},
    {&ConfADFields::numChn, &TFormConfAD::Edit_NumChn, true},
    {&ConfADFields::numSamp, &TFormConfAD::Edit_SampPerChn, true},
    {&ConfADFields::frqSamp, &TFormConfAD::Edit_FrqSamp, true},
    {&ConfADFields::numBuf, &TFormConfAD::Edit_NumBuf, true},
    {&ConfADFields::ampGain, &TFormConfAD::Edit_AmpGain, true},
    {&ConfADFields::adBit, &TFormConfAD::Edit_ADBit, true},
    {&ConfADFields::filterCoe, &TFormConfAD::EditFilterCoe, true},
    {&ConfADFields::resampNum, &TFormConfAD::EditResampNum, true},
};
// Of the switches, only the virtual-card box is left to Show.
constexpr SwitchField kSwitchFields[] = {
    {&ConfADFields::simulate, &TFormConfAD::CheckBoxSimulate, false},
    {&ConfADFields::filter, &TFormConfAD::CheckBoxFilter, true},
    {&ConfADFields::resampling, &TFormConfAD::CheckBoxResamp, true},
};
// The random spikes are a check mark of the virtual card's menu; the
// resampling kind is one of two radio buttons.

}  // namespace

TFormConfAD::TFormConfAD(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui, QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormConfAD");
  setWindowTitle(QStringLiteral("配置AD采集板"));

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  auto* basic = new QWidget(PageControl1);
  basic->setObjectName("TabSheetBasic");
  BuildBasicPage(basic);
  PageControl1->addTab(basic, QStringLiteral("基本配置"));
  auto* advanced = new QWidget(PageControl1);
  advanced->setObjectName("TabSheetAdvanced");
  BuildAdvancedPage(advanced);
  PageControl1->addTab(advanced, QStringLiteral("高级配置"));
  // Built after the advanced page, because it hooks the context menu of CheckBoxSimulate, which
  // that page creates.
  BuildSimulateMenu();

  Button_OK = new QPushButton(QStringLiteral("确定"), this);
  Button_OK->setObjectName("Button_OK");
  Button_Cancel = new QPushButton(QStringLiteral("取消"), this);
  Button_Cancel->setObjectName("Button_Cancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(Button_OK);
  buttons->addWidget(Button_Cancel);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  // A label stretched across the status bar holds the single text that SetStatusText replaces.
  statusLine_ = new platform::StatusLineLabel(StatusBar1);
  StatusBar1->addWidget(statusLine_, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1, 1);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar1);

  // These connections come after the pages are built, because the edits exist only then. The count
  // reacts to every text change; the sample, coefficient and factor edits react when editing
  // finishes; the frequency recomputes the rate on both.
  connect(Edit_NumChn, &QLineEdit::textChanged, this, [this] { Edit_NumChnChange(); });
  connect(Edit_SampPerChn, &QLineEdit::editingFinished, this, [this] { Edit_SampPerChnExit(); });
  connect(Edit_FrqSamp, &QLineEdit::textChanged, this, [this] { Edit_FrqSampChange(); });
  connect(Edit_FrqSamp, &QLineEdit::editingFinished, this, [this] { Edit_FrqSampExit(); });
  connect(EditFilterCoe, &QLineEdit::editingFinished, this, [this] { EditFilterCoeExit(); });
  connect(EditResampNum, &QLineEdit::editingFinished, this, [this] { EditResampNumExit(); });
  connect(CheckBoxFilter, &QCheckBox::clicked, this, [this] { CheckBoxFilterClick(); });
  connect(CheckBoxResamp, &QCheckBox::clicked, this, [this] { CheckBoxResampClick(); });
  connect(CheckBoxSimulate, &QCheckBox::clicked, this, [this] { CheckBoxSimulateClick(); });
  connect(Button_OK, &QPushButton::clicked, this, [this] { Button_OKClick(); });
  connect(Button_Cancel, &QPushButton::clicked, this, [this] { Button_CancelClick(); });

  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  FormCreate();
}

TFormConfAD::~TFormConfAD() { FormDestroy(); }

void TFormConfAD::BuildBasicPage(QWidget* page) {
  auto* form = new QFormLayout(page);
  Edit_ADCard = AddEdit(form, page, "Edit_ADCard", "AD板名称");
  // Display only; the card name comes from Show.
  Edit_ADCard->setEnabled(false);
  Edit_IOBase = AddEdit(form, page, "Edit_IOBase", kIOBaseCaption);
  Edit_PhysAddr = AddEdit(form, page, "Edit_PhysAddr", kPhysAddrCaption);
  Edit_IRQNum = AddEdit(form, page, "Edit_IRQNum", kIRQNumCaption);
  Edit_SampPerChn = AddEdit(form, page, "Edit_SampPerChn", kSampPerChnCaption, &Label_SampPerChn);
  Label_SampPerChn->setObjectName("Label_SampPerChn");
  Edit_BegChn = AddEdit(form, page, "Edit_BegChn", kBegChnCaption);
  Edit_NumChn = AddEdit(form, page, "Edit_NumChn", kNumChnCaption);
  // The count cannot be typed, but text set into it still passes through Edit_NumChnChange to be
  // normalized.
  Edit_NumChn->setEnabled(false);
  Edit_FrqSamp = AddEdit(form, page, "Edit_FrqSamp", kFrqSampCaption);
  Edit_NumBuf = AddEdit(form, page, "Edit_NumBuf", kNumBufCaption);
  Edit_ADBit = AddEdit(form, page, "Edit_ADBit", kADBitCaption);
  Edit_AmpGain = AddEdit(form, page, "Edit_AmpGain", kAmpGainCaption);
}

void TFormConfAD::BuildAdvancedPage(QWidget* page) {
  auto* grid = new QGridLayout(page);
  CheckBoxFilter = new QCheckBox(QStringLiteral("使能模拟通道在线IIR滤波"), page);
  CheckBoxFilter->setObjectName("CheckBoxFilter");
  auto* formula = new QLabel(QStringLiteral("IIR滤波公式:y(i)=y(i-1)*Coe+x(i)*(1-Coe)"), page);
  formula->setObjectName("LabelFilterFormula");
  auto* coeLabel = new QLabel(QStringLiteral("系数Coe*1000:"), page);
  EditFilterCoe = new QLineEdit(page);
  EditFilterCoe->setObjectName("EditFilterCoe");
  CheckBoxResamp = new QCheckBox(QStringLiteral("使能在线重采样"), page);
  CheckBoxResamp->setObjectName("CheckBoxResamp");
  auto* resampLabel = new QLabel(QStringLiteral("重采样压缩倍数："), page);
  EditResampNum = new QLineEdit(page);
  EditResampNum->setObjectName("EditResampNum");
  // The two keep-modes exclude each other as siblings of one container.
  auto* modes = new QWidget(page);
  RadioButtonLastPoint = new QRadioButton(QStringLiteral("保留最后1点"), modes);
  RadioButtonLastPoint->setObjectName("RadioButtonLastPoint");
  RadioButtonAvgValue = new QRadioButton(QStringLiteral("保留平均值"), modes);
  RadioButtonAvgValue->setObjectName("RadioButtonAvgValue");
  auto* modeRow = new QHBoxLayout(modes);
  modeRow->setContentsMargins(0, 0, 0, 0);
  modeRow->addWidget(RadioButtonLastPoint);
  modeRow->addWidget(RadioButtonAvgValue);
  CheckBoxSimulate = new QCheckBox(QStringLiteral("使用虚拟AD板"), page);
  CheckBoxSimulate->setObjectName("CheckBoxSimulate");

  grid->addWidget(CheckBoxFilter, 0, 0, 1, 2);
  grid->addWidget(formula, 1, 0, 1, 2);
  grid->addWidget(coeLabel, 2, 0);
  grid->addWidget(EditFilterCoe, 2, 1);
  grid->addWidget(CheckBoxResamp, 3, 0, 1, 2);
  grid->addWidget(resampLabel, 4, 0);
  grid->addWidget(EditResampNum, 4, 1);
  grid->addWidget(modes, 5, 0, 1, 2);
  grid->addWidget(CheckBoxSimulate, 6, 0, 1, 2);
  // An empty stretching row keeps the controls at the top of the page.
  grid->setRowStretch(7, 1);
}

void TFormConfAD::BuildSimulateMenu() {
  PopupMenuSimulate = new QMenu(this);
  PopupMenuSimulate->setObjectName("PopupMenuSimulate");
  const auto add = [this](const char* name, const char* caption, bool checkable) {
    QAction* item = PopupMenuSimulate->addAction(QString::fromUtf8(caption));
    item->setObjectName(name);
    item->setCheckable(checkable);
    return item;
  };
  // The first three entries carry a check mark; the last two are plain commands.
  menuSimulateAuto = add("menuSimulateAuto", "自动周期性数据", true);
  menuSimulateRandom = add("menuSimulateRandom", "周期数据加随机野点", true);
  menuSimulateFile = add("menuSimulateFile", "以前记录的数据", true);
  menuCurDataFile = add("menuCurDataFile", "当前显示的历史数据", false);
  menuSimulateInterval = add("menuSimulateInterval", "仿真数据块时延(?ms)", false);
  ConnectCommand(menuSimulateAuto, [this] { menuSimulateAutoClick(); });
  ConnectCommand(menuSimulateRandom, [this] { menuSimulateRandomClick(); });
  ConnectCommand(menuSimulateFile, [this] { menuSimulateFileClick(); });
  ConnectCommand(menuCurDataFile, [this] { menuCurDataFileClick(); });
  ConnectCommand(menuSimulateInterval, [this] { menuSimulateIntervalClick(); });
  // The menu opens on a right-click on the virtual-card box, at the point clicked.
  CheckBoxSimulate->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(CheckBoxSimulate, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenuSimulate->popup(CheckBoxSimulate->mapToGlobal(at)); });
}

void TFormConfAD::ConnectCommand(QAction* item, std::function<void()> handler) {
  // Qt has already flipped a checkable action when triggered arrives, and flipping it back
  // restores the old mark. Example: menuSimulateRandom is unticked and clicked; Qt ticks it, this
  // lambda unticks it, and menuSimulateRandomClick ticks it again, one net change.
  connect(item, &QAction::triggered, this, [item, handler = std::move(handler)] {
    // The handlers decide the check marks; a click must not toggle them first.
    if (item->isCheckable()) item->setChecked(!item->isChecked());
    handler();
  });
}

// Restores a stored place without a minimum client size.
void TFormConfAD::FormCreate() { RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix); }

// Guarded so the destructor and an earlier explicit call save the geometry only once.
void TFormConfAD::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

void TFormConfAD::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormActivate();  // not again when restored from the task bar
  QDialog::showEvent(event);
}

void TFormConfAD::FormActivate() {
  const LiveConfig& c = state_.config;
  // The dialog's own copies start from the settings in force. The resampling box and factor edit
  // then change them, and only the rate line reads them.
  resampling_ = c.OnlineResamp != 0;
  resampFactor_ = c.ResampNum;
  // This only disables OK. A locked configuration overrides the okEnabled that Show set earlier;
  // otherwise Show's choice stands.
  if (state_.startup.ConfigUnlocked == 0) Button_OK->setEnabled(false);
  // Visible only while SelectFault is nonzero, the same test menuCurDataFileClick repeats before
  // it uses HistoryFilePath.
  menuCurDataFile->setVisible(state_.display.SelectFault != 0);

  ShowFields(ConfADFieldsOf(c), true);
  // The hint is built from the card's minimum block samples and the channel count in force.
  Label_SampPerChn->setToolTip(Q(MinimumSamplesHint(state_.driver.CardMinBlockSamples, c.NumChn)));
  // A driver reports its own resolution.
  Edit_ADBit->setEnabled(state_.driver.DriverUsable != 1);

  // The edits' change handlers run only for a text that changed; the rate OK
  // checks must be that of the values shown now.
  ShowChannelFrequency();
  // Any notice from CheckBoxSimulateClick replaces this warning at once, since the status line
  // holds one text.
  if (!VZeroMatchesADBit(c.VZero, c.ADBit)) SetStatusText(kADBitVZeroWarning);
  // Applies the virtual-card rule, which may force the box on and then clear and disable the
  // filter and resampling boxes.
  CheckBoxSimulateClick();
}

ConfADFields TFormConfAD::Fields() const {
  ConfADFields f;
  for (const TextField& row : kTextFields) f.*row.field = Text(this->*row.edit);
  for (const SwitchField& row : kSwitchFields) f.*row.field = (this->*row.box)->isChecked();
  // The two values outside the tables: the spike tick from the menu, and the keep mode from the
  // radio buttons, where unticked LastPoint means average.
  f.randomSpikes = menuSimulateRandom->isChecked();
  f.keepLastPoint = RadioButtonLastPoint->isChecked();
  return f;
}

void TFormConfAD::Show(const ConfADFields& f, bool okEnabled) {
  Button_OK->setEnabled(okEnabled);
  ShowSimulateInterval();
  ShowFields(f, false);
}

void TFormConfAD::ShowFields(const ConfADFields& f, bool atActivation) {
  for (const TextField& row : kTextFields) {
    if (row.atActivation == atActivation) (this->*row.edit)->setText(Q(f.*row.field));
  }
  for (const SwitchField& row : kSwitchFields) {
    if (row.atActivation == atActivation) (this->*row.box)->setChecked(f.*row.field);
  }
  if (atActivation) {
    (f.keepLastPoint ? RadioButtonLastPoint : RadioButtonAvgValue)->setChecked(true);
  } else {
    // The spike tick belongs to Show's part, like the virtual-card box.
    menuSimulateRandom->setChecked(f.randomSpikes);
  }
}

void TFormConfAD::ShowSimulateInterval() {
  menuSimulateInterval->setText(Q(SimulateIntervalCaption(state_.config.SimulateInterval)));
}

void TFormConfAD::ShowChannelFrequency() {
  // The rate uses the frequency text as typed. Resampling and its factor come from the dialog's
  // copies rather than the stored settings, so the line previews changes that are not yet saved.
  const std::string frqSamp = Text(Edit_FrqSamp);
  DialogRateInputs in;
  in.frqSampText = frqSamp;
  in.temporaryConfig = state_.configInForce.TempConfigActive == 1;
  in.analogNum = state_.config.Analog_Num;
  in.pidEnable = state_.config.PIDEnable != 0;
  in.resampling = resampling_;
  in.resampFactor = resampFactor_;
  in.channelFrq = state_.driver.Entries.ChannelFrq;
  // Kept for OK, which hands it to ReadConfADFields.
  keptRate_ = DialogChannelRate(in);
  SetStatusText(ChannelRateLine(keptRate_));
}

void TFormConfAD::Edit_NumChnChange() {
  // WriteBack leaves an already-normal text alone, so the textChanged chain ends here.
  WriteBack(Edit_NumChn, ChannelCountFromText(Text(Edit_NumChn)));
  ShowChannelFrequency();
}

void TFormConfAD::Edit_SampPerChnExit() {
  // The per-channel sample count is normalized from its own text, the channel count text and the
  // card's minimum block size.
  WriteBack(Edit_SampPerChn,
            SamplesPerChannelFromTexts(Text(Edit_SampPerChn), Text(Edit_NumChn), state_.driver.CardMinBlockSamples));
}

void TFormConfAD::EditFilterCoeExit() { WriteBack(EditFilterCoe, FilterCoeFromText(Text(EditFilterCoe))); }

void TFormConfAD::EditResampNumExit() {
  // The factor is kept before the write-back, so the rate uses it even when the text was already
  // normal.
  resampFactor_ = ResampNumFromText(Text(EditResampNum));
  WriteBack(EditResampNum, resampFactor_);
  ShowChannelFrequency();
}

void TFormConfAD::CheckBoxFilterClick() {
  // The virtual card delivers its data unfiltered.
  if (CheckBoxSimulate->isChecked()) CheckBoxFilter->setChecked(false);
}

void TFormConfAD::CheckBoxResampClick() {
  // With the virtual card ticked, resampling is forced off; resampling_ follows the box either
  // way.
  if (CheckBoxSimulate->isChecked()) CheckBoxResamp->setChecked(false);
  resampling_ = CheckBoxResamp->isChecked();
  ShowChannelFrequency();
}

void TFormConfAD::CheckBoxSimulateClick() {
  // The rule depends on whether the driver is usable and on the stored AD bit count; it may force
  // the box on and may carry a status notice.
  const SimulateSwitchRule rule = SimulateSwitchFor(state_.driver.DriverUsable, state_.config.ADBit);
  if (rule.forceTicked) CheckBoxSimulate->setChecked(true);
  const bool simulate = CheckBoxSimulate->isChecked();
  if (simulate) {
    CheckBoxFilter->setChecked(false);
    // The dialog's resampling switch follows its box, and so does the rate.
    if (CheckBoxResamp->isChecked()) {
      CheckBoxResamp->setChecked(false);
      // The handler is called directly because setChecked emits no clicked signal, and resampling_
      // and the rate must follow the box.
      CheckBoxResampClick();
    }
  }
  CheckBoxFilter->setEnabled(!simulate);
  CheckBoxResamp->setEnabled(!simulate);
  if (!rule.notice.empty()) SetStatusText(rule.notice);
}

void TFormConfAD::ShowSimulateSource(int32_t simulateType) {
  // Exactly one source entry is marked: 0 ticks the generated data, and any other value ticks the
  // file.
  menuSimulateAuto->setChecked(simulateType == 0);
  menuSimulateFile->setChecked(simulateType != 0);
}

void TFormConfAD::menuSimulateAutoClick() {
  // Written into the live settings at once, not on OK.
  state_.config.SimulateType = 0;
  ShowSimulateSource(0);
}

// With ConnectCommand's flip-back, one click toggles the tick once; only Fields reads it, on OK.
void TFormConfAD::menuSimulateRandomClick() { menuSimulateRandom->setChecked(!menuSimulateRandom->isChecked()); }

void TFormConfAD::menuSimulateFileClick() {
  platform::FileDialogRequest request;
  request.title = "选定波形文件";
  request.defaultExt = "DAT";
  request.filter = "历史数据文件 (*.DAT)|*.DAT|所有文件 (*.*)|*.*";
  request.fileName = state_.config.SimulateFile;
  request.initialDir = state_.startup.DialogInitialDir;
  // A cancelled file dialog yields no value and changes nothing.
  const std::optional<std::string> chosen = ui_.OpenFileName(request);
  if (chosen) TakeReplayFile(*chosen);
}

void TFormConfAD::menuCurDataFileClick() {
  // Without a history file on display there is nothing to replay, and a message says so.
  if (state_.display.SelectFault == 0) {
    ui_.MessageBox(kNoHistoryFileText, kNoHistoryFileCaption, platform::MsgButtons::Ok);
    return;
  }
  TakeReplayFile(state_.HistoryFilePath);
}

void TFormConfAD::TakeReplayFile(const std::string& path) {
  // ChooseReplayFile decides whether the file can be used and is given state_.config. On refusal
  // the marks and status stay as they were, and the OK/Cancel answer is not used.
  if (!ChooseReplayFile(path, state_.config)) {
    ui_.MessageBox(kBadReplayFileText, kBadReplayFileCaption, platform::MsgButtons::OkCancel);
    return;
  }
  ShowSimulateSource(1);
  SetStatusText(kReplaySourcePrefix + path);
}

void TFormConfAD::menuSimulateIntervalClick() {
  LiveConfig& c = state_.config;
  const std::string present = std::to_string(c.SimulateInterval);
  // A cancelled input box answers with its default.
  const std::optional<std::string> answer =
      ui_.InputBox("请设定仿真数据块产生速度(0ms表示实际速度)", "时延(ms):   ", present);
  // The answer text and the present delay both go to SimulateIntervalFromAnswer; the result is
  // stored into the live settings at once, and the caption is redrawn.
  c.SimulateInterval = SimulateIntervalFromAnswer(answer.value_or(present), c.SimulateInterval);
  ShowSimulateInterval();
}

void TFormConfAD::Button_OKClick() {
  // The check sees every field, the driver, the last kept rate and the live settings; values are
  // stored only below.
  const ConfADOutcome outcome = ReadConfADFields(Fields(), state_.driver, keptRate_, state_.config);
  // The check may tick the virtual-card box, and that tick shows even when it then refuses.
  if (outcome.simulateTicked) CheckBoxSimulate->setChecked(true);
  if (outcome.refused()) {
    ui_.MessageBox(outcome.refusal, outcome.refusalCaption, platform::MsgButtons::Ok, platform::MsgIcon::Error);
    return;
  }
  // When the check asks about the block rate, Cancel returns before anything is stored.
  if (outcome.askBlockRate && ui_.MessageBox(kBlockRateQuestion, kBlockRateCaption, platform::MsgButtons::OkCancel) ==
                                  platform::MsgResult::Cancel) {
    return;  // nothing stored; the user may correct the fields
  }
  StoreConfADValues(outcome.values, state_.config);
  accept();
}

void TFormConfAD::SetStatusText(const std::string& text) { statusLine_->setText(Q(text)); }

std::string TFormConfAD::StatusText() const { return statusLine_->text().toStdString(); }

}  // namespace quelvar
