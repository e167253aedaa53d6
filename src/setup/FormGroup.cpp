/*
 * Edits the channel-group settings: page count, analog and switch counts, AC frequency and ambient
 * temperature, with samples per cycle shown as a read-out. The kTextFields table ties
 * ChannelGroupTexts members to the edits, so Texts and Show walk one list. Show also records the
 * opening frequency and temperature texts, and OK passes those two on only when they changed. The
 * switch and analog buttons check the page count and a count, then fill and open the TFormBin or
 * TFormChannel sub-dialog; both are created once as children of this dialog. OK hands the fields
 * to ApplyChannelGroupFields; on a refusal it reports and stays open, otherwise it recomputes the
 * rate layout and accepts.
 */
#include "setup/FormGroup.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "acquisition/ChannelLayout.h"
#include "common/DialogNumbers.h"
#include "platform/qt/QtText.h"
#include "setup/ChannelGroupSettings.h"
#include "setup/FormBin.h"
#include "setup/FormChannel.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

const char* const kGeometryPrefix = "FormGroup";
// Starting place and size; FormCreate then restores any stored geometry.
constexpr int kDesignedLeft = 260, kDesignedTop = 160, kDesignedWidth = 320, kDesignedHeight = 300;

QLineEdit* AddEdit(QFormLayout* form, QWidget* parent, const char* name, const char* label) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  form->addRow(QString::fromUtf8(label), edit);
  return edit;
}

QPushButton* AddButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), parent);
  button->setObjectName(name);
  return button;
}

// Trimmed, so surrounding spaces never reach the parsers.
std::string Text(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

void Report(platform::UiHost& ui, const ChannelGroupRefusal& refusal) {
  // The answer does not matter: the dialog stays open for a correction.
  ui.MessageBox(refusal.text, refusal.caption, refusal.buttons);
}

// The edits, once, in the order Show fills them: the samples per cycle
// after the frequency, whose change handler writes a read-out of its own.
struct TextField {
  std::string ChannelGroupTexts::*field;
  QLineEdit* TFormGroup::*edit;
};
constexpr TextField kTextFields[] = {
    {&ChannelGroupTexts::Group, &TFormGroup::Edit_Group},
    {&ChannelGroupTexts::Analog, &TFormGroup::Edit_Analog},
    {&ChannelGroupTexts::Binary, &TFormGroup::Edit_Binary},
    {&ChannelGroupTexts::ACFrq, &TFormGroup::Edit_ACFrq},
    {&ChannelGroupTexts::EnvTemp, &TFormGroup::EditEnvTemp},
    {&ChannelGroupTexts::TotalPages, &TFormGroup::Edit_TotalPages},
    {&ChannelGroupTexts::SampPerPeriod, &TFormGroup::Edit_SampPerPeriod},
};

}  // namespace

TFormGroup::TFormGroup(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui, QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormGroup");
  setWindowTitle(QStringLiteral("通道组设置"));
  auto* form = new QFormLayout;
  // The form rows follow this creation order, which differs from kTextFields; only the table's
  // order matters to Show.
  Edit_TotalPages = AddEdit(form, this, "Edit_TotalPages", "图形分页数");
  Edit_Group = AddEdit(form, this, "Edit_Group", "模拟通道组");
  Edit_Analog = AddEdit(form, this, "Edit_Analog", "模拟通道数");
  Edit_Binary = AddEdit(form, this, "Edit_Binary", "开关量个数");
  Edit_ACFrq = AddEdit(form, this, "Edit_ACFrq", "交流频率Hz");
  EditEnvTemp = AddEdit(form, this, "EditEnvTemp", "环境温度(℃)");
  Edit_SampPerPeriod = AddEdit(form, this, "Edit_SampPerPeriod", "周波采样数");
  // Samples per cycle is a read-out that Edit_ACFrqChange writes.
  Edit_SampPerPeriod->setEnabled(false);
  ButtonBinary = AddButton(this, "ButtonBinary", "开关量设置");
  ButtonAnalog = AddButton(this, "ButtonAnalog", "模拟量设置");
  ButtonOK = AddButton(this, "ButtonOK", "确定");
  ButtonCancel = AddButton(this, "ButtonCancel", "取消");
  auto* subDialogs = new QHBoxLayout;
  subDialogs->addWidget(ButtonBinary);
  subDialogs->addWidget(ButtonAnalog);
  form->addRow(subDialogs);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  form->addRow(buttons);
  setLayout(form);
  // The frequency and temperature handlers run on every text change, including the ones Show
  // makes.
  connect(Edit_ACFrq, &QLineEdit::textChanged, this, [this] { Edit_ACFrqChange(); });
  connect(EditEnvTemp, &QLineEdit::textChanged, this, [this] { EditEnvTempChange(); });
  connect(ButtonBinary, &QPushButton::clicked, this, [this] { ButtonBinaryClick(); });
  connect(ButtonAnalog, &QPushButton::clicked, this, [this] { ButtonAnalogClick(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });

  // Made once with this dialog as parent, so they live as long as it does and are deleted with it.
  formBin_ = new TFormBin(state_, registry_, ui_, this);
  formChannel_ = new TFormChannel(state_, registry_, ui_, this);

  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  // Runs last, after the designed place and size, so restored geometry overrides them.
  FormCreate();
}

TFormGroup::~TFormGroup() { FormDestroy(); }

void TFormGroup::FormCreate() {
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  // Edit_Group is kept disabled here and in FormActivate; ButtonAnalogClick writes the analog
  // count into it.
  Edit_Group->setEnabled(false);
}

void TFormGroup::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

void TFormGroup::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormActivate();  // not again when restored from the task bar
  QDialog::showEvent(event);
}

void TFormGroup::FormActivate() {
  // A locked configuration shows the layout but lets nothing change it; the
  // edits come back when it is unlocked again.
  const bool unlocked = state_.startup.ConfigUnlocked != 0;
  // This line only disables OK; Show is where OK is set from okEnabled.
  if (!unlocked) ButtonOK->setEnabled(false);
  Edit_Group->setEnabled(false);
  // These three edits follow the lock each time the dialog is shown.
  for (QLineEdit* edit : {Edit_Analog, Edit_Binary, Edit_ACFrq}) edit->setEnabled(unlocked);
  // Recomputed at each showing and handed to the analog sub-dialog by ButtonAnalogClick, so that
  // sub-dialog gets the mode from the latest showing.
  MultiFreqMode = MultiFreqModeOf(state_.configInForce.TempConfigActive, state_.driver.Entries.SetMultiFreq != nullptr,
                                  state_.config.MaxMultiFreq);
}

void TFormGroup::Edit_ACFrqChange() {
  // Computed from the live channel rate and the trimmed frequency text.
  Edit_SampPerPeriod->setText(QString::number(SampPerPeriodFromText(state_.config.ChannelRate, Text(Edit_ACFrq))));
}

void TFormGroup::EditEnvTempChange() { EditEnvTemp->setToolTip(Q(EnvTempHint(Text(EditEnvTemp), state_.config))); }

ChannelGroupTexts TFormGroup::Texts() const {
  ChannelGroupTexts t;
  for (const TextField& row : kTextFields) t.*row.field = Text(this->*row.edit);
  return t;
}

void TFormGroup::Show(const ChannelGroupTexts& texts, bool okEnabled) {
  // OK's state comes from the opener and is set before the texts are filled.
  ButtonOK->setEnabled(okEnabled);
  for (const TextField& row : kTextFields) (this->*row.edit)->setText(Q(texts.*row.field));
  // Recorded after the fill, so OK compares against exactly what was shown, including any text
  // changed by the handlers.
  KeepOpeningTexts();
}

void TFormGroup::KeepOpeningTexts() {
  openingACFrq_ = Edit_ACFrq->text();
  openingEnvTemp_ = EditEnvTemp->text();
}

std::optional<int32_t> TFormGroup::ReadPageCount() {
  // A rejected page count is reported, and the nullopt ends the calling action; both sub-dialog
  // buttons check it first.
  const std::optional<int32_t> pages = TotalPagesFromText(Text(Edit_TotalPages));
  if (!pages) Report(ui_, NotAnIntegerRefusal(kTotalPagesLabel, Text(Edit_TotalPages)));
  return pages;
}

void TFormGroup::ButtonBinaryClick() {
  const std::optional<int32_t> pages = ReadPageCount();
  if (!pages) return;
  const std::optional<int32_t> n = ParseDialogInteger(Text(Edit_Binary));
  if (!n) {
    Report(ui_, NotAnIntegerRefusal(kSwitchCountLabel, Text(Edit_Binary)));
    return;
  }
  // A zero or negative switch count only gets a notice; no sub-dialog opens.
  if (*n <= 0) {
    ui_.MessageBox(std::string(kSwitchCountLabel) + "为" + std::to_string(*n) + "，没有开关量可设置", "开关量设置",
                   platform::MsgButtons::Ok, platform::MsgIcon::Information);
    return;
  }
  // n is positive here, so only the upper bound kMaxSwitchInputs is applied.
  formBin_->FillFromTable(std::min<int32_t>(*n, kMaxSwitchInputs), *pages);
  ui_.ShowModal(*formBin_);
}

void TFormGroup::ButtonAnalogClick() {
  const std::optional<int32_t> pages = ReadPageCount();
  if (!pages) return;
  const std::optional<int32_t> a = ParseDialogInteger(Text(Edit_Analog));
  if (!a) {
    Report(ui_, NotAnIntegerRefusal(kAnalogCountLabel, Text(Edit_Analog)));
    return;
  }
  // The group edit shows the count as typed, before any clamping.
  Edit_Group->setText(QString::number(*a));
  formChannel_->MultiFreqMode = MultiFreqMode;
  // Clamped at both ends, so a negative count opens the sub-dialog with 0 channels, with no notice
  // as the switch count would get.
  formChannel_->FillFromTables(std::clamp<int32_t>(*a, 0, kMaxAnalogChannels), *pages);
  ui_.ShowModal(*formChannel_);
}

void TFormGroup::ButtonOKClick() {
  const ChannelGroupTexts t = Texts();
  // Compares the edit's untrimmed text with the opening text but returns the trimmed text: if "50"
  // was shown and "50 " is typed, the field counts as changed and passes "50", while an untouched
  // field passes nullopt.
  const auto changed = [](const QLineEdit* edit, const QString& opening, const std::string& text) {
    return edit->text() == opening ? std::nullopt : std::optional<std::string>(text);
  };
  const ChannelGroupFields fields{t.TotalPages, t.Analog, t.Binary, changed(Edit_ACFrq, openingACFrq_, t.ACFrq),
                                  changed(EditEnvTemp, openingEnvTemp_, t.EnvTemp)};
  // Pages and counts are always passed; the frequency and temperature are passed only when
  // changed.
  const ChannelGroupRefusal refusal = ApplyChannelGroupFields(fields, state_.driver, state_.config);
  if (refusal.refused()) {
    Report(ui_, refusal);
    return;
  }
  // A temperature typed is the user's value, refused no longer.
  if (fields.EnvTemp && state_.configInForce.TempConfigActive == 0) state_.refused.EnvTemp = false;
  // The layout is recomputed from the config just applied, before the dialog closes.
  ComputeRateLayout(state_.config, state_.layout);
  accept();
}

}  // namespace quelvar
