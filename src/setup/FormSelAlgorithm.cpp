/*
 * Implements a modal picker for an algorithm number. The number lives in a hidden line edit, and a
 * combo box lists the configured algorithms. The edit and the list update each other: choosing an
 * entry writes its index into the edit, and a number written into the edit is limited and selects
 * its entry. In both directions the two note labels are refreshed. following_ stops each side from
 * reacting to the other's write. Every show rebuilds the list from state_.config. OK and Cancel
 * close with kModalOk or kModalCancel, which RunModal passes through.
 */
#include "setup/FormSelAlgorithm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "common/DialogNumbers.h"
#include "setup/AlgorithmPicker.h"

namespace quelvar {

namespace {

// The list keeps this far from the window's right edge as the window grows.
constexpr int kListRightMargin = 22;
// Applied to both width and height.
constexpr int kMinClientSize = 150;

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TFormSelAlgorithm::TFormSelAlgorithm(AppState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("FormSelAlgorithm");
  setWindowTitle(QStringLiteral("选择启动/触发算法号"));
  auto* label = new QLabel(QStringLiteral("选择算法号："), this);
  label->setObjectName("Label1");
  ComboBoxAlgorithmList = new QComboBox(this);
  ComboBoxAlgorithmList->setObjectName("ComboBoxAlgorithmList");
  LabelChnNum = new QLabel(this);
  LabelChnNum->setObjectName("LabelChnNum");
  LabelAss = new QLabel(this);
  LabelAss->setObjectName("LabelAss");
  ButtonOK = new QPushButton(QStringLiteral("确认"), this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
  ButtonCancel->setObjectName("ButtonCancel");
  // Starts at "0", so Number() gives 0 if the caller never calls ShowNumber.
  EditAlgorithmNo = new QLineEdit(QStringLiteral("0"), this);
  EditAlgorithmNo->setObjectName("EditAlgorithmNo");
  EditAlgorithmNo->setVisible(false);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonOK);
  buttons->addWidget(ButtonCancel);
  auto* layout = new QVBoxLayout(this);
  // Only the right margin is changed; the style's other default margins are kept.
  QMargins margins = layout->contentsMargins();
  margins.setRight(kListRightMargin);
  layout->setContentsMargins(margins);
  layout->addWidget(label);
  layout->addWidget(ComboBoxAlgorithmList);
  layout->addWidget(LabelChnNum);
  layout->addWidget(LabelAss);
  layout->addStretch();
  layout->addLayout(buttons);
  setMinimumSize(kMinClientSize, kMinClientSize);

  // activated fires only on a user choice, not on setCurrentIndex. For that reason FormActivate
  // calls ComboBoxAlgorithmListChange itself.
  connect(ComboBoxAlgorithmList, &QComboBox::activated, this, [this] { ComboBoxAlgorithmListChange(); });
  // textChanged also fires on programmatic setText, including ShowNumber, which is why following_
  // guards the echoes.
  connect(EditAlgorithmNo, &QLineEdit::textChanged, this, [this] { EditAlgorithmNoChange(); });
  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  resize(320, 170);
}

// exec returns whatever code done() was given, so only OK maps to kModalOk.
int TFormSelAlgorithm::RunModal() { return exec() == platform::kModalOk ? platform::kModalOk : platform::kModalCancel; }

void TFormSelAlgorithm::showEvent(QShowEvent* event) {
  // Runs on every show, spontaneous or not, so the list always reflects the current configuration.
  QDialog::showEvent(event);
  FormActivate();
}

void TFormSelAlgorithm::SelectEntry(int index) {
  // An index outside the list becomes -1, which leaves the combo with no selection.
  ComboBoxAlgorithmList->setCurrentIndex(index >= 0 && index < ComboBoxAlgorithmList->count() ? index : -1);
}

void TFormSelAlgorithm::FormActivate() {
  const LiveConfig& c = state_.config;
  ComboBoxAlgorithmList->clear();
  // A negative algorithm count yields an empty list, and the count is capped at kMaxAlgorithms.
  const int32_t count = std::clamp(c.Algorithm_Num, 0, kMaxAlgorithms);
  for (int32_t k = 0; k < count; ++k) ComboBoxAlgorithmList->addItem(Q(AlgorithmPickerEntry(c, k)));
  // A number beyond the list selects nothing; the notes then fall back to 0.
  SelectEntry(PickerEditNumber(EditAlgorithmNo->text().toStdString()));
  // Writes the selection back into the edit, so a number that selected nothing becomes 0 there.
  ComboBoxAlgorithmListChange();
}

void TFormSelAlgorithm::ComboBoxAlgorithmListChange() {
  // No selection (-1) is treated as entry 0.
  const int32_t n = std::max(ComboBoxAlgorithmList->currentIndex(), 0);
  // The guard keeps EditAlgorithmNoChange from re-limiting the number just written.
  following_ = true;
  EditAlgorithmNo->setText(QString::number(n));
  following_ = false;
  LabelChnNum->setText(Q(AlgorithmChannelNote(state_.config, n)));
  LabelAss->setText(Q(AlgorithmAssociationNote(state_.config, n)));
}

void TFormSelAlgorithm::EditAlgorithmNoChange() {
  if (following_) return;
  // The limited number itself, not the list's selection, goes back into the
  // edit: before the first activation the list is still empty, and a caller
  // passing its number in must not lose it there.
  const int32_t n = PickerLimitedNumber(EditAlgorithmNo->text().toStdString(), state_.config.Algorithm_Num);
  // Selecting from code does not emit activated, so the list does not write back into the edit
  // here.
  SelectEntry(n);
  following_ = true;
  // The edit then shows the limited number rather than what was typed.
  EditAlgorithmNo->setText(QString::number(n));
  following_ = false;
  LabelChnNum->setText(Q(AlgorithmChannelNote(state_.config, n)));
  LabelAss->setText(Q(AlgorithmAssociationNote(state_.config, n)));
}

// setText triggers EditAlgorithmNoChange, so the number is limited and its notes are shown at
// once.
void TFormSelAlgorithm::ShowNumber(int32_t number) { EditAlgorithmNo->setText(QString::number(number)); }

// Returns nothing when the hidden edit does not hold a whole number.
std::optional<int32_t> TFormSelAlgorithm::Number() const {
  return ParseDialogInteger(EditAlgorithmNo->text().toStdString());
}

}  // namespace quelvar
