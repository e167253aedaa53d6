// The composite value panel as a window: its settings in "\CompositeParam",
// the definition file it keeps, the redraw pacing and its pop-up commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "ThreadGateForTest.h"
#include "auxwin/CompositeEditor.h"
#include "auxwin/CompositeFile.h"
#include "auxwin/FormComposite.h"
#include "auxwin/FormConfComposite.h"
#include "common/write_failure_expect.h"
#include "platform/FileTaskThread.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "platform/qt/StringGrid.h"

namespace {

using namespace quelvar;

const std::string kKey = "\\SOFTWARE\\QuelvarTorque\\CompositeParam";

class FormCompositeTest : public ::testing::Test {
 protected:
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;
  std::filesystem::path dir;
  std::vector<uint16_t> block;

  void SetUp() override {
    dir = std::filesystem::path(testing::TempDir()) / ("quelvar-formcomposite-" + std::to_string(getpid()) + "-" +
                                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    LiveConfig& c = state.config;
    c.Analog_Num = 4;
    c.SW_Num = 0;
    c.NumChn = 4;
    c.NumSamp = 2;
    for (int i = 0; i < 4; ++i) c.AnalogChannelTable[static_cast<size_t>(i)].ChnName = "U" + std::to_string(i);
    block = {1, 2048, 2048, 2048, 2048, 4095, 0, 2048, 3000};
    // The panel writes its definition back when it goes: into the test's folder.
    CompositeDef def;
    DefaultCompositeDef(def, c);
    std::string error;
    ASSERT_TRUE(WriteCompositeDef(def, DefFile(), error)) << error;
    registry.WriteString(kKey, "CompositeDefFile", DefFile());
  }
  std::string DefFile() const { return (dir / "CompositeDef.CPD").string(); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(FormCompositeTest, SettingsAreReadAtCreationAndTheDefinitionIsWrittenAtTheEnd) {
  registry.WriteInt32(kKey, "DisplayInterval", 30);
  registry.WriteInt32(kKey, "CompositePal", 1);
  registry.WriteInt32(kKey, "IDAutoView", 0);
  registry.WriteInt32(kKey, "FormCompositeTopMost", 0);
  std::filesystem::remove(DefFile());
  {
    TFormComposite form(state, registry, ui);
    EXPECT_EQ(form.DisplayInterval(), 50);
    EXPECT_EQ(form.menuDisplayInterval->text().toStdString(), "显示刷新间隔(50ms)");
    EXPECT_EQ(form.CompositePal(), 1);
    EXPECT_TRUE(form.menuBlackGnd->isChecked());
    EXPECT_FALSE(form.menuAutoView->isChecked());
    EXPECT_FALSE(form.menuTopMost->isChecked());
    // No file: the default under the default name.
    EXPECT_EQ(form.CompositeDefFile(), kCompositeDefaultFile);
    EXPECT_EQ(form.Definition().Count, 4);
    EXPECT_TRUE(form.menuConfigComposite->isEnabled());
    ui.fileAnswers.push_back(DefFile() + ".none");
    form.menuChangeConfigFileClick();
    // Kept in the test's folder for the write at the end.
    CompositeDef def;
    DefaultCompositeDef(def, state.config);
    def.Count = 2;
    def.Items.resize(2);
    std::string error;
    ASSERT_TRUE(WriteCompositeDef(def, DefFile(), error)) << error;
    ui.fileAnswers.push_back(DefFile());
    form.menuChangeConfigFileClick();
    EXPECT_EQ(form.Definition().Count, 2);
    form.menuBlackGndClick();
  }
  EXPECT_EQ(registry.ReadInt32(kKey, "DisplayInterval"), 50);
  EXPECT_EQ(registry.ReadInt32(kKey, "CompositePal"), 0);
  EXPECT_EQ(registry.ReadInt32(kKey, "IDAutoView"), 0);
  EXPECT_EQ(registry.ReadString(kKey, "CompositeDefFile"), DefFile());
  CompositeDef back;
  ASSERT_TRUE(ReadCompositeDef(back, DefFile()));
  EXPECT_EQ(back.Count, 2);
}

// Mended: the default definition, named without a folder, was read at the
// start from the program directory but written at the end into the working
// directory, which follows the save directory: the next start did not find
// it, and the end wrote into the save directory (a slow share, a listing of
// its records on the window's thread).
TEST_F(FormCompositeTest, MendedTheDefaultDefinitionStaysInTheProgramDirectoryWhereverTheWorkingDirectoryIs) {
  const std::filesystem::path program = dir / "program";
  const std::filesystem::path save = dir / "save";
  std::filesystem::create_directories(program);
  std::filesystem::create_directories(save);
  state.startup.ProgramDir = program.string() + "/";
  registry.WriteString(kKey, "CompositeDefFile", kCompositeDefaultFile);
  CompositeDef def;
  DefaultCompositeDef(def, state.config);
  def.Count = 2;
  def.Items.resize(2);
  std::string error;
  ASSERT_TRUE(WriteCompositeDef(def, (program / kCompositeDefaultFile).string(), error)) << error;
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(save);
  {
    TFormComposite form(state, registry, ui);
    EXPECT_EQ(form.Definition().Count, 2);
    EXPECT_EQ(form.CompositeDefFile(), kCompositeDefaultFile);
  }
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::is_empty(save));
  CompositeDef back;
  ASSERT_TRUE(ReadCompositeDef(back, (program / kCompositeDefaultFile).string()));
  EXPECT_EQ(back.Count, 2);
  // Stored as it was named.
  EXPECT_EQ(registry.ReadString(kKey, "CompositeDefFile"), kCompositeDefaultFile);
}

// Mended: the end wrote the definition on the window's thread, before the
// settings: a hung share under its folder held the end and the settings
// behind it. Given a writer, the window goes while the folder is held, and
// the file comes whole once it is free.
TEST_F(FormCompositeTest, TheEndHandsTheDefinitionToItsWriter_MendedEndWaitedOnTheSaveDirectory) {
  ThreadGate folder;
  platform::FileTaskThread writes(nullptr, platform::FileTaskThread::AtDestruction::FinishAll);
  writes.SetBeforeTask(folder.Hook());
  {
    TFormComposite form(state, registry, ui);
    form.SetEndFileWrites(&writes);
    CompositeDef def;
    DefaultCompositeDef(def, state.config);
    def.Count = 3;
    def.Items.resize(3);
    std::string error;
    ASSERT_TRUE(WriteCompositeDef(def, DefFile(), error)) << error;
    ui.fileAnswers.push_back(DefFile());
    form.menuChangeConfigFileClick();
    ASSERT_EQ(form.Definition().Count, 3);
    std::filesystem::remove(DefFile());
  }
  // The window is gone; the file waits on the writer.
  ASSERT_FALSE(std::filesystem::exists(DefFile()));
  folder.WaitUntilHeld();
  EXPECT_EQ(registry.ReadString(kKey, "CompositeDefFile"), DefFile());
  folder.Open();
  writes.Join();
  CompositeDef back;
  ASSERT_TRUE(ReadCompositeDef(back, DefFile()));
  EXPECT_EQ(back.Count, 3);
}

TEST_F(FormCompositeTest, TheIntervalCommandTakesZeroAndRaisesShortValues) {
  TFormComposite form(state, registry, ui);
  struct Case {
    std::optional<std::string> answer;
    int32_t want;
  } cases[] = {{"0", 0}, {"30", 50}, {"abc", 1000}, {"250", 250}, {std::nullopt, 250}};
  for (const Case& c : cases) {
    ui.inputAnswers.push_back(c.answer);
    form.menuDisplayIntervalClick();
    EXPECT_EQ(form.DisplayInterval(), c.want);
    EXPECT_EQ(form.menuDisplayInterval->text().toStdString(), "显示刷新间隔(" + std::to_string(c.want) + "ms)");
  }
}

TEST_F(FormCompositeTest, BlocksAreDrawnOncePerTickOrEveryOneAtIntervalZero) {
  TFormComposite form(state, registry, ui);
  form.resize(400, 200);
  form.FormResize();
  EXPECT_TRUE(form.RedrawPending());
  form.DrawCompositeValues(block.data());
  EXPECT_FALSE(form.RedrawPending());
  form.Timer1Timer();
  EXPECT_TRUE(form.RedrawPending());
  ui.inputAnswers.push_back("0");
  form.menuDisplayIntervalClick();
  form.DrawCompositeValues(block.data());
  EXPECT_FALSE(form.Timer1->isActive());
}

TEST_F(FormCompositeTest, AChosenFileThatCannotBeReadFallsBackToTheDefault) {
  TFormComposite form(state, registry, ui);
  CompositeDef def;
  DefaultCompositeDef(def, state.config);
  def.Count = 1;
  def.Items.resize(1);
  const std::string good = (dir / "one.cpd").string();
  std::string error;
  ASSERT_TRUE(WriteCompositeDef(def, good, error)) << error;
  ui.fileAnswers.push_back(good);
  form.menuChangeConfigFileClick();
  EXPECT_EQ(form.CompositeDefFile(), good);
  EXPECT_EQ(form.Definition().Count, 1);
  EXPECT_TRUE(ui.PromptsOf(platform::ScriptedUiHost::Kind::Message).empty());
  ui.fileAnswers.push_back((dir / "missing.cpd").string());
  form.menuChangeConfigFileClick();
  EXPECT_EQ(form.CompositeDefFile(), kCompositeDefaultFile);
  EXPECT_EQ(form.Definition().Count, 4);
  // Mended: the fall-back was silent; the file is named.
  const auto boxes = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "不能读取组合显示定义文件(或内容不对)，改用缺省定义:\n" + (dir / "missing.cpd").string());
  ui.fileAnswers.push_back(good);  // the panel writes its file when it goes
  form.menuChangeConfigFileClick();
}

// Mended: the editor's 读取 of a file it cannot take fell back to the
// default definition without a word.
TEST_F(FormCompositeTest, MendedTheEditorSaysWhenAChosenFileGivesWayToTheDefault) {
  TFormComposite form(state, registry, ui);
  ui.modalAnswers.push_back([&](platform::ModalDialog& dialog) {
    auto& editor = dynamic_cast<TFormConfComposite&>(dialog);
    editor.FormShow();
    ui.fileAnswers.push_back((dir / "missing.cpd").string());
    editor.ButtonLoadClick();
    EXPECT_EQ(editor.EditFileName, kCompositeDefaultFile);
    return platform::kModalCancel;
  });
  form.menuConfigCompositeClick();
  const auto boxes = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "不能读取组合显示定义文件(或内容不对)，改用缺省定义:\n" + (dir / "missing.cpd").string());
  EXPECT_EQ(boxes[0].caption, "组合显示定义文件");
}

TEST_F(FormCompositeTest, TheEditorWritesItsDefinitionAndThePanelRereadsIt) {
  TFormComposite form(state, registry, ui);
  const std::string other = (dir / "other.cpd").string();
  ui.modalAnswers.push_back([&](platform::ModalDialog& dialog) {
    auto& editor = dynamic_cast<TFormConfComposite&>(dialog);
    editor.FormShow();
    EXPECT_EQ(editor.EditFileName, DefFile());
    EXPECT_EQ(editor.EditItemNum->text().toStdString(), "4");
    EXPECT_TRUE(editor.ButtonDefaultDef->isEnabled());
    // Six items, the new two filled with their defaults; a switch item typed in.
    editor.EditItemNum->setText("6");
    editor.EditItemNumExit();
    editor.GridCompositeDefDblClick(6, kCompositeRowKind);
    editor.EditFileName = other;
    editor.ButtonOKClick();
    return editor.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
  });
  form.menuConfigCompositeClick();
  EXPECT_EQ(form.CompositeDefFile(), other);
  ASSERT_EQ(form.Definition().Count, 6);
  EXPECT_EQ(form.Definition().Items[5].Kind, kCompositeAverage);
  EXPECT_EQ(CompositeItemName(form.Definition().Items[4]), "U3V");  // 4 channels: the last

  // Cancel keeps the file; the panel reads it again all the same.
  state.startup.ConfigUnlocked = 0;
  ui.modalAnswers.push_back([&](platform::ModalDialog& dialog) {
    auto& editor = dynamic_cast<TFormConfComposite&>(dialog);
    editor.FormShow();
    EXPECT_FALSE(editor.ButtonDefaultDef->isEnabled());
    return platform::kModalCancel;
  });
  form.menuConfigCompositeClick();
  EXPECT_EQ(form.CompositeDefFile(), other);
  EXPECT_EQ(form.Definition().Count, 6);
}

TEST_F(FormCompositeTest, TheEditorRefusesABoundThatIsNoNumberAndWritesNothing) {
  TFormComposite form(state, registry, ui);
  const auto bytes = [&] {
    std::ifstream in(DefFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string fileBefore = bytes();
  bool accepted = true;
  ui.modalAnswers.push_back([&](platform::ModalDialog& dialog) {
    auto& editor = dynamic_cast<TFormConfComposite&>(dialog);
    editor.FormShow();
    editor.setResult(0);
    editor.GridCompositeDef->Cells().EditCell(1, kCompositeRowValue1, "0.9");
    editor.GridCompositeDef->Cells().EditCell(2, kCompositeRowValue2, "hoch");
    editor.ButtonOKClick();
    accepted = editor.result() == QDialog::Accepted;
    return platform::kModalCancel;
  });
  form.menuConfigCompositeClick();
  EXPECT_FALSE(accepted);
  const auto messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "项目1报警值2: 'hoch' 不是有效的浮点数值");
  EXPECT_EQ(messages[0].caption, "警告");
  EXPECT_EQ(bytes(), fileBefore);
  EXPECT_EQ(form.Definition().Items[0].Value1, 0.05);
}

// The editor's grid as a user types into it: the cell's editor opened with
// F2 and keyed into one key at a time through the focused widget.
void TypeIntoCell(TFormConfComposite& editor, int col, int row, const QString& text) {
  StringGrid* grid = editor.GridCompositeDef;
  const QModelIndex at = grid->model()->index(row - 1, col);  // grid row 0 is the header
  grid->setCurrentIndex(at);
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_F2);
  for (const QChar ch : text) {
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr) << "a key reached nothing";
    QTest::keyClicks(focused, QString(ch));
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Each key once closed the cell's editor: the label kept "K" of "KLMNOP",
// a bound 1.0 of "12.375", and the Return meant for the cell pressed 确认.
TEST_F(FormCompositeTest, TypedCellsAreStoredWholeByTheSecondReturnOrByOk) {
  TFormComposite form(state, registry, ui);
  for (const bool clickOk : {false, true}) {
    SCOPED_TRACE(clickOk ? "确认 clicked while editing" : "Return twice");
    bool openAfterFirstReturn = false;
    ui.modalAnswers.push_back([&](platform::ModalDialog& dialog) {
      auto& editor = dynamic_cast<TFormConfComposite&>(dialog);
      editor.FormShow();
      editor.setResult(0);
      editor.show();
      QApplication::setActiveWindow(&editor);
      if (clickOk) {
        TypeIntoCell(editor, 1, kCompositeRowLabel, "WXYZ9");
        QTest::mouseClick(editor.ButtonOK, Qt::LeftButton);
      } else {
        TypeIntoCell(editor, 1, kCompositeRowLabel, "KLMNOP");
        if (QApplication::focusWidget() == nullptr) return platform::kModalCancel;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        openAfterFirstReturn = editor.isVisible() && editor.result() == 0;
        TypeIntoCell(editor, 1, kCompositeRowValue1, "12.375");
        if (QApplication::focusWidget() == nullptr) return platform::kModalCancel;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
        openAfterFirstReturn = openAfterFirstReturn && editor.isVisible() && editor.result() == 0;
        if (QApplication::focusWidget() == nullptr) return platform::kModalCancel;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // the default button, 确认
      }
      return editor.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
    });
    form.menuConfigCompositeClick();
    CompositeDef def;
    ASSERT_TRUE(ReadCompositeDef(def, DefFile()));
    if (clickOk) {
      EXPECT_EQ(CompositeItemName(def.Items[0]), "WXYZ9");
    } else {
      EXPECT_TRUE(openAfterFirstReturn);
      EXPECT_EQ(CompositeItemName(def.Items[0]), "KLMNOP");
      EXPECT_EQ(def.Items[0].Value1, 12.375);
    }
  }
}

// Decimals that are no number were stored as none; they are refused as a
// bad bound is, by item and row, and nothing is written.
TEST_F(FormCompositeTest, TheEditorRefusesDecimalsThatAreNoNumberAndWritesNothing) {
  TFormComposite form(state, registry, ui);
  const auto bytes = [&] {
    std::ifstream in(DefFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string fileBefore = bytes();
  bool accepted = true;
  ui.modalAnswers.push_back([&](platform::ModalDialog& dialog) {
    auto& editor = dynamic_cast<TFormConfComposite&>(dialog);
    editor.FormShow();
    editor.setResult(0);
    editor.show();
    QApplication::setActiveWindow(&editor);
    TypeIntoCell(editor, 3, kCompositeRowDecimals, "3x");
    QTest::mouseClick(editor.ButtonOK, Qt::LeftButton);
    accepted = editor.result() == QDialog::Accepted;
    return platform::kModalCancel;
  });
  form.menuConfigCompositeClick();
  EXPECT_FALSE(accepted);
  const auto messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "项目2小数点位数: '3x' 不是有效的整数值");
  EXPECT_EQ(messages[0].caption, "警告");
  EXPECT_EQ(bytes(), fileBefore);
  EXPECT_EQ(form.Definition().Items[2].Decimals, 2);
}

}  // namespace

// Fault: the editor's item columns kept 64 pixels, so its alarm rule showed
// as "在值1与…", the same for "between" and "outside".
TEST_F(FormCompositeTest, AlarmRulesWereCutToTheirCommonStartNowEveryItemColumnShowsItsTextsWhole) {
  TFormConfComposite editor(state, registry, ui);
  editor.EditFileName = DefFile();
  editor.FormShow();
  StringGrid* grid = editor.GridCompositeDef;
  auto everyTextFits = [&](const char* when) {
    const platform::CellGrid& cells = grid->Cells();
    for (int c = 0; c < cells.ColCount(); ++c) {
      for (int r = 0; r < cells.RowCount(); ++r) {
        EXPECT_TRUE(grid->TextFits(c, cells.Cell(c, r), grid->fontMetrics())) << when << ": " << cells.Cell(c, r);
      }
    }
  };
  ASSERT_EQ(grid->Cells().Cell(3, kCompositeRowAlarm), "在值1与值2之间");  // the default's third item
  everyTextFits("shown");
  editor.EditItemNum->setText("6");
  editor.EditItemNumExit();
  everyTextFits("two items added");
  for (int i = 0; i < 4; ++i) editor.GridCompositeDefDblClick(6, kCompositeRowAlarm);
  ASSERT_EQ(grid->Cells().Cell(6, kCompositeRowAlarm), "在值1与值2之外");
  everyTextFits("rule cycled");
}

// Mended: a definition the editor could not write was said by the writer's
// reason alone. Its OK and its save name the file and the reason after the
// words the other set-up files use, and OK keeps the editor open.
TEST_F(FormCompositeTest, MendedADefinitionThatCannotBeWrittenNamesTheFileAndTheReason) {
  std::ofstream(dir / "afile") << "x";  // a path under it is refused to root too
  const std::string refused = (dir / "afile" / "x.cpd").string();
  TFormConfComposite editor(state, registry, ui);
  editor.EditFileName = refused;
  editor.FormShow();
  editor.ButtonOKClick();
  ui.fileAnswers.push_back(refused);
  editor.ButtonSaveClick();
  const auto boxes = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
  ASSERT_EQ(boxes.size(), 2u);
  for (const auto& box : boxes) {
    EXPECT_TRUE(test::NamesWriteFailure(box.text, "不能创建新文件!", refused, ENOTDIR));
    EXPECT_EQ(box.caption, "错误");
  }
  EXPECT_NE(editor.result(), QDialog::Accepted);
}
