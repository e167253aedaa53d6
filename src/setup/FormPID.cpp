/*
 * Builds the PID parameter dialog, with twelve labelled line edits, two check boxes and OK/Cancel,
 * and links it to the shared AppState and the registry. The opener first calls SetEdits, which
 * fills the widgets and keeps a copy in shown_. Each program-initiated show re-checks the
 * configuration lock to enable OK. On OK, Edits() gathers the texts and ApplyPidEdits compares
 * them with shown_ and writes them into state_.config. Window geometry is read from the registry
 * when the dialog is built and written back once when it is destroyed.
 */
#include "setup/FormPID.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "common/DialogNumbers.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

// The restore and the save use the same prefix, so they address the same stored geometry.
constexpr const char* kGeometryPrefix = "FormPID";

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

TFormPID::TFormPID(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui, QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormPID");
  setWindowTitle(QStringLiteral("PID参数设置窗口"));
  auto* form = new QFormLayout;
  // Each edit is parented to the dialog and named. Its caption is one of the UTF-8 constants from
  // PidSettings.h, which is why fromUtf8 is used.
  auto edit = [this, form](QLineEdit*& field, const char* name, const char* label) {
    field = new QLineEdit(this);
    field->setObjectName(name);
    form->addRow(QString::fromUtf8(label), field);
  };
  edit(Edit_PIDMode, "Edit_PIDMode", kPidModeCaption);
  Edit_PIDMode->setToolTip(QStringLiteral("1=增量式"));
  edit(Edit_IOBaseDA, "Edit_IOBaseDA", kIOBaseDACaption);
  edit(Edit_DABit, "Edit_DABit", kDABitCaption);
  edit(Edit_DANumChn, "Edit_DANumChn", kDANumChnCaption);
  edit(Edit_ADiChn, "Edit_ADiChn", kADiChnCaption);
  edit(Edit_DAiChn, "Edit_DAiChn", kDAiChnCaption);
  edit(Edit_SV, "Edit_SV", kSVCaption);
  edit(Edit_M, "Edit_M", kMCaption);
  edit(Edit_Kp, "Edit_Kp", kKpCaption);
  edit(Edit_Ti, "Edit_Ti", kTiCaption);
  edit(Edit_Td, "Edit_Td", kTdCaption);
  edit(Edit_T, "Edit_T", kPidPeriodCaption);
  // ApplyPidEdits never reads the T text, so the interval is only displayed and is left
  // uneditable.
  Edit_T->setEnabled(false);
  CheckBoxDAEnable = new QCheckBox(QStringLiteral("DA真正输出"), this);
  CheckBoxDAEnable->setObjectName("CheckBoxDAEnable");
  CheckBoxPID = new QCheckBox(QStringLiteral("PID控制器使能"), this);
  CheckBoxPID->setObjectName("CheckBoxPID");
  // An empty label puts each check box in the field column, under the edits.
  form->addRow(QString(), CheckBoxDAEnable);
  form->addRow(QString(), CheckBoxPID);

  ButtonOK = new QPushButton(QStringLiteral("确认"), this);
  ButtonOK->setObjectName("ButtonOK");
  // As the default button, OK is triggered by Enter from any edit.
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
  ButtonCancel->setObjectName("ButtonCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  // The geometry is restored only after the layout is complete, so it applies to the finished
  // widget.
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

TFormPID::~TFormPID() { FormDestroy(); }

// The destroyed_ guard makes this safe to call explicitly and then again from the destructor; the
// geometry is saved only once.
void TFormPID::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
}

void TFormPID::showEvent(QShowEvent* event) {
  // Spontaneous shows come from the window system, for example on restore. Only shows issued by
  // the program re-evaluate the lock.
  if (!event->spontaneous()) FormActivate();
  QDialog::showEvent(event);
}

// Any nonzero ConfigUnlocked enables OK. A locked configuration greys it out on every
// program-initiated show.
void TFormPID::FormActivate() { ButtonOK->setEnabled(state_.startup.ConfigUnlocked != 0); }

void TFormPID::ButtonOKClick() {
  // A locked configuration leaves Cancel as the only way out.
  if (state_.startup.ConfigUnlocked == 0) return;
  // The comparison against shown_ lets an untouched real field keep its exact stored float. It
  // therefore needs SetEdits to have run before OK.
  const std::string refusal = ApplyPidEdits(Edits(), shown_, state_.config);
  if (!refusal.empty()) {
    // On refusal the dialog stays open and nothing in the configuration has changed, because
    // ApplyPidEdits stores nothing when it refuses.
    ui_.MessageBox(refusal, kNotANumberCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return;
  }
  accept();
}

// shown_ is recorded before the widgets are filled; it is the baseline for OK.
void TFormPID::SetEdits(const PidEdits& e) {
  shown_ = e;
  Edit_PIDMode->setText(Q(e.PIDMode));
  Edit_IOBaseDA->setText(Q(e.IOBaseDA));
  Edit_DABit->setText(Q(e.DABit));
  Edit_DANumChn->setText(Q(e.DANumChn));
  Edit_ADiChn->setText(Q(e.ADiChn));
  Edit_DAiChn->setText(Q(e.DAiChn));
  Edit_SV->setText(Q(e.SV));
  Edit_M->setText(Q(e.M));
  Edit_Kp->setText(Q(e.Kp));
  Edit_Ti->setText(Q(e.Ti));
  Edit_Td->setText(Q(e.Td));
  Edit_T->setText(Q(e.T));
  CheckBoxDAEnable->setChecked(e.DAEnable);
  CheckBoxPID->setChecked(e.PIDEnable);
}

// Reads every widget, including the display-only interval, into a fresh PidEdits.
PidEdits TFormPID::Edits() const {
  PidEdits e;
  e.PIDMode = S(Edit_PIDMode);
  e.IOBaseDA = S(Edit_IOBaseDA);
  e.DABit = S(Edit_DABit);
  e.DANumChn = S(Edit_DANumChn);
  e.ADiChn = S(Edit_ADiChn);
  e.DAiChn = S(Edit_DAiChn);
  e.SV = S(Edit_SV);
  e.M = S(Edit_M);
  e.Kp = S(Edit_Kp);
  e.Ti = S(Edit_Ti);
  e.Td = S(Edit_Td);
  e.T = S(Edit_T);
  e.DAEnable = CheckBoxDAEnable->isChecked();
  e.PIDEnable = CheckBoxPID->isChecked();
  return e;
}

}  // namespace quelvar
