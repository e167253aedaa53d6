/*
 * Builds the manual-save dialog with fixed positions, and lets FormResize stretch the name field,
 * the comment and the "缺省信息" button to the current size. AskFileInfo fills in the directory and
 * the proposed name, and keeps the host in ui_ only while the dialog is shown modally. After OK it
 * reads back the name and the comment. The comment is checked with UnstorableTextMessage twice: in
 * ButtonOKClick while the dialog is open, and again once it has closed. The comment is read from
 * the registry in FormCreate and written back in FormDestroy, with the window place; destroyed_
 * limits that save to one time.
 */
#include "acquisition/FormFileInfo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>

#include "acquisition/FormExpText.h"
#include "common/StorableText.h"
#include "common/TextUtil.h"
#include "platform/RegistryKey.h"
#include "platform/qt/QtText.h"
#include "shell/WindowGeometry.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {

const char* const kGeometryPrefix = "FormFileInfo";
// The registry value, under FormSizeKeyPath, that holds the last comment. FormDestroy writes it
// and FormCreate reads it back.
const char* const kUserInfoValue = "InputUserInfo";
// Offered only when the stored comment is missing or empty.
const char* const kFirstUserInfo = "用户保存当前波形!\r\n";
// Put in the memo by "缺省信息".
const char* const kDefaultUserInfo = "手动保存信息!\r\n";
const char* const kUserInfoField = "自定义标识信息";

// The designed window. The name field and the comment stretch to the right
// edge, the comment to the bottom; "缺省信息" keeps to the right edge.
constexpr int kDesignedLeft = 250, kDesignedTop = 200, kDesignedWidth = 400, kDesignedHeight = 300;
constexpr int kMinClient = 150;
constexpr int kMargin = 8, kRightMargin = 12, kBottomMargin = 13;
constexpr int kButtonWidth = 75, kButtonHeight = 25;
// The memo's height is the window height less kMemoTop and kBottomMargin, so at the designed
// height it is 300 - 122 - 13 = 165.
constexpr int kEditTop = 58, kEditHeight = 22, kMemoTop = 122;
// The OK and "试验信息" buttons stay at 226 and Cancel stays at 313; only "缺省信息" follows the right
// edge.
constexpr int kFirstButtonLeft = 226, kSecondButtonLeft = 313;

}  // namespace

TFormFileInfo::TFormFileInfo(AppState& state, platform::RegistryStore& registry, QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry) {
  setObjectName("FormFileInfo");
  setWindowTitle(QStringLiteral("保存采样结果"));
  LabelPath = new QLabel(this);
  LabelPath->setObjectName("LabelPath");
  // It gets only a position here; FormShow sets its text when the dialog is shown.
  LabelPath->move(kMargin, 8);
  Label1 = new QLabel(QStringLiteral("请选择文件名"), this);
  Label1->setObjectName("Label1");
  Label1->move(kMargin, 36);
  Label1->adjustSize();
  ButtonOK = new QPushButton(QStringLiteral("确定"), this);
  ButtonOK->setObjectName("ButtonOK");
  ButtonOK->setGeometry(kFirstButtonLeft, 28, kButtonWidth, kButtonHeight);
  ButtonOK->setDefault(true);
  ButtonCancel = new QPushButton(QStringLiteral("取消"), this);
  ButtonCancel->setObjectName("ButtonCancel");
  ButtonCancel->setGeometry(kSecondButtonLeft, 28, kButtonWidth, kButtonHeight);
  EditFileName = new QLineEdit(this);
  EditFileName->setObjectName("EditFileName");
  Label2 = new QLabel(QStringLiteral("请输入自定义标识信息："), this);
  Label2->setObjectName("Label2");
  Label2->move(kMargin, 98);
  Label2->adjustSize();
  ButtonExpInfo = new QPushButton(QStringLiteral("试验信息"), this);
  ButtonExpInfo->setObjectName("ButtonExpInfo");
  ButtonExpInfo->setGeometry(kFirstButtonLeft, 90, kButtonWidth, kButtonHeight);
  ButtonDefaultInfo = new QPushButton(QStringLiteral("缺省信息"), this);
  ButtonDefaultInfo->setObjectName("ButtonDefaultInfo");
  MemoUserInfo = new QPlainTextEdit(this);
  MemoUserInfo->setObjectName("MemoUserInfo");

  connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  connect(ButtonDefaultInfo, &QPushButton::clicked, this, [this] { ButtonDefaultInfoClick(); });
  connect(ButtonExpInfo, &QPushButton::clicked, this, [this] { ButtonExpInfoClick(); });

  // The window system stops a shrinking frame here rather than letting it
  // snap back.
  setMinimumSize(kMinClient, kMinClient);
  // This is the designed place; RestoreWindowPlace in FormCreate may replace it.
  move(kDesignedLeft, kDesignedTop);
  resize(kDesignedWidth, kDesignedHeight);
  FormCreate();
}

TFormFileInfo::~TFormFileInfo() { FormDestroy(); }

void TFormFileInfo::FormCreate() {
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  FormResize();  // a window not yet shown gets its resize event only when shown

  platform::RegistryKey key(registry_, FormSizeKeyPath(state_.startup.AppKeyName));
  std::string text = key.ReadString(kUserInfoValue).value_or("");
  // An empty stored value counts as no value.
  if (text.empty()) text = kFirstUserInfo;
  MemoUserInfo->setPlainText(Q(text));
}

void TFormFileInfo::FormShow() {
  LabelPath->setText(QStringLiteral("当前路径：") + Q(directory_));
  LabelPath->adjustSize();
}

void TFormFileInfo::ButtonOKClick() {
  const std::string refusal = UnstorableTextMessage(kUserInfoField, UserInfo());
  if (!refusal.empty()) {
    // ui_ is set only inside AskFileInfo. Outside it a refusal shows nothing, but the dialog still
    // stays open.
    if (ui_) ui_->MessageBox(refusal, kUnstorableTextCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return;
  }
  done(platform::kModalOk);
}

void TFormFileInfo::ButtonDefaultInfoClick() { MemoUserInfo->setPlainText(Q(kDefaultUserInfo)); }

void TFormFileInfo::ButtonExpInfoClick() {
  // The window's memo, not only its stored text: it is read also while hidden.
  MemoUserInfo->setPlainText(expTextWindow_ ? expTextWindow_->MemoExpText->toPlainText() : Q(state_.ExpText));
}

void TFormFileInfo::FormResize() {
  const int w = width(), h = height();
  // The width is w - 12 - 8, which is 380 at the designed 400. It is held at 0 once the window is
  // narrower than 20.
  EditFileName->setGeometry(kMargin, kEditTop, std::max(w - kRightMargin - kMargin, 0), kEditHeight);
  MemoUserInfo->setGeometry(kMargin, kMemoTop, std::max(w - kRightMargin - kMargin, 0),
                            std::max(h - kBottomMargin - kMemoTop, 0));
  // The button's left edge is w - 12 - 75, which is 313 at the designed width, so it lines up with
  // Cancel.
  ButtonDefaultInfo->setGeometry(w - kRightMargin - kButtonWidth, 90, kButtonWidth, kButtonHeight);
}

void TFormFileInfo::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, kGeometryPrefix);
  platform::RegistryKey key(registry_, FormSizeKeyPath(state_.startup.AppKeyName));
  // Written even after Cancel, so the comment left in the memo is the one offered at the next
  // start.
  key.WriteString(kUserInfoValue, UserInfo());
}

std::string TFormFileInfo::UserInfo() const { return WithCrLf(MemoUserInfo->toPlainText().toStdString()); }

std::optional<FileInfoChoice> TFormFileInfo::AskFileInfo(platform::UiHost& ui, const std::string& proposedName,
                                                         const std::string& directory) {
  directory_ = directory;
  EditFileName->setText(Q(proposedName));
  ui_ = &ui;
  const int result = ui.ShowModal(*this);
  // Cleared so that refusals after the dialog closes do not go to a host that no longer shows it.
  ui_ = nullptr;
  if (result != platform::kModalOk) return std::nullopt;
  // OK has refused such a comment already; a host that closes the dialog
  // otherwise gets no file rather than one whose comment has '?' in it.
  const std::string comment = UserInfo();
  const std::string refusal = UnstorableTextMessage(kUserInfoField, comment);
  if (!refusal.empty()) {
    ui.MessageBox(refusal, kUnstorableTextCaption, platform::MsgButtons::Ok, platform::MsgIcon::Warning);
    return std::nullopt;
  }
  return FileInfoChoice{EditFileName->text().toStdString(), comment};
}

int TFormFileInfo::RunModal() {
  const int result = exec();
  // A result equal to kModalNone is reported as kModalCancel.
  return result == platform::kModalNone ? platform::kModalCancel : result;
}

void TFormFileInfo::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();  // not again when restored from the task bar
  QDialog::showEvent(event);
}

void TFormFileInfo::resizeEvent(QResizeEvent* event) {
  // The base class handles the event first, then the child widgets are laid out at the new size.
  QDialog::resizeEvent(event);
  FormResize();
}

}  // namespace quelvar
