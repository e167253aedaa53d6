/*
 * Tests of the record-file manager dialog TFormFault, run against a temporary record directory, an
 * in-memory registry and a scripted UI host that records each prompt and replays queued answers.
 * Choosing a file, by a list click or by typing its name, checks it at once and fills the report,
 * the user text and the block range. A failed check clears what the file checked before had left
 * there. Folder and file looks go through a bounded path check, which a test gate can make go
 * unanswered. The last tests open the manager from the main window and compare the directory it
 * starts in with the recorder's save directory.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>

#include "acquisition/RecorderController.h"
#include "analysis/FormFault.h"
#include "analysis/record_file_manager_support.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/BoundedPathCheck.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"

namespace {

using namespace quelvar;
using Kind = platform::ScriptedUiHost::Kind;
using test::kManagedName;

// Each test gets a fresh record directory, application state, registry and UI host. Each test
// builds its own form, passing the directory's string as the save directory.
class FormFaultTest : public ::testing::Test {
 protected:
  test::RecordDir dir;
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;
};

TEST_F(FormFaultTest, ControlsCarryTheirNamesAndCaptions) {
  TFormFault form(state, registry, ui, dir.Str());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("历史数据库管理"));
  // The captions are checked in one loop. The repair button starts disabled because no file has
  // yet failed with a length fault.
  const std::pair<QPushButton*, const char*> buttons[] = {{form.ButtonOK, "确定"},
                                                          {form.ButtonCancel, "取消"},
                                                          {form.ButtonDelete, "删除文件"},
                                                          {form.ButtonUpdateUserInfo, "更新标识"},
                                                          {form.ButtonFixFile, "修复文件"}};
  for (const auto& [button, caption] : buttons) EXPECT_EQ(button->text(), QString::fromUtf8(caption));
  EXPECT_EQ(form.ButtonOK->toolTip(), QStringLiteral("退出,选定当前历史文件"));
  EXPECT_FALSE(form.ButtonFixFile->isEnabled());
  EXPECT_EQ(form.CheckBoxDispAll->text(), QStringLiteral("显示全范围"));
  // The whole-range box starts ticked, so the begin edit stays disabled until the user asks for a
  // range of their own.
  EXPECT_TRUE(form.CheckBoxDispAll->isChecked());
  EXPECT_FALSE(form.EditBeginBlock->isEnabled());
  EXPECT_EQ(form.EditEndBlock->toolTip(), QStringLiteral("范围为0～？"));
  EXPECT_EQ(form.EditFileName->text(), QStringLiteral("F*.DAT"));
  EXPECT_EQ(form.Memo1->toPlainText(), QStringLiteral("文件内容"));
  EXPECT_EQ(form.Memo2->toPlainText(), QStringLiteral("标识信息"));
  EXPECT_EQ(form.FilterComboBox1->itemText(0), QStringLiteral("历史数据文件 (F*.DAT)"));
  // The list starts in the save directory it was given.
  EXPECT_EQ(form.CurrentDirectory(), dir.Str());
  EXPECT_EQ(form.Label_Dir->text().toStdString(), dir.Str());
}

TEST_F(FormFaultTest, AFirstRunNeverShownStoresAUsableSizeNotTheMinimum) {
  {
    TFormFault form(state, registry, ui, dir.Str());
    EXPECT_GE(form.width(), 400);
    EXPECT_GE(form.height(), 300);
  }  // never shown: its place is still written at the end
  // This is read back after the form is destroyed. The stored width must be the usable size
  // asserted above, at least 400, and not the window's minimum.
  const auto width = registry.ReadInt32("\\SOFTWARE\\QuelvarTorque\\FormSize", "FormFault_Width");
  ASSERT_TRUE(width.has_value());
  EXPECT_GE(*width, 400) << "the next start must not open a 150-pixel window";
}

TEST_F(FormFaultTest, ChoosingAFileChecksItAndFillsTheRange) {
  // The package has five blocks and a two-line user text. The range is therefore 0 to 4, where the
  // last index is the block count minus one.
  test::WriteManaged(dir, test::ManagedPackage(5, "第一行\r\n第二行"));
  TFormFault form(state, registry, ui, dir.Str());
  form.SetCurrentDirectory(dir.Str());
  ASSERT_EQ(form.FileListBox1->count(), 1);
  form.FileListBox1->setCurrentRow(0);  // as a click in the list does
  EXPECT_EQ(form.EditFileName->text().toStdString(), kManagedName);
  // Selecting a file also sets the application's HistoryFilePath to the file's full path in the
  // directory.
  EXPECT_EQ(state.HistoryFilePath, dir.File(kManagedName));
  // An rfind at position 0 tests that the report begins with the usable-file conclusion.
  EXPECT_EQ(form.ReportText().rfind("结论: 可使用本历史数据文件!", 0), 0u) << form.ReportText();
  EXPECT_EQ(form.UserText(), "第一行\r\n第二行");
  EXPECT_EQ(form.EditBeginBlock->text(), QStringLiteral("0"));
  EXPECT_EQ(form.EditEndBlock->text(), QStringLiteral("4"));
  EXPECT_EQ(form.EditEndBlock->toolTip(), QStringLiteral("范围为0~4"));
  EXPECT_FALSE(form.ButtonFixFile->isEnabled());

  // A range of one's own, kept within the blocks.
  form.CheckBoxDispAll->setChecked(false);
  // setChecked alone does not run the handler, so the click handler is called by hand, as a real
  // click would call it.
  form.CheckBoxDispAllClick();
  EXPECT_TRUE(form.EditEndBlock->isEnabled());
  // An end past the last block is clamped to 4 as soon as the text is set.
  form.EditEndBlock->setText(QStringLiteral("99"));
  EXPECT_EQ(form.EditEndBlock->text(), QStringLiteral("4"));
  form.EditBeginBlock->setText(QStringLiteral("3"));
  // An end before the begin of 3 is raised to the begin, 3.
  form.EditEndBlock->setText(QStringLiteral("1"));
  EXPECT_EQ(form.EditEndBlock->text(), QStringLiteral("3"));
  form.CheckBoxDispAll->setChecked(true);
  // Ticking the box again resets both edits to the whole range, 0 to 4.
  form.CheckBoxDispAllClick();
  EXPECT_EQ(form.EditBeginBlock->text(), QStringLiteral("0"));
  EXPECT_EQ(form.EditEndBlock->text(), QStringLiteral("4"));
}

TEST_F(FormFaultTest, MendedAFileThatCannotBeReadClearsTheCommentAndRangeOfTheFileBefore) {
  test::WriteManaged(dir, test::ManagedPackage(5, "上一个文件"));
  test::WriteBytes(dir.File("F20240305140710.DAT"), "");
  std::filesystem::create_directory(dir.File("F20240305140711.DAT"));
  // The three bad names are an empty file, a directory and a named pipe with no writer. The check
  // must still come back with a report for each of them.
  ASSERT_EQ(::mkfifo(dir.File("F20240305140712.DAT").c_str(), 0600), 0);
  TFormFault form(state, registry, ui, dir.Str());
  form.SetCurrentDirectory(dir.Str());
  for (const char* name : {"F20240305140710.DAT", "F20240305140711.DAT", "F20240305140712.DAT"}) {
    SCOPED_TRACE(name);
    // Each round first reloads the good file, so there is a comment and a range left over that
    // must be cleared.
    form.EditFileName->setText(QString::fromUtf8(kManagedName));
    ASSERT_EQ(form.UserText(), "上一个文件");
    ASSERT_EQ(form.EditEndBlock->text(), QStringLiteral("4"));
    form.EditFileName->setText(QString::fromUtf8(name));
    EXPECT_FALSE(form.ReportText().empty());
    EXPECT_EQ(form.UserText(), "");
    EXPECT_EQ(form.EditBeginBlock->text(), QStringLiteral("0"));
    EXPECT_EQ(form.EditEndBlock->text(), QStringLiteral("0"));
    EXPECT_EQ(form.EditEndBlock->toolTip(), QStringLiteral("范围为0～？"));
  }
}

// Mended: the manager listed a folder and read the file named on the
// window's thread, so a folder on a share that hangs froze the window. Each
// look is bounded: a folder that does not answer is refused by name and the
// one shown stays with its lists, a file is reported as not answering; once
// the folder answers, the same steps go through.
TEST_F(FormFaultTest, MendedAFolderThatDoesNotAnswerIsRefusedByNameAndTheListsKept) {
  test::WriteManaged(dir, test::ManagedPackage(5, "第一行"));
  const std::string sub = dir.File("二号机");
  std::filesystem::create_directory(sub);
  TFormFault form(state, registry, ui, dir.Str());
  form.SetCurrentDirectory(dir.Str());
  ASSERT_EQ(form.FileListBox1->count(), 1);
  // The folder count is kept to show that a refused look leaves the directory list untouched.
  const int folders = form.DirectoryListBox1->count();
  // This suffix follows the path in every not-answering message, for folders and files alike.
  const std::string noAnswer = "无响应(网络共享或磁盘在2秒内未应答)";
  {
    // While this gate lives, the bounded path checks do not answer. Scoping it lets the steps
    // after the block run normally.
    platform::PathCheckGateForTesting hung;
    const struct {
      const char* what;
      std::function<void()> act;
      std::string said;
    } steps[] = {
        {"entering a folder", [&] { form.SetCurrentDirectory(sub); }, "目录" + sub + noAnswer},
        {"another filter", [&] { form.FilterComboBox1->activated(1); }, "目录" + dir.Str() + noAnswer},
    };
    for (const auto& step : steps) {
      SCOPED_TRACE(step.what);
      ui.prompts.clear();
      // Prompts are cleared first, so exactly one message box is counted for each step.
      step.act();
      const auto boxes = ui.PromptsOf(Kind::Message);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, step.said);
      // A refused look leaves the current directory and both lists as they were.
      EXPECT_EQ(form.CurrentDirectory(), dir.Str());
      EXPECT_EQ(form.FileListBox1->count(), 1);
      EXPECT_EQ(form.DirectoryListBox1->count(), folders);
    }
    // A file look under the gate gives the not-answering report for the file's full path, and no
    // valid check.
    form.EditFileName->setText(QString::fromUtf8(kManagedName));
    EXPECT_EQ(form.ReportText(), "文件" + dir.File(kManagedName) + noAnswer);
    EXPECT_FALSE(form.Manager().CheckedFileValid());
    EXPECT_EQ(platform::PathCheckGateForTesting::ChecksRunning(), 2) << "one look a folder";
  }
  // The name is set to the pattern first, so the file name that follows differs from the edit's
  // current text.
  form.EditFileName->setText(QStringLiteral("F*.DAT"));
  form.EditFileName->setText(QString::fromUtf8(kManagedName));
  EXPECT_TRUE(form.Manager().CheckedFileValid()) << form.ReportText();
  // Now that the folder answers, entering sub succeeds, and the list shows no files.
  form.SetCurrentDirectory(sub);
  EXPECT_EQ(form.CurrentDirectory(), sub);
  EXPECT_EQ(form.FileListBox1->count(), 0);
}

// A file that opens but fails the check once showed the comment and block
// range of the file checked before, as if they were its own.
TEST_F(FormFaultTest, MendedAFileThatFailsTheCheckShowsNothingOfTheFileBefore) {
  // The good file's bytes are copied and each copy is spoiled in one place. That way only the tag
  // check or the size check fails.
  const std::string good = test::ReadBytes(test::WriteManaged(dir, test::ManagedPackage(5, "上一个文件")));
  std::string wrongTag = good;
  wrongTag[9] = 'X';
  test::WriteBytes(dir.File("F20240305140720.DAT"), wrongTag);
  std::string wrongSize = good;
  wrongSize[68] ^= 1;  // DataBytes no longer blocks x rows x words
  test::WriteBytes(dir.File("F20240305140721.DAT"), wrongSize);
  TFormFault form(state, registry, ui, dir.Str());
  form.SetCurrentDirectory(dir.Str());
  for (const char* name : {"F20240305140720.DAT", "F20240305140721.DAT"}) {
    SCOPED_TRACE(name);
    form.EditFileName->setText(QString::fromUtf8(kManagedName));
    ASSERT_EQ(form.UserText(), "上一个文件");
    ASSERT_EQ(form.EditEndBlock->text(), QStringLiteral("4"));
    form.EditFileName->setText(QString::fromUtf8(name));
    // The report begins with the unusable-file conclusion, and the reason follows inside the
    // parenthesis.
    EXPECT_EQ(form.ReportText().rfind("结论: 本历史数据文件不可用(", 0), 0u) << form.ReportText();
    EXPECT_EQ(form.UserText(), "");
    EXPECT_EQ(form.EditBeginBlock->text(), QStringLiteral("0"));
    EXPECT_EQ(form.EditEndBlock->text(), QStringLiteral("0"));
    EXPECT_EQ(form.EditEndBlock->toolTip(), QStringLiteral("范围为0～？"));
  }
}

TEST_F(FormFaultTest, RepairButtonOnlyForALengthFaultAndTheCopyIsCheckedAtOnce) {
  const std::string path = test::WriteManaged(dir, test::ManagedPackage());
  std::string bytes = test::ReadBytes(path);
  // The file is cut to ten bytes short of the comment offset. The size no longer matches, which is
  // the one fault the repair button is offered for.
  bytes.resize(test::kManagedCommentAt - 10);
  test::WriteBytes(path, bytes);
  TFormFault form(state, registry, ui, dir.Str());
  form.EditFileName->setText(QString::fromUtf8(kManagedName));
  EXPECT_TRUE(form.ButtonFixFile->isEnabled());
  EXPECT_NE(form.ReportText().find("错误:文件尺寸不匹配"), std::string::npos);

  // The repair writes a copy with -Fix before the extension, selects that copy and checks it at
  // once. The original's bytes stay as they were cut.
  form.ButtonFixFileClick();
  EXPECT_EQ(form.EditFileName->text(), QStringLiteral("F20240305140709-Fix.DAT"));
  EXPECT_EQ(state.HistoryFilePath, dir.File("F20240305140709-Fix.DAT"));
  EXPECT_TRUE(form.Manager().CheckedFileValid()) << form.ReportText();
  // An end of 1 means the copy holds blocks 0 and 1.
  EXPECT_EQ(form.EditEndBlock->text(), QStringLiteral("1"));
  EXPECT_FALSE(form.ButtonFixFile->isEnabled());
  EXPECT_EQ(test::ReadBytes(path), bytes);
  EXPECT_EQ(form.FileListBox1->currentItem()->text(), QStringLiteral("F20240305140709-Fix.DAT"));
}

TEST_F(FormFaultTest, OkOnlyForAPassedFileAndTheNextVisitReselectsIt) {
  test::WriteManaged(dir, test::ManagedPackage());
  // Two hundred bytes of 'x' match no known format.
  test::WriteBytes(dir.File("F1.DAT"), std::string(200, 'x'));
  TFormFault form(state, registry, ui, dir.Str());
  form.EditFileName->setText(QStringLiteral("F1.DAT"));
  EXPECT_EQ(form.ReportText().rfind("结论: 本历史数据文件不可用(未知格式)!", 0), 0u) << form.ReportText();
  // OK on a failed file leaves the result Rejected and puts up exactly one prompt, whose caption
  // says the OK is invalid.
  form.ButtonOKClick();
  EXPECT_EQ(form.result(), QDialog::Rejected);
  ASSERT_EQ(ui.prompts.size(), 1u);
  EXPECT_EQ(ui.prompts[0].caption, "确定操作无效");

  form.EditFileName->setText(QString::fromUtf8(kManagedName));
  form.ButtonOKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // Accepting stores the file's name in FaultFileSelection.
  EXPECT_EQ(form.Manager().FaultFileSelection, kManagedName);

  form.EditFileName->setText(QStringLiteral("F1.DAT"));
  // A different name is typed after accepting. Activation brings back the stored name, checks it
  // again and highlights it in the list.
  form.FormActivate();
  EXPECT_EQ(form.EditFileName->text().toStdString(), kManagedName);
  EXPECT_TRUE(form.Manager().CheckedFileValid());
  EXPECT_EQ(form.FileListBox1->currentItem()->text().toStdString(), kManagedName);
}

TEST_F(FormFaultTest, UserTextAndDeleteGoThroughTheBoxAndTheQuestion) {
  const std::string path = test::WriteManaged(dir, test::ManagedPackage());
  TFormFault form(state, registry, ui, dir.Str());
  form.EditFileName->setText(QString::fromUtf8(kManagedName));
  // The memo's LF line breaks are written to the file as CRLF, as the read-back shows.
  form.Memo2->setPlainText(QStringLiteral("新的\n说明"));
  form.ButtonUpdateUserInfoClick();
  EXPECT_EQ(CheckRecordFileReport(path, kManagedName).userText, "新的\r\n说明");

  // An answer is queued before each delete. No keeps the file; Yes removes it and re-lists, so the
  // list becomes empty.
  ui.messageAnswers.push_back(platform::MsgResult::No);
  form.ButtonDeleteClick();
  EXPECT_TRUE(std::filesystem::exists(path));
  ui.messageAnswers.push_back(platform::MsgResult::Yes);
  form.ButtonDeleteClick();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(form.FileListBox1->count(), 0);
  // Two questions are counted, one for each press.
  EXPECT_EQ(ui.PromptsOf(Kind::Message).size(), 2u);
}

// Return on a folder in the directory list opened it and pressed 确定 as
// well, which refused with "未选定有效文件". It opens the folder ("..": the
// one above) and nothing else; Return on a file still presses 确定.
TEST_F(FormFaultTest, MendedReturnOnAFolderOpensItAndPressesNothingElse) {
  std::filesystem::create_directory(dir.Path() / "sub");
  test::WriteManaged(dir, test::ManagedPackage());
  TFormFault form(state, registry, ui, dir.Str());
  form.show();
  const auto sub = form.DirectoryListBox1->findItems(QStringLiteral("sub"), Qt::MatchExactly);
  ASSERT_EQ(sub.size(), 1);
  form.DirectoryListBox1->setCurrentItem(sub.front());
  // keyClick sends the key to the directory list itself. Return on a folder only enters that
  // folder.
  QTest::keyClick(form.DirectoryListBox1, Qt::Key_Return);
  EXPECT_TRUE(std::filesystem::equivalent(form.CurrentDirectory(), dir.Path() / "sub")) << form.CurrentDirectory();
  const auto up = form.DirectoryListBox1->findItems(QStringLiteral(".."), Qt::MatchExactly);
  ASSERT_EQ(up.size(), 1);
  form.DirectoryListBox1->setCurrentItem(up.front());
  // Enter, the keypad key, is handled the same way as Return.
  QTest::keyClick(form.DirectoryListBox1, Qt::Key_Enter);
  EXPECT_TRUE(std::filesystem::equivalent(form.CurrentDirectory(), dir.Path())) << form.CurrentDirectory();
  // ui.prompts.front() is evaluated only when the expectation fails, which is exactly when a
  // prompt exists.
  EXPECT_TRUE(ui.prompts.empty()) << ui.prompts.front().text;
  EXPECT_TRUE(form.isVisible());

  ASSERT_EQ(form.FileListBox1->count(), 1);
  form.FileListBox1->setCurrentRow(0);
  // Return on a file presses OK, so the dialog accepts and hides.
  QTest::keyClick(form.FileListBox1, Qt::Key_Return);
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_FALSE(form.isVisible());
}

using MainWindowRecordFiles = test::MainWindowFixture;

TEST_F(MainWindowRecordFiles, ShowsTheManagerModallyWithTheWholeRangeTicked) {
  auto main = NewMainWindow();
  TFormFault* manager = main->FaultManager();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(main->FaultManager(), manager);  // one window for the whole run
  // The box is unticked beforehand. Seeing it ticked inside the answer shows the manager re-ticks
  // the whole range before it is shown.
  manager->CheckBoxDispAll->setChecked(false);
  bool tickedWhenShown = false;
  // The queued answer runs in place of the modal loop and reads the box at that moment.
  ui.modalAnswers.push_back([&](platform::ModalDialog& dialog) {
    tickedWhenShown = static_cast<TFormFault&>(dialog).CheckBoxDispAll->isChecked();
    return platform::kModalOk;
  });
  EXPECT_EQ(main->RunRecordFileManager(), platform::kModalOk);
  EXPECT_TRUE(tickedWhenShown);
  ASSERT_EQ(ui.PromptsOf(Kind::Modal).size(), 1u);
  // The modal prompt is recorded under the form's object name.
  EXPECT_EQ(ui.PromptsOf(Kind::Modal)[0].text, "FormFault");
  // The next modal run is answered with cancel, and RunRecordFileManager returns that value.
  ui.AnswerModal(platform::kModalCancel);
  EXPECT_EQ(main->RunRecordFileManager(), platform::kModalCancel);
}

// The manager lists the records where the recorder writes them, by the one
// rule: SavePath when it is a directory (a relative one taken in the
// program directory), else the program directory; never the working
// directory of the moment.
TEST_F(MainWindowRecordFiles, TheListStartsInTheRecordersSaveDirectory_MendedOwnCopyOfTheDirectoryRule) {
  struct Case {
    const char* what;
    std::string savePath;
    std::filesystem::path expected;
  };
  // Two directories are made under the fixture's directory. One is the target of the relative
  // SavePath; the other is a working directory the manager must not use.
  std::filesystem::create_directories(dir / "rel");
  std::filesystem::create_directories(dir / "elsewhere");
  const Case cases[] = {
      {"relative, taken in the program directory", "rel/", dir / "rel"},
      {"missing, the program directory", (dir / "gone").string() + "/", dir},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto main = NewMainWindow();  // the program directory is the one current now
    // The working directory moves away after the window is made. A lookup that used the current
    // directory would therefore land in elsewhere.
    ASSERT_EQ(chdir((dir / "elsewhere").c_str()), 0);
    // SavePath is set before the first FaultManager call of this case.
    state.config.SavePath = c.savePath;
    TFormFault* manager = main->FaultManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->CurrentDirectory(), c.expected.string());
    // The manager and the recorder must resolve the same directory.
    EXPECT_EQ(manager->CurrentDirectory(), main->Recorder().SaveDirectoryPath());
    // Changing back to dir lets the next case's window take dir as its program directory.
    ASSERT_EQ(chdir(dir.c_str()), 0);
  }
}

}  // namespace
