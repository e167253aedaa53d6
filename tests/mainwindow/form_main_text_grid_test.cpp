// The main window's text grid: the view, its fill and scrolling, the grid
// modes, reordering by typing and by dragging, and the display-order file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <string>

#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowWithData.h"
#include "platform/qt/StringGrid.h"
#include "view/DisplayOrderFile.h"
#include "view/TextGrid.h"

namespace {

using namespace quelvar;
using platform::ScriptedUiHost;

class FormMainTextGrid : public test::MainWindowWithData {
 protected:
  static const platform::CellGrid& Cells(TFormMain& form) { return form.Grid1->Cells(); }
  static int PositionCol(const AppState& s) { return s.wave.GridColumns + 2; }
};

TEST_F(FormMainTextGrid, TheTextViewShowsTheGridOfTheDataOnDisplay) {
  auto form = WithData();
  ASSERT_EQ(state.display.DispValid, 1);
  EXPECT_EQ(state.wave.GridColumns, TextGridColumnsFor(form->Grid1->width(), 64));
  form->menuViewTextClick();
  EXPECT_TRUE(form->Panel_Grid->isVisible());
  EXPECT_TRUE(form->Grid1->isVisible());
  EXPECT_FALSE(form->Panel_Waveform->isVisible());
  const platform::CellGrid& g = Cells(*form);
  EXPECT_EQ(g.ColCount(), state.wave.GridColumns + 3);
  EXPECT_EQ(g.RowCount(), 4 + 2);
  EXPECT_EQ(g.Cell(0, 2), "Chn0");
  EXPECT_EQ(g.Cell(1, 2), "V");
  EXPECT_EQ(g.Cell(2, 1), "1");
  EXPECT_FALSE(g.Cell(2, 2).empty());
  // What the widget shows: row 0 as the column heading, the rest as cells.
  QAbstractItemModel* model = form->Grid1->model();
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString().toStdString(), "  \\时间");
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString().toStdString(), g.Cell(2, 0));
  EXPECT_EQ(model->data(model->index(0, 2)).toString().toStdString(), "1");
  EXPECT_EQ(model->data(model->index(1, 0)).toString().toStdString(), "Chn0");
}

TEST_F(FormMainTextGrid, TheGridBarScrollsTheGridAtTheNextTickAndStopsAtTheLastScreen) {
  auto form = WithData();
  form->menuViewTextClick();
  form->menuGridHex->trigger();
  const int32_t points = state.display.DispPoints;
  EXPECT_EQ(form->HScrollBar_Grid->maximum(), points - state.wave.GridColumns);
  EXPECT_EQ(form->HScrollBar_Grid->pageStep(), state.wave.GridColumns - 1);
  form->HScrollBar_Grid->setValue(300);
  EXPECT_EQ(state.wave.GridFirstPoint, 300);
  EXPECT_TRUE(form->RepaintRequested());
  EXPECT_EQ(Cells(*form).Cell(2, 1), "1");
  form->Timer2Timer();
  EXPECT_EQ(Cells(*form).Cell(2, 1), "301");
  EXPECT_EQ(Cells(*form).Cell(2, 2), "0001");  // block 1's words
  form->HScrollBar_Grid->setValue(points - 1);
  EXPECT_EQ(state.wave.GridFirstPoint, points - state.wave.GridColumns);
}

TEST_F(FormMainTextGrid, TheStartCommandsTakeTheWaveformsFirstPointOrAMark) {
  auto form = WithData();
  state.wave.XPosition = 100;
  state.wave.Mark1X = 5;
  state.wave.Mark2X = 40;
  form->menuGridXAsMark1->trigger();
  EXPECT_EQ(state.wave.GridFirstPoint, 104);
  form->menuGridXAsMark2->trigger();
  EXPECT_EQ(state.wave.GridFirstPoint, 139);
  form->menuGridXAsPicX->trigger();
  EXPECT_EQ(state.wave.GridFirstPoint, 100);
}

TEST_F(FormMainTextGrid, GridModesAreARadioGroupThatRefillsTheGrid) {
  auto form = WithData();
  form->menuViewTextClick();
  EXPECT_TRUE(form->menuGridEng->isChecked());
  form->menuGridHex->trigger();
  EXPECT_TRUE(form->menuGridHex->isChecked());
  EXPECT_FALSE(form->menuGridEng->isChecked());
  EXPECT_FALSE(form->menuGridDirectValue->isChecked());
  EXPECT_EQ(Cells(*form).Cell(1, 2), "Hex");
  EXPECT_EQ(Cells(*form).Cell(2, 2), "0000");
  form->menuGridHex->trigger();  // already checked: stays
  EXPECT_TRUE(form->menuGridHex->isChecked());
  form->menuGridDirectValue->trigger();
  EXPECT_EQ(Cells(*form).Cell(1, 2), "直接AD");
  EXPECT_FALSE(form->menuGridHex->isChecked());
}

TEST_F(FormMainTextGrid, MendedATypedPositionCountsWholeWhenItsEditingEnds) {
  // Taken at each keystroke, "12" would first move the row to 1 and then
  // move another channel to 12.
  auto form = WithData();
  form->menuViewTextClick();
  const int col = PositionCol(state);
  StringGrid& grid = *form->Grid1;
  // Edit the position cell of grid row 5 (position 3, channel 3).
  const QModelIndex cell = grid.model()->index(5 - 1, col);
  grid.setCurrentIndex(cell);
  grid.edit(cell);
  auto* editor = grid.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->selectAll();
  QTest::keyClicks(editor, "0");
  EXPECT_EQ(state.config.GridOrder[3], 3);  // nothing yet
  QTest::keyClick(editor, Qt::Key_Return);
  QApplication::processEvents();  // the editor closes after the key
  EXPECT_EQ(state.config.GridOrder[3], 0);
  EXPECT_EQ(state.config.GridOrder[0], 1);
  EXPECT_EQ(state.config.GridOrder[1], 2);
  EXPECT_EQ(state.config.GridOrder[2], 3);
  EXPECT_TRUE(form->RepaintRequested());
  form->Timer2Timer();
  EXPECT_EQ(Cells(*form).Cell(0, 2), "Chn3");
  EXPECT_EQ(Cells(*form).Cell(0, 3), "Chn0");
  EXPECT_EQ(Cells(*form).Cell(col, 5), "3");
}

TEST_F(FormMainTextGrid, TypingOutsideThePositionColumnOrWithoutDataMovesNothing) {
  auto form = WithData();
  const int col = PositionCol(state);
  form->Grid1SetEditText(col - 1, 5, "0");
  form->Grid1EditDone();
  form->Grid1SetEditText(col, 1, "0");
  form->Grid1EditDone();
  form->Grid1SetEditText(col, 5, "");  // emptied
  form->Grid1EditDone();
  form->Grid1SetEditText(col, 5, "3");  // its own position (Esc puts it back)
  form->Grid1EditDone();
  EXPECT_EQ(state.config.GridOrder[3], 3);
  EXPECT_FALSE(form->RepaintRequested());
  state.display.DispValid = 0;
  form->Grid1SetEditText(col, 5, "0");
  form->Grid1EditDone();
  EXPECT_EQ(state.config.GridOrder[3], 3);
  // A text that is no number moves the row to the first position.
  state.display.DispValid = 1;
  form->Grid1SetEditText(col, 5, "abc");
  form->Grid1EditDone();
  EXPECT_EQ(state.config.GridOrder[3], 0);
}

TEST_F(FormMainTextGrid, DraggingARowMovesItsChannelAndTheDefaultOrderPutsItBack) {
  auto form = WithData();
  form->menuViewTextClick();
  // The row handles: view row v is grid row v + 1 (row 0 is the heading).
  form->Grid1->verticalHeader()->moveSection(4, 1);  // grid row 5 to row 2
  EXPECT_EQ(state.config.GridOrder[3], 0);
  EXPECT_EQ(state.config.GridOrder[0], 1);
  EXPECT_TRUE(form->RepaintRequested());
  form->Timer2Timer();
  EXPECT_EQ(Cells(*form).Cell(0, 2), "Chn3");
  EXPECT_EQ(Cells(*form).Cell(PositionCol(state), 2), "0");
  // The fixed row cannot be a target.
  form->Grid1->verticalHeader()->moveSection(2, 0);
  EXPECT_EQ(state.config.GridOrder[3], 0);

  form->menuGridDefOrder->trigger();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(state.config.GridOrder[static_cast<size_t>(i)], i);
  form->Timer2Timer();
  EXPECT_EQ(Cells(*form).Cell(0, 2), "Chn0");
}

TEST_F(FormMainTextGrid, TheOrderFileRoundTripsThroughTheDialogsAndABadFileIsRefused) {
  auto form = WithData();
  form->menuViewTextClick();
  state.config.GridOrder[0] = 3;
  state.config.GridOrder[3] = 0;
  const std::string path = (dir / "rows.grd").string();
  ui.fileAnswers.push_back(path);
  form->menuGridSaveOrder->trigger();
  ASSERT_EQ(std::filesystem::file_size(path), kDisplayOrderFileSize);
  form->menuGridDefOrder->trigger();
  ui.fileAnswers.push_back(path);
  form->menuGridLoadOrder->trigger();
  EXPECT_EQ(state.config.GridOrder[0], 3);
  EXPECT_EQ(state.config.GridOrder[3], 0);
  // Filled at once in the text view.
  EXPECT_EQ(Cells(*form).Cell(0, 2), "Chn3");

  std::filesystem::resize_file(path, 587);
  ui.fileAnswers.push_back(path);
  form->menuGridLoadOrder->trigger();
  const auto messages = ui.PromptsOf(ScriptedUiHost::Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "文件大小不对!");
  EXPECT_EQ(state.config.GridOrder[0], 3);
}

TEST_F(FormMainTextGrid, TheNameColumnGrowsAndShrinksButStaysUsable) {
  auto form = WithData();
  const int width = Cells(*form).ColWidth(0);
  form->menuGridExpand->trigger();
  EXPECT_EQ(Cells(*form).ColWidth(0), width + 10);
  EXPECT_EQ(form->Grid1->columnWidth(0), width + 10);
  for (int i = 0; i < 20; ++i) form->menuGridCompress->trigger();
  EXPECT_EQ(Cells(*form).ColWidth(0), 40);
  // A layout rebuild keeps the width.
  form->RebuildDisplayLayout();
  EXPECT_EQ(form->Grid1->columnWidth(0), 40);
}

// Fault: the grid had a horizontal scroll bar of its own stacked above the
// grid bar, and its last column (the positions) was cut at the right edge.
TEST_F(FormMainTextGrid, TwoStackedScrollBarsAndACutPositionColumnNowOneBarAndEveryColumnShows) {
  auto form = WithData();
  form->menuViewTextClick();
  QApplication::processEvents();
  const StringGrid* grid = form->Grid1;
  EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(form->HScrollBar_Grid->isVisible()) << "the one bar, paging through the points";
  const int last = PositionCol(state);
  auto rightEdge = [&] { return grid->columnViewportPosition(last) + grid->columnWidth(last); };
  EXPECT_LE(rightEdge(), grid->viewport()->width());
  EXPECT_GT(rightEdge(), grid->viewport()->width() - state.wave.GridColumns) << "the columns fill the width";
  EXPECT_EQ(grid->columnWidth(last), 64) << "the position column keeps its width";
  // A wider name column and a narrower window take from the data columns.
  form->menuGridExpand->trigger();
  form->menuGridExpand->trigger();
  EXPECT_LE(rightEdge(), grid->viewport()->width());
  form->resize(form->width() - 60, form->height());
  QApplication::processEvents();
  EXPECT_LE(rightEdge(), grid->viewport()->width());
}

// Fault: at 800 x 600 the columns shared the width by the grid's default
// column width alone, and a thermocouple's values ("1370.…") were cut.
TEST_F(FormMainTextGrid, ValuesCutAt800x600_NowEveryValueShowsWholeInTheGridsFont) {
  auto form = WithData(0, 800, 600);
  // Values of four digits and three decimals, as a thermocouple's in degrees.
  for (int32_t i = 0; i < state.config.Analog_Num; ++i) {
    AnalogChannel& channel = state.config.AnalogChannelTable[static_cast<size_t>(i)];
    channel.ChnCoeA = 1370.0f;
    channel.ChnCoeB = 0.01f;
    channel.ChnDigiPoint = 3;
  }
  const StringGrid* grid = form->Grid1;
  const int32_t byWidth = TextGridColumnsFor(grid->width(), grid->Cells().DefaultColWidth());
  form->menuViewTextClick();
  QApplication::processEvents();
  auto expectWhole = [&](const char* when) {
    SCOPED_TRACE(when);
    const platform::CellGrid& g = Cells(*form);
    const QFontMetrics metrics = grid->fontMetrics();
    int values = 0;
    for (int col = kTextGridFixedCols; col < PositionCol(state); ++col) {
      for (int row = 0; row < g.RowCount(); ++row) {
        const std::string& text = g.Cell(col, row);
        if (text.empty()) continue;
        ++values;
        EXPECT_TRUE(grid->TextFits(col, text, metrics)) << "'" << text << "' in column " << col;
      }
    }
    EXPECT_GT(values, 0);
    const int last = PositionCol(state);
    EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width());
  };
  EXPECT_EQ(Cells(*form).Cell(2, 2).rfind("1369.", 0), 0u) << Cells(*form).Cell(2, 2);
  EXPECT_LT(state.wave.GridColumns, byWidth) << "fewer columns, each wide enough";
  expectWhole("at 800 x 600");
  // The next ticks keep the count; a narrower window takes columns away, a
  // wider one gives them back.
  form->Timer2Timer();
  expectWhole("a tick later");
  form->resize(700, 600);
  QApplication::processEvents();
  form->Timer2Timer();
  expectWhole("narrower");
  form->resize(1200, 600);
  QApplication::processEvents();
  form->Timer2Timer();
  expectWhole("wider");
  EXPECT_GT(state.wave.GridColumns, byWidth);
}

// Fault: live at 800 x 600 the grid followed a compressed tail until its
// columns changed (a value wider than any before, the window narrowed), then
// stayed where it was while the tail ran on, ending points short of the
// data's end. The ring's tail grows fill by fill here; at every fill the
// last column, in view, is the newest point.
TEST_F(FormMainTextGrid, MendedAGrowingTailWhoseColumnsChangeEndsAtTheNewestPointAtEveryFill) {
  auto form = WithData(3000, 800, 600);
  form->menuViewTextClick();
  form->menuGridHex->trigger();
  QApplication::processEvents();
  DisplayDescriptor& d = state.display;
  const int32_t ringPoints = d.DispPoints;
  // The live ring with a tail filling its last block.
  d.DataSourceMode = 1;
  auto tailTo = [&](int32_t points) {
    d.DispRows = points;
    d.DispPoints = points;
  };
  tailTo(ringPoints - 2900);
  form->HScrollBar_Grid->setValue(d.DispPoints);
  const StringGrid* grid = form->Grid1;
  int fills = 0;
  auto fillAndCheck = [&](const std::string& when) {
    state.wave.RepaintRequested = 1;
    form->Timer2Timer();
    QApplication::processEvents();
    ++fills;
    const int last = state.wave.GridColumns + 1;
    EXPECT_EQ(Cells(*form).Cell(last, 1), std::to_string(d.DispPoints)) << when << ", fill " << fills;
    EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width()) << when;
  };
  fillAndCheck("the tail's start");
  const int32_t columnsAtStart = state.wave.GridColumns;
  for (int i = 0; i < 5; ++i) {
    tailTo(d.DispPoints + 3);
    fillAndCheck("narrow values");
  }
  // A value wider than any before takes columns away at the next fill.
  form->menuGridEng->trigger();
  state.config.AnalogChannelTable[0].ChnCoeB = 100000.0f;
  state.config.AnalogChannelTable[0].ChnDigiPoint = 3;
  for (int i = 0; i < 5; ++i) {
    tailTo(d.DispPoints + 3);
    fillAndCheck("wider values");
  }
  const int32_t columnsForWideValues = state.wave.GridColumns;
  EXPECT_LT(columnsForWideValues, columnsAtStart) << "the values took columns away";
  // The window narrowed and widened between fills.
  for (const int width : {700, 760, 900}) {
    form->resize(width, 600);
    QApplication::processEvents();
    tailTo(d.DispPoints + 3);
    fillAndCheck("resized to " + std::to_string(width));
  }
  // The ring's oldest block goes as the next one starts: the count falls.
  tailTo(ringPoints - 2990);
  fillAndCheck("a block fewer");
  // The bar stands where it gives the grid back: an arrow click keeps the
  // newest point.
  EXPECT_EQ(GridFirstPointFor(form->HScrollBar_Grid->value(), d.DispPoints, state.wave.GridColumns),
            state.wave.GridFirstPoint);
  form->HScrollBar_Grid->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  fillAndCheck("after an arrow click");
}

// Fault: a record at 800 x 600 ended 3 points short of its last and the bar,
// at its end, went no further (the columns had become fewer after the bar
// was moved). The bar's end shows the last point, before and after the
// columns change.
TEST_F(FormMainTextGrid, MendedARecordsLastPointShowsAtTheBarsEndWhateverTheColumns) {
  auto form = WithData(975, 800, 600);
  form->menuViewTextClick();
  QApplication::processEvents();
  const int32_t points = state.display.DispPoints;
  ASSERT_EQ(points, 3900);
  form->HScrollBar_Grid->setValue(form->HScrollBar_Grid->maximum());
  form->Timer2Timer();
  auto lastShown = [&] { return Cells(*form).Cell(state.wave.GridColumns + 1, 1); };
  EXPECT_EQ(lastShown(), "3900");
  const int32_t before = state.wave.GridColumns;
  state.config.AnalogChannelTable[0].ChnCoeB = 100000.0f;
  state.wave.RepaintRequested = 1;
  form->Timer2Timer();
  ASSERT_LT(state.wave.GridColumns, before);
  EXPECT_EQ(lastShown(), "3900") << "fewer columns, the same last point";
  form->menuGridCompress->trigger();
  form->resize(1300, 600);
  QApplication::processEvents();
  form->Timer2Timer();
  EXPECT_EQ(lastShown(), "3900") << "a wider window";
  form->resize(800, 600);
  QApplication::processEvents();
  form->Timer2Timer();
  EXPECT_EQ(lastShown(), "3900") << "back to 800 px";
  form->HScrollBar_Grid->triggerAction(QAbstractSlider::SliderToMinimum);
  form->Timer2Timer();
  EXPECT_EQ(lastShown(), std::to_string(state.wave.GridColumns));
  form->HScrollBar_Grid->triggerAction(QAbstractSlider::SliderToMaximum);
  form->Timer2Timer();
  EXPECT_EQ(lastShown(), "3900") << "the bar's end again";
}

// Fault: a record shown after the ring, with values wide enough to take
// columns from what the width gives, ended 3 points short of its last (the
// columns were fitted against the ring's extent).
TEST_F(FormMainTextGrid, MendedARecordShownAfterTheRingEndsAtItsLastPoint) {
  auto form = WithData(3000, 800, 600);
  state.config.AnalogChannelTable[0].ChnCoeB = 100000.0f;
  form->menuViewTextClick();
  form->HScrollBar_Grid->setValue(form->HScrollBar_Grid->maximum());
  form->Timer2Timer();
  auto lastShown = [&] { return Cells(*form).Cell(state.wave.GridColumns + 1, 1); };
  ASSERT_EQ(lastShown(), "12000");
  ASSERT_LT(state.wave.GridColumns, TextGridColumnsFor(form->Grid1->width(), 64))
      << "values wider than the width gives";
  // A record of 3,900 points in the ring's place, as the window shows one.
  DisplayDescriptor& d = state.display;
  d.DispRows = 3900;
  d.DispPoints = 3900;
  form->RebuildDisplayLayout();
  state.wave.RepaintRequested = 1;
  form->Timer2Timer();
  EXPECT_EQ(lastShown(), "3900");
  EXPECT_EQ(form->HScrollBar_Grid->maximum(), 3900 - state.wave.GridColumns);
}

// Fault: the bar ran to DispPoints - 1 while the grid stops at DispPoints -
// GridColumns, so at the end the left arrow did nothing for GridColumns - 1
// clicks (six for a record, eight for the stopped ring) and a trough click
// moved two columns. A click on the bar as the user makes it, at the start,
// in the middle and at the end of a record and of the stopped ring: an arrow
// moves the grid one point, the trough a page (GridColumns - 1), as far as
// the data go.
TEST_F(FormMainTextGrid, MendedEveryClickOnTheGridBarMovesTheGridAtEitherEnd) {
  enum class Part { SubLine, AddLine, SubPage, AddPage };
  struct Data {
    const char* name;
    int32_t numSamp;
    int32_t sourceMode;
  };
  for (const Data& data : {Data{"record", 975, 0}, Data{"stopped ring", 3000, 1}}) {
    auto form = WithData(data.numSamp, 800, 600);
    state.display.DataSourceMode = data.sourceMode;
    form->menuViewTextClick();
    form->Timer2Timer();
    QApplication::processEvents();
    QScrollBar& bar = *form->HScrollBar_Grid;
    const int32_t points = state.display.DispPoints;
    auto click = [&](Part part) {
      QStyleOptionSlider option;
      option.initFrom(&bar);
      option.orientation = Qt::Horizontal;
      option.minimum = bar.minimum();
      option.maximum = bar.maximum();
      option.sliderPosition = bar.sliderPosition();
      option.sliderValue = bar.value();
      option.singleStep = bar.singleStep();
      option.pageStep = bar.pageStep();
      option.subControls = QStyle::SC_All;
      const QStyle::SubControl control = part == Part::SubLine   ? QStyle::SC_ScrollBarSubLine
                                         : part == Part::AddLine ? QStyle::SC_ScrollBarAddLine
                                         : part == Part::SubPage ? QStyle::SC_ScrollBarSubPage
                                                                 : QStyle::SC_ScrollBarAddPage;
      const QRect rect = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, control, &bar);
      ASSERT_FALSE(rect.isEmpty());
      QTest::mouseClick(&bar, Qt::LeftButton, {}, rect.center());
      form->Timer2Timer();
    };
    auto shownFirst = [&] { return Cells(*form).Cell(kTextGridFixedCols, 1); };
    const int32_t columns = state.wave.GridColumns;
    const int32_t page = columns - 1;
    const int32_t end = points - columns;
    ASSERT_GT(end, 2 * page);
    struct Case {
      const char* at;
      int32_t from;
      Part part;
      int32_t to;
    };
    const Case cases[] = {
        {"start", 0, Part::AddLine, 1},
        {"start", 0, Part::AddPage, page},
        {"start", 1, Part::SubLine, 0},
        {"middle", points / 2, Part::SubLine, points / 2 - 1},
        {"middle", points / 2, Part::AddLine, points / 2 + 1},
        {"middle", points / 2, Part::SubPage, points / 2 - page},
        {"middle", points / 2, Part::AddPage, points / 2 + page},
        {"end", end, Part::SubLine, end - 1},
        {"end", end, Part::SubPage, end - page},
        {"end", end - 1, Part::AddLine, end},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(data.name) + " at the " + c.at + ", from " + std::to_string(c.from) + ", part " +
                   std::to_string(static_cast<int>(c.part)));
      bar.setValue(c.from);
      form->Timer2Timer();
      ASSERT_EQ(state.wave.GridFirstPoint, c.from);
      click(c.part);
      EXPECT_EQ(state.wave.GridFirstPoint, c.to);
      EXPECT_EQ(shownFirst(), std::to_string(c.to + 1));
    }
    SCOPED_TRACE(data.name);
    // Less than a page from either end (a trough too thin to click at this
    // width): a page goes as far as the data go.
    bar.setValue(page - 1);
    bar.triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(state.wave.GridFirstPoint, 0);
    bar.setValue(end - page + 1);
    bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(state.wave.GridFirstPoint, end);
    // From the end, click by click: each one point, down to where a page
    // of clicks began.
    bar.setValue(bar.maximum());
    form->Timer2Timer();
    ASSERT_EQ(Cells(*form).Cell(columns + 1, 1), std::to_string(points)) << "the bar's end shows the last point";
    for (int32_t k = 1; k <= columns + 2; ++k) {
      click(Part::SubLine);
      EXPECT_EQ(state.wave.GridFirstPoint, end - k) << "click " << k;
    }
    for (int32_t k = 1; k <= 3; ++k) {
      click(Part::SubPage);
      EXPECT_EQ(state.wave.GridFirstPoint, end - columns - 2 - k * page) << "trough click " << k;
    }
  }
}

TEST(TextGridDataWidth, DataColumnsShareTheRestAndKeepALeastWidth) {
  struct Case {
    int viewport, others;
    int32_t columns;
    int expected;
  };
  for (const Case& c : {Case{786, 192, 10, 59}, Case{594, 0, 10, 59}, Case{300, 192, 10, kMinTextGridDataWidth},
                        Case{500, 100, 0, 400}}) {
    EXPECT_EQ(TextGridDataWidth(c.viewport, c.others, c.columns), c.expected) << c.viewport << " " << c.columns;
  }
}

TEST_F(FormMainTextGrid, PanelClicksStepThroughTheThreeViews) {
  auto form = WithData();
  form->Panel_WaveformClick();
  EXPECT_EQ(state.wave.ViewMode, 1);
  form->Panel_GridClick();
  EXPECT_EQ(state.wave.ViewMode, 2);
  form->Panel_ReportClick();
  EXPECT_EQ(state.wave.ViewMode, 0);
  // A click on the panel's own margin, not on one of its controls.
  form->Memo1->setGeometry(10, 10, 50, 50);
  form->menuViewReportClick();
  QTest::mouseClick(form->Panel_Report, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(state.wave.ViewMode, 0);
  form->menuViewReportClick();
  QTest::mouseClick(form->Memo1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(state.wave.ViewMode, 2);
}

}  // namespace
