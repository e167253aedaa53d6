// The editable grid widget: what the user sees and types reaches the cell
// model in the grid's own (column, row) terms.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "platform/qt/StringGrid.h"

namespace {

using quelvar::StringGrid;
using quelvar::platform::CellGrid;

// A 4 x 3 grid with a heading row and a heading column: "c,r" in every cell.
CellGrid Numbered() {
  CellGrid g(4, 3, 1, 1);
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) g.SetCell(c, r, std::to_string(c) + "," + std::to_string(r));
  }
  return g;
}

TEST(StringGrid, TheHeadingRowIsTheColumnHeaderAndHeadingCellsCannotBeEdited) {
  StringGrid grid;
  grid.SetCells(Numbered());
  QAbstractItemModel* m = grid.model();
  EXPECT_EQ(m->rowCount(), 2);
  EXPECT_EQ(m->columnCount(), 4);
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), QStringLiteral("2,0"));
  EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("2,1"));
  EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_TRUE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);
  grid.Cells().SetReadOnly(2, 1, true);
  EXPECT_FALSE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable) << "a read-only cell";
  EXPECT_TRUE(m->flags(m->index(0, 2)) & Qt::ItemIsSelectable);
  EXPECT_TRUE(m->flags(m->index(1, 2)) & Qt::ItemIsEditable) << "its neighbour";
  grid.SetEditable(false);
  EXPECT_FALSE(m->flags(m->index(0, 1)) & Qt::ItemIsEditable);

  CellGrid noHeading(2, 2, 0, 0);
  noHeading.SetCell(1, 0, "top");
  grid.SetCells(noHeading);
  EXPECT_EQ(grid.model()->rowCount(), 2);
  EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("top"));
}

TEST(StringGrid, TypingReachesTheCellsAtEveryKeystrokeAndMarksThemModified) {
  StringGrid grid;
  grid.SetCells(Numbered());
  grid.show();
  QSignalSpy edited(&grid, &StringGrid::CellTextEdited);
  const QModelIndex at = grid.model()->index(1, 2);  // grid cell (2, 2)
  grid.setCurrentIndex(at);
  grid.edit(at);
  auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(at));
  ASSERT_NE(editor, nullptr);
  editor->clear();
  QTest::keyClicks(editor, "12");
  ASSERT_EQ(edited.count(), 2);
  EXPECT_EQ(edited.at(1).at(0).toInt(), 2);
  EXPECT_EQ(edited.at(1).at(1).toInt(), 2);
  EXPECT_EQ(grid.Cells().Cell(2, 2), "12");
  EXPECT_TRUE(grid.Cells().Modified(2, 2));
  grid.FinishEditing();
  EXPECT_EQ(grid.indexWidget(at), nullptr) << "the editor is closed";
  EXPECT_EQ(grid.Cells().Cell(2, 2), "12");
  EXPECT_FALSE(grid.Cells().Modified(1, 1));
}

TEST(StringGrid, TypingAndDeletingAgainOrEscapeLeavesTheCellUnmodified) {
  StringGrid grid;
  grid.SetCells(Numbered());
  grid.show();
  QSignalSpy edited(&grid, &StringGrid::CellTextEdited);
  const QModelIndex at = grid.model()->index(0, 1);  // grid cell (1, 1)
  grid.setCurrentIndex(at);
  grid.edit(at);
  auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(at));
  ASSERT_NE(editor, nullptr);
  editor->end(false);
  QTest::keyClicks(editor, "x");
  EXPECT_TRUE(grid.Cells().Modified(1, 1));
  QTest::keyClick(editor, Qt::Key_Backspace);
  EXPECT_EQ(grid.Cells().Cell(1, 1), "1,1");
  EXPECT_FALSE(grid.Cells().Modified(1, 1)) << "the text is the program's again";

  QTest::keyClicks(editor, "99");
  ASSERT_TRUE(grid.Cells().Modified(1, 1));
  QTest::keyClick(editor, Qt::Key_Escape);
  EXPECT_EQ(grid.Cells().Cell(1, 1), "1,1") << "Esc puts the opening text back";
  EXPECT_FALSE(grid.Cells().Modified(1, 1));
  EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("1,1"));
  ASSERT_GE(edited.count(), 1);
  EXPECT_EQ(edited.last().at(2).value<std::string>(), "1,1") << "handlers hear of the restored text";
}

// What the event loop does between two keys, closed editors' deletion included.
void SettleEvents() {
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A window with the grid and an OK button that is the window's default, as
// the program's dialogs have; the window is shown and active.
struct GridDialog {
  QDialog window;
  StringGrid* grid = new StringGrid;
  QPushButton* ok = new QPushButton("OK");

  GridDialog() {
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(grid);
    layout->addWidget(ok);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &window, &QDialog::accept);
    grid->SetAcceptButton(ok);
    grid->SetCells(Numbered());
    window.show();
    QApplication::setActiveWindow(&window);
  }
  // Opens the editor of grid cell (col, row) with F2, or by the first key
  // typed on the cell, and types `text` into whatever has the focus, one key
  // at a time, as a user does.
  void Type(int col, int row, const QString& text, bool withF2 = true) {
    const QModelIndex at = grid->model()->index(row - 1, col);
    grid->setCurrentIndex(at);
    grid->setFocus();
    if (withF2) QTest::keyClick(grid, Qt::Key_F2);
    for (const QChar ch : text) {
      QWidget* focused = QApplication::focusWidget();
      ASSERT_NE(focused, nullptr) << "a key reached nothing";
      QTest::keyClicks(focused, QString(ch));
      SettleEvents();
    }
  }
  QLineEdit* Editor() const { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }
};

// Handlers refresh their grid at every keystroke (some change other cells,
// some the grid's size): that once closed the editor after the first key,
// the next keys opened new editors or went nowhere, and the cell kept a
// prefix of what was typed.
TEST(StringGrid, ARefreshAtEveryKeystrokeKeepsTheEditorOpenWithAllThatWasTyped) {
  for (const auto& [grow, withF2] : {std::pair{false, true}, std::pair{true, true}, std::pair{false, false}}) {
    SCOPED_TRACE(std::string(grow ? "growing" : "same size") + (withF2 ? ", F2" : ", typed on the cell"));
    GridDialog d;
    int keys = 0;
    QObject::connect(d.grid, &StringGrid::CellTextEdited, d.grid, [&](int, int, const std::string& text) {
      d.grid->Cells().SetCell(3, 2, "echo " + text);
      if (grow) d.grid->Cells().SetColCount(d.grid->Cells().ColCount() + 1);
      d.grid->Refresh();
      ++keys;
    });
    d.Type(1, 1, "KLMNOP", withF2);
    EXPECT_EQ(keys, 6);
    QLineEdit* editor = d.Editor();
    ASSERT_NE(editor, nullptr) << "the editor is still open";
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(d.grid->indexWidget(d.grid->model()->index(0, 1)), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("KLMNOP"));
    // The cursor stays where the user put it.
    QTest::keyClick(editor, Qt::Key_Home);
    QTest::keyClicks(editor, "Z");
    EXPECT_EQ(editor->text(), QStringLiteral("ZKLMNOP"));
    EXPECT_EQ(editor->cursorPosition(), 1);
    EXPECT_EQ(d.grid->Cells().Cell(1, 1), "ZKLMNOP");
    EXPECT_EQ(d.grid->model()->index(1, 3).data().toString(), QStringLiteral("echo ZKLMNOP")) << "others are shown";
    EXPECT_EQ(d.grid->model()->columnCount(), grow ? 11 : 4);
  }
}

// Return in a cell ends its edit and is not the dialog's: the dialog's
// default button took it once, and closed the dialog with a half-typed cell.
TEST(StringGrid, ReturnInACellEndsTheEditAndOnlyASecondReturnReachesTheDialog) {
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
    GridDialog d;
    QSignalSpy accepted(&d.window, &QDialog::accepted);
    d.Type(2, 2, "12.375");
    ASSERT_NE(d.Editor(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), key);
    SettleEvents();
    EXPECT_EQ(accepted.count(), 0) << "the dialog is still open";
    EXPECT_EQ(d.Editor(), nullptr) << "the editor is closed";
    EXPECT_EQ(QApplication::focusWidget(), d.grid);
    EXPECT_EQ(d.grid->Cells().Cell(2, 2), "12.375");
    EXPECT_EQ(d.grid->model()->index(1, 2).data().toString(), QStringLiteral("12.375"));
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_EQ(accepted.count(), 1);
  }
}

// A Return outside the cell editor presses the grid's accept button and no
// other: once it reached whichever button was the window's default, so the
// second Return pressed OK in some grid dialogs and nothing in others.
TEST(StringGrid, MendedAReturnOutsideTheEditorPressesOnlyTheAcceptButton) {
  struct Case {
    const char* name;
    bool acceptSet;
    bool acceptEnabled;
    int acceptedAfter;  // presses of the accept button
  };
  const Case cases[] = {
      {"accept button", true, true, 1},
      {"disabled accept button", true, false, 0},
      {"no accept button, another default", false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridDialog d;
    auto* other = new QPushButton("Other", &d.window);
    other->show();
    QSignalSpy otherPressed(other, &QPushButton::clicked);
    QSignalSpy okPressed(d.ok, &QPushButton::clicked);
    if (!c.acceptSet) {
      d.grid->SetAcceptButton(nullptr);
      other->setDefault(true);
    }
    d.ok->setEnabled(c.acceptEnabled);
    d.grid->setCurrentIndex(d.grid->model()->index(1, 1));
    d.grid->setFocus();
    QTest::keyClick(d.grid, Qt::Key_Return);
    SettleEvents();
    EXPECT_EQ(okPressed.count(), c.acceptedAfter);
    EXPECT_EQ(otherPressed.count(), 0);
    // Other keys still reach the grid.
    QTest::keyClick(d.grid, Qt::Key_F2);
    EXPECT_NE(d.Editor(), nullptr);
  }
}

// New cells while a cell is edited: the edit ends in the old cells and
// nothing of it reaches the new ones.
TEST(StringGrid, NewCellsWhileEditingEndTheEditAndKeepTheNewTexts) {
  GridDialog d;
  d.Type(1, 1, "typed");
  ASSERT_NE(d.Editor(), nullptr);
  CellGrid other = Numbered();
  other.SetCell(1, 1, "new");
  d.grid->SetCells(other);
  SettleEvents();
  EXPECT_EQ(d.grid->indexWidget(d.grid->model()->index(0, 1)), nullptr) << "the editor is closed";
  EXPECT_EQ(d.grid->Cells().Cell(1, 1), "new");
  EXPECT_EQ(d.grid->model()->index(0, 1).data().toString(), QStringLiteral("new"));
  // A heading row that goes shifts every line: the view starts over.
  d.grid->SetCells(CellGrid(3, 2, 0, 0));
  EXPECT_FALSE(d.grid->horizontalHeader()->isVisible());
  EXPECT_EQ(d.grid->model()->rowCount(), 2);
}

TEST(StringGrid, SelectionAndDoubleClicksAreReportedInGridTerms) {
  StringGrid grid;
  grid.SetCells(Numbered());
  QSignalSpy selected(&grid, &StringGrid::CellSelected);
  QSignalSpy doubled(&grid, &StringGrid::CellDoubleClicked);
  grid.setCurrentIndex(grid.model()->index(1, 3));
  ASSERT_GE(selected.count(), 1);
  EXPECT_EQ(selected.last().at(0).toInt(), 3);
  EXPECT_EQ(selected.last().at(1).toInt(), 2);
  EXPECT_EQ(grid.Cells().Col(), 3);
  EXPECT_EQ(grid.Cells().Row(), 2);
  emit grid.doubleClicked(grid.model()->index(0, 1));
  ASSERT_EQ(doubled.count(), 1);
  EXPECT_EQ(doubled.at(0).at(1).toInt(), 1);
}

TEST(StringGrid, ProgramWritesAndRefreshShowTextsAndWidths) {
  StringGrid grid;
  grid.SetCells(Numbered());
  grid.SetCellText(1, 1, "new");
  grid.SetCellText(3, 0, "heading");
  EXPECT_EQ(grid.model()->index(0, 1).data().toString(), QStringLiteral("new"));
  EXPECT_EQ(grid.model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("heading"));
  grid.Cells().SetColWidth(2, 123);
  grid.Cells().SetRowCount(5);
  grid.Refresh();
  EXPECT_EQ(grid.columnWidth(2), 123);
  EXPECT_EQ(grid.model()->rowCount(), 4);
  grid.horizontalHeader()->resizeSection(1, 77);
  EXPECT_EQ(grid.Cells().ColWidth(1), 77) << "a width the user drags is kept in the cells";
}

// Fault: headings wider than their 64-pixel column were centred, so
// "预记录时间ms" showed as "记录时间m", its distinguishing start cut off.
TEST(StringGrid, CentredHeadingsLostTheirStartNowTheStartShowsAndTheWholeTextIsTheTip) {
  CellGrid cells(3, 2, 1, 1);
  cells.SetCell(1, 0, "预记录时间ms");
  cells.SetCell(2, 0, "号");
  cells.SetCell(1, 1, "在值1与值2之间");
  cells.SetCell(2, 1, "7");
  StringGrid grid;
  grid.setToolTip(QStringLiteral("hint"));
  grid.SetCells(cells);
  const QHeaderView* header = grid.horizontalHeader();
  EXPECT_TRUE(header->defaultAlignment() & Qt::AlignLeft);
  EXPECT_EQ(header->textElideMode(), Qt::ElideRight) << "the cut end, not the start";
  QAbstractItemModel* m = grid.model();
  EXPECT_FALSE(m->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).isValid())
      << "no heading overrides the left alignment";

  struct Case {
    const char* what;
    QVariant tip;
    const char* expected;  // nullptr: no tip, the grid's hint shows
  };
  const Case cut[] = {
      {"cut heading", m->headerData(1, Qt::Horizontal, Qt::ToolTipRole), "预记录时间ms"},
      {"cut cell", m->index(0, 1).data(Qt::ToolTipRole), "在值1与值2之间"},
      {"heading that fits", m->headerData(2, Qt::Horizontal, Qt::ToolTipRole), nullptr},
      {"cell that fits", m->index(0, 2).data(Qt::ToolTipRole), nullptr},
  };
  for (const Case& c : cut) {
    if (c.expected == nullptr) {
      EXPECT_FALSE(c.tip.isValid()) << c.what;
    } else {
      EXPECT_EQ(c.tip.toString(), QString::fromUtf8(c.expected)) << c.what;
    }
  }

  // Widened to its longest text, the column shows it whole: no tip then.
  grid.FitColumnsToTexts(0, 2);
  EXPECT_TRUE(grid.TextFits(1, "在值1与值2之间", grid.fontMetrics()));
  EXPECT_FALSE(m->index(0, 1).data(Qt::ToolTipRole).isValid());
  EXPECT_EQ(grid.Cells().ColWidth(1), grid.columnWidth(1)) << "the fitted width is the cells' width";
  EXPECT_EQ(grid.columnWidth(2), 64) << "a column wide enough keeps its width";
}

TEST(StringGrid, ColumnsBeyondTheVisibleCountAreHiddenButKeepTheirCellsAndWidths) {
  StringGrid grid;
  CellGrid cells = Numbered();
  cells.SetColWidth(3, 40);
  grid.SetCells(cells);
  grid.SetVisibleColCount(2);
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.isColumnHidden(c), c >= 2) << c;
  EXPECT_EQ(grid.model()->columnCount(), 4);
  EXPECT_EQ(grid.Cells().Cell(3, 2), "3,2");
  grid.Cells().SetCell(3, 2, "kept");
  grid.Refresh();  // a refresh rebuilds the view's columns
  for (int c = 0; c < 4; ++c) EXPECT_EQ(grid.isColumnHidden(c), c >= 2) << c << " after a refresh";
  EXPECT_EQ(grid.Cells().ColWidth(3), 40) << "hiding is not the user's resize";
  grid.SetVisibleColCount(4);
  EXPECT_FALSE(grid.isColumnHidden(3));
  EXPECT_EQ(grid.columnWidth(3), 40);
  EXPECT_EQ(grid.model()->index(1, 3).data().toString(), QStringLiteral("kept"));
  grid.SetVisibleColCount(0);
  EXPECT_TRUE(grid.isColumnHidden(0));
  grid.SetVisibleColCount(-1);
  for (int c = 0; c < 4; ++c) EXPECT_FALSE(grid.isColumnHidden(c)) << c;
}

TEST(StringGrid, DraggedColumnsMoveTheCellsAndHeadingColumnsStay) {
  StringGrid grid;
  grid.SetCells(Numbered());
  grid.SetColumnsMovable(true);
  QSignalSpy moved(&grid, &StringGrid::ColumnMoved);
  grid.horizontalHeader()->moveSection(1, 3);
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(grid.Cells().Cell(3, 1), "1,1");
  EXPECT_EQ(grid.Cells().Cell(1, 1), "2,1");
  EXPECT_EQ(grid.horizontalHeader()->visualIndex(3), 3) << "view order stays the cells' order";
  grid.horizontalHeader()->moveSection(0, 2);
  EXPECT_EQ(moved.count(), 1);
  EXPECT_EQ(grid.Cells().Cell(0, 1), "0,1");
}

TEST(StringGrid, EnteringAndLeavingTheGridFromAnotherControlAreReported) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* grid = new StringGrid;
  auto* button = new QPushButton("OK");
  layout->addWidget(grid);
  layout->addWidget(button);
  grid->SetCells(Numbered());
  window.show();
  QApplication::setActiveWindow(&window);
  button->setFocus();
  QApplication::processEvents();
  QSignalSpy left(grid, &StringGrid::FocusLeft);
  QSignalSpy entered(grid, &StringGrid::FocusEntered);
  grid->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(entered.count(), 1);
  const QModelIndex at = grid->model()->index(0, 1);
  grid->setCurrentIndex(at);
  grid->edit(at);  // focus moves into the cell editor: still inside
  QApplication::processEvents();
  grid->FinishEditing();  // and back to the grid
  grid->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(left.count(), 0);
  EXPECT_EQ(entered.count(), 1);
  button->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(left.count(), 1);
  EXPECT_EQ(entered.count(), 1);
}

}  // namespace
