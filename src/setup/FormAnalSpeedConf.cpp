/*
 * Builds the analog-speed dialog from five line edits, a voltage label and an OK button, and keeps
 * its window place in the settings tree from construction to destruction. The opener calls
 * SetEdits, which records the texts as shown_, then runs the dialog. Each change of the threshold
 * edit rewrites the voltage label from the config's VZero and ADMax. OK stays open while
 * AnalogSpeedRefusal returns a reason; otherwise it ends exec with kModalOk, which RunModal passes
 * on.
 */
#include "setup/FormAnalSpeedConf.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/DialogNumbers.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
std::string S(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

TFormAnalSpeedConf::TFormAnalSpeedConf(AppState& state, platform::RegistryStore& registry, platform::UiHost& ui,
                                       QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormAnalSpeedConf");
  setWindowTitle(QStringLiteral("模拟量转速通道属性配置"));
  // Each edit is a child of the dialog, so Qt deletes it with the dialog, and its object name
  // matches its member.
  auto edit = [this](QLineEdit*& field, const char* name) {
    field = new QLineEdit(this);
    field->setObjectName(name);
  };
  edit(EditNumS, "EditNumS");
  edit(EditNumP, "EditNumP");
  edit(EditUnits, "EditUnits");
  edit(EditScale, "EditScale");
  edit(EditThresholdV, "EditThresholdV");
  // This text holds only until the threshold text first changes; SetEdits sets that text, which
  // fires textChanged and replaces it.
  LabelVolt = new QLabel(QStringLiteral("等价电压:-1.0V"), this);
  LabelVolt->setObjectName("LabelVolt");
  ButtonOK = new QPushButton(QStringLiteral("确认"), this);
  ButtonOK->setObjectName("ButtonOK");

  auto* form = new QFormLayout;
  form->addRow(QString::fromUtf8(kAnalogSpeedNumSLabel), EditNumS);
  form->addRow(QString::fromUtf8(kAnalogSpeedNumPLabel), EditNumP);
  form->addRow(QString::fromUtf8(kAnalogSpeedUnitsLabel), EditUnits);
  form->addRow(QString::fromUtf8(kAnalogSpeedScaleLabel), EditScale);
  form->addRow(QString::fromUtf8(kAnalogSpeedThresholdLabel), EditThresholdV);
  form->addRow(QString(), LabelVolt);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  // Every text change, typed or set by SetEdits, recomputes the voltage label.
  connect(EditThresholdV, &QLineEdit::textChanged, this, [this] { EditThresholdVChange(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  // Runs after all widgets are laid out, so the restored size applies to the finished dialog;
  // FormDestroy saves under the same name.
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormAnalSpeedConf");
}

TFormAnalSpeedConf::~TFormAnalSpeedConf() { FormDestroy(); }

void TFormAnalSpeedConf::FormDestroy() {
  // The guard lets FormDestroy run before the destructor without saving the place twice.
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormAnalSpeedConf");
}

int TFormAnalSpeedConf::RunModal() {
  // OK ends exec through done(kModalOk), so that is what exec returns on OK; any other result
  // counts as cancel.
  return exec() == platform::kModalOk ? platform::kModalOk : platform::kModalCancel;
}

void TFormAnalSpeedConf::EditThresholdVChange() {
  // The voltage is worked out again from the typed text on each change and is never stored.
  LabelVolt->setText(Q(ThresholdVoltText(S(EditThresholdV), state_.config.VZero, state_.config.ADMax)));
}

void TFormAnalSpeedConf::ButtonOKClick() {
  // AnalogSpeedRefusal gets the texts shown at opening as well as the current ones, and yields a
  // reason only when the dialog must stay open.
  if (const std::optional<std::string> refusal = AnalogSpeedRefusal(shown_, Edits())) {
    ui_.MessageBox(*refusal, kNotANumberCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return;  // open for a correction
  }
  done(platform::kModalOk);
}

void TFormAnalSpeedConf::SetEdits(const AnalogSpeedEdits& edits) {
  EditNumP->setText(Q(edits.NumP));
  EditNumS->setText(Q(edits.NumS));
  EditThresholdV->setText(Q(edits.ThresholdV));
  EditScale->setText(Q(edits.Scale));
  EditUnits->setText(Q(edits.Units));
  // As the edits hold them, so a text Qt could not keep as given still counts
  // as untouched.
  shown_ = Edits();
}

AnalogSpeedEdits TFormAnalSpeedConf::Edits() const {
  // The values are given in member order (NumP, NumS, ThresholdV, Scale, Units); a swap here would
  // silently swap two fields' texts.
  return {S(EditNumP), S(EditNumS), S(EditThresholdV), S(EditScale), S(EditUnits)};
}

}  // namespace quelvar
