/*
 * Drives the torque calibration editor through the main window fixture, whose state, registry and
 * scripted ui every test shares. Answer queues one modal answer: when the window runs the editor,
 * the answer shows it as a user meets it, clears its result, lets the test click and type, and
 * then turns the result into the modal OK or Cancel code. Set and Get turn a 1-based point number
 * into a grid row, so each test can speak in points. File dialogs are answered from ui.fileAnswers
 * in queue order, and the registry is read back to see when the tables get stored.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/qt/StringGrid.h"
#include "setup/FormCaliTorque.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;
using Kind = platform::ScriptedUiHost::Kind;

// Registry key under which the torque tables are written as binary values.
const std::string kKey = "\\SOFTWARE\\QuelvarTorque\\CaliTorque";

class FormCaliTorqueTest : public test::MainWindowFixture {
 protected:
  // Shows the editor as a user meets it, lets `act` work on it and returns
  // the modal result its buttons gave.
  void Answer(std::function<void(TFormCaliTorque&)> act) {
    ui.modalAnswers.push_back([act](platform::ModalDialog& d) {
      auto& form = dynamic_cast<TFormCaliTorque&>(d);
      form.FormShow();
      // Clearing the result first lets a test read result() != 0 as "a button closed the editor",
      // so a refused OK shows up as a result still at 0.
      form.setResult(0);
      act(form);
      return form.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
    });
  }
  static void Set(TFormCaliTorque& form, int column, int point, const std::string& text) {
    // Point 1 sits on row kTorqueGridHeaderRows; Cell(0, 22) and Get(editor, 0, 21) read the same
    // label, which puts point 21 on row 22.
    form.GridCaliTorque->SetCellText(column, kTorqueGridHeaderRows + point - 1, text);
  }
  static std::string Get(TFormCaliTorque& form, int column, int point) {
    return form.GridCaliTorque->Cells().Cell(column, kTorqueGridHeaderRows + point - 1);
  }
  static std::string ReadAll(const fs::path& path) {
    // Binary mode keeps the bytes as they were written, so the comparison with TorqueFileText sees
    // line ends unchanged.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(FormCaliTorqueTest, TheMenuItemShowsTheEditorFilledFromTheTables) {
  auto form = NewMainWindow();
  EXPECT_TRUE(form->menuCaliTorque->isEnabled());
  // Index 4 is point 5; it is read back below from column 4, the grid column that shows
  // TorqueTableT2.
  state.torque.TorqueTableT2[4] = -5.5;
  // status starts as "?", so an editor that never set it would still fail the empty-status check.
  std::string header, label, value, status = "?";
  Answer([&](TFormCaliTorque& d) {
    header = d.GridCaliTorque->Cells().Cell(3, 0);
    label = d.GridCaliTorque->Cells().Cell(0, 22);
    value = Get(d, 4, 5);
    status = d.StatusText();
    d.ButtonCancel->click();
  });
  // Triggering the menu action takes the same path as a user, so exactly one modal prompt, named
  // after the form, is expected.
  form->menuCaliTorque->trigger();
  ASSERT_EQ(ui.PromptsOf(Kind::Modal).size(), 1u);
  EXPECT_EQ(ui.PromptsOf(Kind::Modal)[0].text, "FormCaliTorque");
  EXPECT_EQ(header, "扭矩2");
  EXPECT_EQ(label, "点21");
  EXPECT_EQ(value, "-5.5");
  EXPECT_EQ(status, "");
}

TEST_F(FormCaliTorqueTest, OkPutsACheckedGridInForceAndRefusesAFaultyOne) {
  auto form = NewMainWindow();
  bool closedByBadGrid = true;
  std::string refusal;
  Answer([&](TFormCaliTorque& d) {
    Set(d, 3, 7, "-5");  // equal to point 6
    d.ButtonOK->click();
    // The first OK must be refused, because point 7 equal to point 6 breaks the rule that each
    // point lies above the one before. The result therefore stays 0 and the editor stays open for
    // the second try.
    closedByBadGrid = d.result() != 0;
    refusal = d.StatusText();
    Set(d, 3, 7, "-3.75");  // between points 6 and 8
    d.ButtonOK->click();
  });
  form->menuCaliTorqueClick();
  EXPECT_FALSE(closedByBadGrid);
  EXPECT_EQ(refusal, "警告：扭矩2电压，点 7 不比点 6 大");
  // Column 3 feeds TorqueVTableT2, and index 6 is point 7.
  EXPECT_EQ(state.torque.TorqueVTableT2[6], -3.75);
  // Stored only when the editor goes.
  EXPECT_FALSE(registry.ReadBinary(kKey, "TorqueVTableT2", 168).has_value());
  // Dropping the main window is what writes the tables: the value was absent just before this and
  // is present just after.
  form.reset();
  // 168 bytes hold the 21 points as 8-byte doubles.
  const auto stored = registry.ReadBinary(kKey, "TorqueVTableT2", 168);
  ASSERT_TRUE(stored.has_value());
  double seventh = 0;
  // Point 7 is the seventh double, at byte offset 6 * 8 = 48.
  std::memcpy(&seventh, stored->data() + 6 * 8, 8);
  EXPECT_EQ(seventh, -3.75);
}

// OK on a grid left alone keeps tables whose values have more digits than
// the grid's usual seven to the last bit.
TEST_F(FormCaliTorqueTest, OkWithoutEditsKeepsExtremeTablesBitForBit) {
  auto form = NewMainWindow();
  // Each base value needs more than seven significant digits or lies near zero, where a shortened
  // text would not read back as the same double.
  const double values[] = {1e-7, 4e-5, 0.004, 123456.789, -0.1234567891, 0.0};
  for (const double v : values) {
    SCOPED_TRACE(v);
    // The step is 1e-13 of the value, so neighbouring points differ only near the 13th digit. For
    // 0.0 a relative step would be zero and every point would be equal, which the rising check
    // refuses, so a fixed 1e-13 is used instead.
    const double step = v == 0.0 ? 1e-13 : std::abs(v) * 1e-13;
    // Column 0 holds the point labels, so the table columns start at 1.
    for (int c = 1; c < kTorqueGridColumns; ++c) {
      for (int i = 0; i < kTorqueCurvePoints; ++i) {
        // Point i of column c gets v + (i - 10 + 0.1c) * step. For v = 0.004 the step is 4e-16, so
        // point 1 of column 1 is 0.004 - 9.9 * 4e-16. Each column rises by one step per point.
        TorqueTableOfColumn(state.torque, c)[i] = v + (i - 10 + c * 0.1) * step;
      }
    }
    const TorqueTables before = state.torque;
    bool accepted = false;
    Answer([&](TFormCaliTorque& d) {
      d.ButtonOK->click();
      accepted = d.result() == QDialog::Accepted;
    });
    form->menuCaliTorqueClick();
    EXPECT_TRUE(accepted);
    // memcmp compares every byte of the tables, so any value rounded on its way through the grid
    // text would show up here.
    EXPECT_EQ(std::memcmp(&state.torque, &before, sizeof(TorqueTables)), 0);
  }
}

// A cell that is no number is refused by its sensor, kind and point; the
// cells typed before and after it are not put in force.
TEST_F(FormCaliTorqueTest, OkRefusesACellThatIsNoNumberAndStoresNothing) {
  auto form = NewMainWindow();
  const TorqueTables before = state.torque;
  bool closed = true;
  std::string refusal;
  Answer([&](TFormCaliTorque& d) {
    // Point 21 in column 1 and in column 6 are valid rising values. The refusal of point 9 in
    // column 4 must still keep them out, so OK checks the whole grid before it writes any table.
    Set(d, 1, 21, "10.5");
    // "-1,5" uses a comma, which the editor does not read as a number.
    Set(d, 4, 9, "-1,5");
    Set(d, 6, 21, "12");
    d.ButtonOK->click();
    closed = d.result() != 0;
    refusal = d.StatusText();
  });
  form->menuCaliTorqueClick();
  EXPECT_FALSE(closed);
  EXPECT_EQ(refusal, "警告：扭矩2扭矩，点 9 错误");
  EXPECT_EQ(std::memcmp(&state.torque, &before, sizeof(TorqueTables)), 0);
}

TEST_F(FormCaliTorqueTest, SaveWritesANewFileAndLoadThenCancelChangesNothing) {
  auto form = NewMainWindow();
  // The scripted save dialog returns this path from the fixture's directory.
  const fs::path path = dir / "fresh.TRQ";
  ui.fileAnswers.push_back(path.string());
  std::string saved;
  Answer([&](TFormCaliTorque& d) {
    // Save writes the grid as it stands, including the unsaved 12.5, not the tables in force.
    Set(d, 6, 21, "12.5");
    d.ButtonSaveClick();
    saved = d.StatusText();
    d.ButtonCancel->click();
  });
  form->menuCaliTorqueClick();
  EXPECT_EQ(saved, "提示：写入过程成功!");
  ASSERT_EQ(ui.PromptsOf(Kind::SaveFile).size(), 1u);
  const platform::FileDialogRequest request = ui.PromptsOf(Kind::SaveFile)[0].file;
  EXPECT_EQ(request.title, "指定要保存的扭矩传感器21点刻度信息文件名");
  EXPECT_EQ(request.fileName, "Torque21.TRQ");
  EXPECT_EQ(request.defaultExt, "TRQ");
  EXPECT_EQ(request.filter, "扭矩刻度文件 (*.trq)|*.trq|所有文件 (*.*)|*.*");
  EXPECT_FALSE(request.mustExist);
  // The file must hold a default TorqueTables with only point 21 of TorqueTableT3 changed, so
  // every other cell was saved with the values the tables start with.
  TorqueTables written;
  written.TorqueTableT3[20] = 12.5;
  EXPECT_EQ(ReadAll(path), TorqueFileText(written));
  EXPECT_EQ(state.torque.TorqueTableT3[20], 10.0);  // cancelled

  ui.fileAnswers.push_back(path.string());
  std::string loaded, shown;
  Answer([&](TFormCaliTorque& d) {
    // Load fills the grid only; the Cancel after it leaves TorqueTableT3[20] at 10.
    d.ButtonLoadClick();
    loaded = d.StatusText();
    shown = Get(d, 6, 21);
    d.ButtonCancel->click();
  });
  form->menuCaliTorqueClick();
  EXPECT_EQ(loaded, "提示：读取文件成功!");
  EXPECT_EQ(shown, "12.5");
  EXPECT_EQ(state.torque.TorqueTableT3[20], 10.0);
  // Unlike the save dialog, the open dialog asks for a file that exists.
  const platform::FileDialogRequest open = ui.PromptsOf(Kind::OpenFile)[0].file;
  EXPECT_EQ(open.title, "选定要读取的扭矩21点刻度文件");
  EXPECT_EQ(open.filter, "扭矩21点刻度文件 (*.trq)|*.trq|所有文件 (*.*)|*.*");
  EXPECT_TRUE(open.mustExist);
}

TEST_F(FormCaliTorqueTest, ABadFileLeavesTheGridAndALoadedFaultIsReported) {
  auto form = NewMainWindow();
  // This file holds only heading lines, which the loader refuses before it touches the grid.
  std::ofstream(dir / "head.TRQ") << "torque 21 Points\nTorque 1\n";
  TorqueTables falling;
  falling.TorqueTableT1[12] = 1.0;  // equal to point 12
  std::ofstream(dir / "falling.TRQ", std::ios::binary) << TorqueFileText(falling);
  ui.fileAnswers.push_back((dir / "head.TRQ").string());
  // nullopt answers the second open dialog as cancelled.
  ui.fileAnswers.push_back(std::nullopt);
  ui.fileAnswers.push_back((dir / "falling.TRQ").string());
  std::string header, afterCancel, fault, shown;
  Answer([&](TFormCaliTorque& d) {
    Set(d, 1, 1, "-11");
    d.ButtonLoadClick();
    header = d.StatusText();
    d.ButtonLoadClick();  // the dialog cancelled
    afterCancel = d.StatusText();
    shown = Get(d, 1, 1);
    // The third load fills the grid from falling.TRQ, replacing the -11 typed at point 1, and
    // reports the fault at point 13. Loading a faulty grid is allowed; putting it in force is not.
    d.ButtonLoadClick();
    fault = d.StatusText();
    d.ButtonOK->click();
  });
  form->menuCaliTorqueClick();
  EXPECT_EQ(header, "错误：文件头格式错误！");
  // A cancelled dialog leaves the status from the previous load in place.
  EXPECT_EQ(afterCancel, header);
  EXPECT_EQ(shown, "-11");
  EXPECT_EQ(fault, "警告：扭矩1扭矩，点 13 不比点 12 大");
  EXPECT_EQ(state.torque.TorqueTableT1, IdentityTorqueTable());  // OK refused the loaded grid
}

TEST_F(FormCaliTorqueTest, StoredTablesThatDoNotRiseAreReplacedAndReported) {
  // Point 2 of TorqueVTableT3 equals point 1, and point 1 of TorqueTableT1 at 7 lies above point
  // 2, so neither stored table rises.
  TorqueTables stored;
  stored.TorqueVTableT3[1] = -10.0;
  stored.TorqueTableT1[0] = 7.0;
  SaveTorqueTables(registry, "QuelvarTorque", stored);
  auto form = NewMainWindow();
  // The editor is built the way start-up builds it, parented to the main window, and its
  // construction is what checks the stored tables.
  auto* editor = new TFormCaliTorque(state, registry, ui, form.get());
  form->SetCaliTorqueDialog(editor);
  EXPECT_EQ(state.torque.TorqueVTableT3, IdentityTorqueTable());
  EXPECT_EQ(state.torque.TorqueTableT1, IdentityTorqueTable());
  // The editor shows one message, the one for table 1, while the run log carries both.
  EXPECT_EQ(editor->StatusText(), "警告：扭矩1扭矩，点 2 不比点 1 大，已改用默认刻度(-10~10)");
  const std::string log = form->RunLogText();
  EXPECT_NE(log.find("警告：扭矩1扭矩，点 2 不比点 1 大，已改用默认刻度(-10~10)"), std::string::npos) << log;
  EXPECT_NE(log.find("警告：扭矩3电压，点 2 不比点 1 大，已改用默认刻度(-10~10)"), std::string::npos) << log;
  // After a timer tick, the table 3 warning is still in the run log.
  form->Timer2Timer();
  const std::string later = form->RunLogText();
  EXPECT_NE(later.find("警告：扭矩3电压，点 2 不比点 1 大，已改用默认刻度(-10~10)"), std::string::npos) << later;
}

// Mended: at its default size the editor hid point 21 below the grid's
// edge, behind a scroll bar.
TEST_F(FormCaliTorqueTest, MendedAllTwentyOnePointsAreInViewAtTheDefaultSize) {
  TFormCaliTorque editor(state, registry, ui);
  // The editor is shown on its own at its default size; the wait and processEvents let the layout
  // settle before any sizes are read.
  editor.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
  QApplication::processEvents();
  const StringGrid& grid = *editor.GridCaliTorque;
  // last is the model row of point 21.
  const int last = grid.model()->rowCount() - 1;
  ASSERT_EQ(last + 1, kTorqueGridRows - 1);  // the second heading row and the 21 points
  // A scroll bar maximum of 0 leaves nothing to scroll to, and the next check puts the last row's
  // bottom inside the viewport.
  EXPECT_EQ(grid.verticalScrollBar()->maximum(), 0);
  EXPECT_LE(grid.rowViewportPosition(last) + grid.rowHeight(last), grid.viewport()->height());
  EXPECT_EQ(Get(editor, 0, 21), "点21");
  editor.hide();
}

}  // namespace
