#include "acquisition/FormExpText.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QVBoxLayout>

#include "acquisition/ExperimentText.h"
#include "common/StorableText.h"
#include "common/TextUtil.h"
#include "shell/WindowPlace.h"

namespace quelvar {

TFormExpText::TFormExpText(AppState& state, platform::RegistryStore& registry, platform::UiHost* ui, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state), registry_(registry), ui_(ui) {
  setObjectName("FormExpText");
  setWindowTitle(QStringLiteral("试验条件输入"));
  MemoExpText = new QPlainTextEdit(this);
  MemoExpText->setObjectName("MemoExpText");
  ButtonHide = new QPushButton(QStringLiteral("隐藏窗口"), this);
  ButtonHide->setObjectName("ButtonHide");
  CheckBoxTopMost = new QCheckBox(QStringLiteral("顶层窗口"), this);
  CheckBoxTopMost->setObjectName("CheckBoxTopMost");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonHide);
  buttons->addWidget(CheckBoxTopMost);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MemoExpText);
  layout->addLayout(buttons);
  FormCreate();
  connect(MemoExpText, &QPlainTextEdit::textChanged, this, [this] { MemoExpTextChange(); });
  connect(ButtonHide, &QPushButton::clicked, this, [this] { ButtonHideClick(); });
  connect(CheckBoxTopMost, &QCheckBox::clicked, this, [this] { CheckBoxTopMostClick(); });
}

TFormExpText::~TFormExpText() { FormDestroy(); }

void TFormExpText::FormCreate() {
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormExpText");
  // The main window's start-up has read the text already; made on its own
  // the window reads it itself.
  if (state_.startup.DialogSettingsRead == 0) state_.ExpText = LoadExperimentText(registry_, state_.startup.AppKeyName);
  MemoExpText->setPlainText(QString::fromStdString(state_.ExpText));
}

// Records and the stored text keep CR LF line ends. The text heads records'
// GBK descriptions: a character GBK cannot hold is refused as it is typed or
// pasted, and the memo goes back to the text in force.
void TFormExpText::MemoExpTextChange() {
  std::string text = WithCrLf(MemoExpText->toPlainText().toStdString());
  const std::string refusal = UnstorableTextMessage(kExpTextField, text);
  if (refusal.empty()) {
    state_.ExpText = std::move(text);
    return;
  }
  {
    const QSignalBlocker blocker(MemoExpText);
    MemoExpText->setPlainText(QString::fromStdString(state_.ExpText));
    MemoExpText->moveCursor(QTextCursor::End);
  }
  if (ui_) ui_->MessageBox(refusal, kUnstorableTextCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
}

void TFormExpText::CheckBoxTopMostClick() {
  const bool shown = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, CheckBoxTopMost->isChecked());
  if (shown) show();  // changing the flags hides a window
}

void TFormExpText::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormExpText");
  SaveExperimentText(registry_, state_.startup.AppKeyName, state_.ExpText);
}

}  // namespace quelvar
