/*
 * Tests the dialog that asks for a record's file name and comment before a save: its captions, the
 * comment it proposes, its two info buttons, how each way of closing maps to a modal result, its
 * refusal of text GBK cannot hold, its path label, its layout on resize and its stored geometry.
 * Modal runs go through a ScriptedUiHost whose queued answer either calls the dialog's handlers
 * directly or schedules the user's actions with a zero-delay timer and then enters the real modal
 * loop. The comment and the geometry are kept in a MemoryRegistry under one key. They are written
 * when a form is destroyed, so tests close a block around a form before reading the registry or
 * building the next one.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>

#include "acquisition/FormExpText.h"
#include "acquisition/FormFileInfo.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "platform/registry_test_support.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

// Key under which the dialog stores its comment and its four geometry values.
const std::string kFormSizeKey = "\\SOFTWARE\\QuelvarTorque\\FormSize";

// The memo holds '\n' line breaks while UserInfo() and the stored comment use "\r\n", so tests
// read both forms to check the conversion in each direction.
std::string Text(const QPlainTextEdit* memo) { return memo->toPlainText().toStdString(); }

// Makes a directory current for one test and restores the previous one.
class CurrentDirectory {
 public:
  // previous_ is taken in the initializer list before the directory changes, so the destructor
  // restores the directory that was current before this object existed.
  explicit CurrentDirectory(const fs::path& dir) : previous_(fs::current_path()) { fs::current_path(dir); }
  ~CurrentDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// A host whose modal answer runs the dialog for real, with `act` as the user.
platform::ScriptedUiHost HostActingInDialog(TFormFileInfo& form, std::function<void()> act) {
  // The answer keeps a reference to form, so the form must outlive every AskFileInfo call made
  // with this host.
  platform::ScriptedUiHost ui;
  ui.modalAnswers.push_back([&form, act](platform::ModalDialog& dialog) {
    // A zero-delay timer runs `act` only once RunModal's event loop is turning and the dialog is
    // shown, so clicks and visibility checks inside `act` meet a live modal dialog.
    QTimer::singleShot(0, &form, act);
    return dialog.RunModal();
  });
  return ui;
}

TEST(FormFileInfo, WindowHasTheProgramsComponentsAndTexts) {
  AppState state;
  platform::MemoryRegistry registry;
  TFormFileInfo form(state, registry);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("保存采样结果"));
  EXPECT_EQ(form.DialogName(), "FormFileInfo");
  const struct {
    const char* name;
    QString text;
  } captions[] = {{"Label1", QStringLiteral("请选择文件名")},
                  {"Label2", QStringLiteral("请输入自定义标识信息：")},
                  {"ButtonOK", QStringLiteral("确定")},
                  {"ButtonCancel", QStringLiteral("取消")},
                  {"ButtonDefaultInfo", QStringLiteral("缺省信息")},
                  {"ButtonExpInfo", QStringLiteral("试验信息")}};
  for (const auto& c : captions) {
    const QWidget* w = form.findChild<QWidget*>(c.name);
    ASSERT_NE(w, nullptr) << c.name;
    const auto* label = qobject_cast<const QLabel*>(w);
    const auto* button = qobject_cast<const QPushButton*>(w);
    // Each named widget is checked as a label or as a push button, and the caption is read from
    // whichever cast succeeded.
    EXPECT_EQ(label != nullptr ? label->text() : button->text(), c.text) << c.name;
  }
  for (const char* name : {"LabelPath", "EditFileName", "MemoUserInfo"}) {
    EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
  }
  // OK being the default button is what lets Enter in the file-name field close the dialog with
  // OK, as a later test checks.
  EXPECT_TRUE(form.ButtonOK->isDefault());
  EXPECT_FALSE(form.ButtonCancel->isDefault());
}

TEST(FormFileInfo, FirstStartProposesTheUsersSaveComment) {
  // Runs twice, once with no stored value and once with an empty string, and both must propose the
  // same default comment.
  for (const std::optional<std::string>& stored : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
    AppState state;
    platform::MemoryRegistry registry;
    if (stored) registry.WriteString(kFormSizeKey, "InputUserInfo", *stored);
    TFormFileInfo form(state, registry);
    EXPECT_EQ(form.UserInfo(), "用户保存当前波形!\r\n") << (stored ? "empty" : "missing");
  }
}

TEST(FormFileInfo, CommentOfTheLastSaveIsProposedAtTheNextStart) {
  platform::MemoryRegistry registry;
  AppState state;
  {
    TFormFileInfo form(state, registry);
    platform::ScriptedUiHost ui;
    // This answer never enters the event loop: it edits the memo, calls the OK handler directly
    // and hands back the result that handler set.
    ui.modalAnswers.push_back([](platform::ModalDialog& d) {
      auto& dialog = dynamic_cast<TFormFileInfo&>(d);
      dialog.MemoUserInfo->setPlainText(QStringLiteral("2号机甩负荷\n第二次"));
      dialog.ButtonOKClick();
      return dialog.result();
    });
    const std::optional<FileInfoChoice> choice = form.AskFileInfo(ui, "F20240102030405.DAT", "/records");
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->comment, "2号机甩负荷\r\n第二次");  // lines end as the record file keeps them
  }
  // The form above is destroyed by now, and its destructor has stored the accepted comment with
  // "\r\n" line ends.
  EXPECT_EQ(registry.ReadString(kFormSizeKey, "InputUserInfo"), "2号机甩负荷\r\n第二次");
  {
    TFormFileInfo form(state, registry);
    EXPECT_EQ(form.UserInfo(), "2号机甩负荷\r\n第二次");
    EXPECT_EQ(Text(form.MemoUserInfo), "2号机甩负荷\n第二次");  // one line break each, not two
    // A comment typed and then cancelled is what was left: it comes back too.
    platform::ScriptedUiHost ui;
    ui.modalAnswers.push_back([](platform::ModalDialog& d) {
      auto& dialog = dynamic_cast<TFormFileInfo&>(d);
      // The default text replaces the comment before Cancel, and the comment left in the memo is
      // stored on destruction even though no file was saved.
      dialog.ButtonDefaultInfoClick();
      dialog.ButtonCancelClick();
      return dialog.result();
    });
    EXPECT_FALSE(form.AskFileInfo(ui, "F20240102030406.DAT", "/records").has_value());
  }
  TFormFileInfo form(state, registry);
  EXPECT_EQ(form.UserInfo(), "手动保存信息!\r\n");
}

TEST(FormFileInfo, InfoButtonsReplaceTheComment) {
  AppState state;
  platform::MemoryRegistry registry;
  TFormFileInfo form(state, registry);
  form.MemoUserInfo->setPlainText(QStringLiteral("旧的说明"));
  form.ButtonDefaultInfo->click();
  EXPECT_EQ(form.UserInfo(), "手动保存信息!\r\n");

  // Without an experiment window the text in force is taken.
  state.ExpText = "缺省试验条件";
  // No experiment window has been given yet, so the button copies state.ExpText.
  form.ButtonExpInfo->click();
  EXPECT_EQ(form.UserInfo(), "缺省试验条件");
}

TEST(FormFileInfo, ExperimentInfoIsCopiedFromTheHiddenExperimentWindow) {
  AppState state;
  platform::MemoryRegistry registry;
  TFormFileInfo form(state, registry);
  {
    TFormExpText expWindow(state, registry);
    form.SetExpTextWindow(&expWindow);
    expWindow.show();
    expWindow.MemoExpText->setPlainText(QStringLiteral("1号机 额定负荷\n油温 45℃"));
    expWindow.ButtonHide->click();
    ASSERT_FALSE(expWindow.isVisible());
    // The experiment window is hidden but still exists, so its memo is read at each click and its
    // '\n' breaks become "\r\n".
    form.ButtonExpInfo->click();
    EXPECT_EQ(form.UserInfo(), "1号机 额定负荷\r\n油温 45℃");

    expWindow.MemoExpText->setPlainText(QStringLiteral("改过的条件"));  // the memo as it is now
    form.ButtonExpInfoClick();
    EXPECT_EQ(form.UserInfo(), "改过的条件");
  }
  // Once the window is gone the text in force stands in for it.
  state.ExpText = "关闭后的条件";
  // expWindow was destroyed when the block closed, so the form now takes state.ExpText and must
  // not keep reading the pointer it was given.
  form.ButtonExpInfoClick();
  EXPECT_EQ(form.UserInfo(), "关闭后的条件");
}

TEST(FormFileInfo, ModalResultAndAnswerFollowHowTheDialogCloses) {
  AppState state;
  platform::MemoryRegistry registry;
  TFormFileInfo form(state, registry);
  const struct Case {
    const char* how;
    std::function<void(TFormFileInfo&)> act;
    int result;
    bool answered;
  } cases[] = {
      {"OK button", [](TFormFileInfo& f) { f.ButtonOK->click(); }, platform::kModalOk, true},
      {"Enter in the name field", [](TFormFileInfo& f) { QTest::keyClick(f.EditFileName, Qt::Key_Return); },
       platform::kModalOk, true},
      {"Cancel button", [](TFormFileInfo& f) { f.ButtonCancel->click(); }, platform::kModalCancel, false},
      {"Escape", [](TFormFileInfo& f) { QTest::keyClick(&f, Qt::Key_Escape); }, platform::kModalCancel, false},
      {"close box", [](TFormFileInfo& f) { f.close(); }, platform::kModalCancel, false},
  };
  // The same form is reused for every case, so each AskFileInfo must propose the file name again
  // and report only this run's answer.
  for (const Case& c : cases) {
    // Stays -1 if RunModal never ran, which would make the result check fail.
    int result = -1;
    std::optional<FileInfoChoice> choice;
    platform::ScriptedUiHost ui;
    ui.modalAnswers.push_back([&](platform::ModalDialog& dialog) {
      QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(form.EditFileName->text(), QStringLiteral("F20240102030405.DAT")) << c.how;  // proposed
        form.EditFileName->setText(QStringLiteral("试验1.DAT"));
        form.MemoUserInfo->setPlainText(QStringLiteral("第一行\n第二行"));
        c.act(form);
      });
      result = dialog.RunModal();
      return result;
    });
    choice = form.AskFileInfo(ui, "F20240102030405.DAT", "/records");
    EXPECT_EQ(result, c.result) << c.how;
    ASSERT_EQ(choice.has_value(), c.answered) << c.how;
    if (choice) {
      EXPECT_EQ(choice->fileName, "试验1.DAT") << c.how;
      EXPECT_EQ(choice->comment, "第一行\r\n第二行") << c.how;
    }
    // Every way of closing, accepted or cancelled, leaves the form hidden.
    EXPECT_FALSE(form.isVisible()) << c.how;
  }
  // Enter in the comment starts a new line; it does not close the dialog.
  platform::ScriptedUiHost ui = HostActingInDialog(form, [&form] {
    form.MemoUserInfo->setPlainText(QStringLiteral("a"));
    form.MemoUserInfo->moveCursor(QTextCursor::End);
    QTest::keyClick(form.MemoUserInfo, Qt::Key_Return);
    // Visibility is read before OK closes the dialog, since a line break typed with Enter must not
    // have closed it already.
    const bool stillOpen = form.isVisible();
    form.ButtonOK->click();
    EXPECT_TRUE(stillOpen);
  });
  const std::optional<FileInfoChoice> choice = form.AskFileInfo(ui, "F1.DAT", "/records");
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->comment, "a\r\n");
  // The modal prompt is recorded under the dialog's DialogName().
  EXPECT_EQ(ui.PromptsOf(platform::ScriptedUiHost::Kind::Modal).front().text, "FormFileInfo");
}

// The comment goes into the record file as GBK: "m²" was written as "m?".
// OK refuses it by its character and the dialog stays open; the comment
// mended, OK closes it.
TEST(FormFileInfo, ACommentGbkCannotHoldIsRefusedAndTheDialogStaysOpen) {
  AppState state;
  platform::MemoryRegistry registry;
  TFormFileInfo form(state, registry);
  bool openAfterRefusal = false;
  // The first OK meets '²' and is refused, leaving the dialog open; the second OK carries a
  // GBK-safe comment and closes it, so exactly one message is expected.
  platform::ScriptedUiHost ui = HostActingInDialog(form, [&form, &openAfterRefusal] {
    form.MemoUserInfo->setPlainText(QStringLiteral("面积 3 m²"));
    form.ButtonOK->click();
    openAfterRefusal = form.isVisible();
    form.MemoUserInfo->setPlainText(QStringLiteral("面积 3 平方米"));
    form.ButtonOK->click();
  });
  const std::optional<FileInfoChoice> choice = form.AskFileInfo(ui, "F1.DAT", "/records");
  EXPECT_TRUE(openAfterRefusal);
  const auto messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "自定义标识信息: '面积 3 m²' 中的字符 '²' 不能保存（GBK 字符集中没有）");
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->comment, "面积 3 平方米");
}

// The label names where a bare file name goes: the save directory given,
// whatever the working directory is (it may have failed to follow).
TEST(FormFileInfo, PathLabelNamesTheSaveDirectoryGivenAtEachShow_MendedWorkingDirectoryRead) {
  platform::test::TempDir temp;
  const fs::path first = temp.Path() / "记录";
  const fs::path second = temp.Path() / "other";
  fs::create_directories(first);
  fs::create_directories(second);
  AppState state;
  platform::MemoryRegistry registry;
  TFormFileInfo form(state, registry);
  // The working directory is `second`, so the `first` pass shows that the label follows the
  // directory argument and not the working directory.
  CurrentDirectory cd(second);
  for (const fs::path& dir : {first, second}) {
    QString shown;
    platform::ScriptedUiHost ui = HostActingInDialog(form, [&form, &shown] {
      shown = form.LabelPath->text();
      form.ButtonCancel->click();
    });
    form.AskFileInfo(ui, "F1.DAT", dir.string());
    EXPECT_EQ(shown.toStdString(), "当前路径：" + dir.string());
  }
}

// Each dimension has its own 150 minimum: {100, 80} becomes {150, 150}, {120, 400} becomes {150,
// 400}. The edit, the memo and the default-info button end 12 pixels from the right edge, and the
// memo ends 13 pixels above the bottom.
TEST(FormFileInfo, FieldsFollowTheEdgesAndShrinkingStopsAt150) {
  AppState state;
  platform::MemoryRegistry registry;
  TFormFileInfo form(state, registry);
  const struct {
    QSize asked;
    QSize client;
  } cases[] = {{{400, 300}, {400, 300}}, {{720, 540}, {720, 540}}, {{150, 150}, {150, 150}},
               {{100, 80}, {150, 150}},  {{120, 400}, {150, 400}}, {{500, 20}, {500, 150}}};
  const auto check = [&form](const QSize& client, const char* how) {
    EXPECT_EQ(form.size(), client) << how;
    const auto right = [](const QWidget* w) { return w->x() + w->width(); };
    EXPECT_EQ(right(form.EditFileName), client.width() - 12) << how;
    EXPECT_EQ(right(form.MemoUserInfo), client.width() - 12) << how;
    EXPECT_EQ(right(form.ButtonDefaultInfo), client.width() - 12) << how;
    EXPECT_EQ(form.MemoUserInfo->y() + form.MemoUserInfo->height(), client.height() - 13) << how;
  };
  for (const auto& c : cases) {
    form.resize(c.asked);
    // A hidden form gets no resize event, so FormResize is called by hand to lay it out.
    form.FormResize();
    check(c.client, "hidden");
  }
  form.show();  // a shown window lays itself out when resized
  for (const auto& c : cases) {
    form.resize(c.asked);
    check(c.client, "shown");
  }
  form.hide();
}

TEST(FormFileInfo, GeometryComesBackAtTheNextStart) {
  platform::MemoryRegistry registry;
  AppState state;
  {
    TFormFileInfo form(state, registry);
    form.move(40, 30);
    form.resize(420, 260);
  }
  // These values were written by the destructor of the form in the block above.
  EXPECT_EQ(registry.ReadInt32(kFormSizeKey, "FormFileInfo_Top"), 30);
  EXPECT_EQ(registry.ReadInt32(kFormSizeKey, "FormFileInfo_Left"), 40);
  EXPECT_EQ(registry.ReadInt32(kFormSizeKey, "FormFileInfo_Width"), 420);
  EXPECT_EQ(registry.ReadInt32(kFormSizeKey, "FormFileInfo_Height"), 260);
  TFormFileInfo form(state, registry);
  EXPECT_EQ(form.pos(), QPoint(40, 30));
  EXPECT_EQ(form.size(), QSize(420, 260));
  // The stored size has already been laid out at construction, before any show.
  EXPECT_EQ(form.MemoUserInfo->y() + form.MemoUserInfo->height(), 260 - 13);  // laid out before it is shown

  // Unlike the main window's, a small stored size is not raised to 200.
  registry.WriteInt32(kFormSizeKey, "FormFileInfo_Width", 160);
  registry.WriteInt32(kFormSizeKey, "FormFileInfo_Height", 170);
  TFormFileInfo small(state, registry);
  EXPECT_EQ(small.size(), QSize(160, 170));
}

TEST(FormFileInfo, StoredPlaceOffTheOnlyScreenIsMovedOntoIt) {
  // The window tests run offscreen, on its one screen.
  ASSERT_EQ(QGuiApplication::screens().size(), 1) << "the correction applies to one monitor only";
  platform::MemoryRegistry registry;
  registry.WriteInt32(kFormSizeKey, "FormFileInfo_Top", -40);
  registry.WriteInt32(kFormSizeKey, "FormFileInfo_Left", 100000);
  registry.WriteInt32(kFormSizeKey, "FormFileInfo_Width", 300);
  registry.WriteInt32(kFormSizeKey, "FormFileInfo_Height", 200);
  AppState state;
  TFormFileInfo form(state, registry);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(form.size(), QSize(300, 200));
  // The size is kept, and the window is pulled in from x = 100000 until its right edge meets the
  // screen's right edge, while y = -40 is raised to 0.
  EXPECT_EQ(form.x(), screen.width() - 300);
  EXPECT_EQ(form.y(), 0);
}

}  // namespace
