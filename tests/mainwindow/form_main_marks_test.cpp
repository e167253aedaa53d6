// The marks of the main window's waveform: mouse drags on the paint box,
// label presses, and what the drawing shows, hides and posts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/Canvas.h"
#include "platform/qt/QtCanvas.h"
#include "view/MarkGeometry.h"
#include "view/PaintBox.h"
#include "view/Palette.h"

namespace {

using namespace quelvar;

class FormMainMarks : public test::MainWindowFixture {
 protected:
  // A shown main window with a recorder ring of 4 blocks on display, the
  // picture and its marks drawn.
  std::unique_ptr<TFormMain> ShownWithData() {
    auto form = NewMainWindow();
    form->Timer2Timer();  // the deferred start-up
    form->resize(800, 600);
    form->show();
    form->Timer2->stop();  // the test ticks
    QApplication::processEvents();
    LiveConfig& c = state.config;
    constexpr int32_t kBlocks = 4;
    c.MaxBlock = kBlocks;
    c.NumChn = c.Analog_Num;
    c.MaxMultiFreq = 1;
    state.acq.RingBlocks = kBlocks;
    state.acq.RingBuffer.assign(static_cast<size_t>(kBlocks) * c.NumSamp * c.NumChn, 0x8000);
    state.acq.BufferLayoutValid = 1;
    state.acq.RingWriteBlock = 0;
    state.display.DispRowWords = c.NumChn;
    form->menuMonitor->setChecked(false);
    form->menuMonitorClick();
    return form;
  }
  MarkPlot Plot(const TFormMain& form) const {
    return MarkPlotOf(state.wave.Options, state.labels, form.Image1->width(), form.Image1->height());
  }
  static void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
  QColor MarkColour(int slot) const {
    const platform::Color c = platform::Color::FromStored(state.config.ColorPalette[kPaletteRowBlack][slot]);
    return QColor(c.red, c.green, c.blue);
  }
  static bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
};

TEST_F(FormMainMarks, APressDragAndReleaseOnTheWaveformMoveTheNearerMarks) {
  auto form = ShownWithData();
  WaveViewState& v = state.wave;
  ASSERT_EQ(state.display.DispValid, 1);
  ASSERT_GE(v.DisplayWidth, 100);
  const MarkPlot plot = Plot(*form);
  v.Mark1X = 10;
  v.Mark2X = 90;
  v.Mark1Y = plot.T + 20;
  v.Mark2Y = plot.T + 300;

  const QPoint press(PointToPixel(plot, v.DisplayWidth, 20), plot.T + 280);
  Mouse(form->Image1, QEvent::MouseButtonPress, Qt::LeftButton, press);
  EXPECT_EQ(v.DragMode, 1);
  // A column and a point do not map one to one both ways: the press reads
  // the point of its column.
  const int32_t pressed = PixelToPoint(plot, v.DisplayWidth, press.x());
  EXPECT_NEAR(pressed, 20, 1);
  EXPECT_EQ(v.Mark1X, pressed);
  EXPECT_EQ(v.Mark2Y, plot.T + 280);

  const QPoint drag(PointToPixel(plot, v.DisplayWidth, 40), plot.T + 100);
  Mouse(form->Image1, QEvent::MouseMove, Qt::LeftButton, drag);
  const int32_t dragged = PixelToPoint(plot, v.DisplayWidth, drag.x());
  EXPECT_EQ(v.Mark1X, dragged);
  EXPECT_EQ(v.Mark2Y, plot.T + 100);
  EXPECT_EQ(v.Mark2X, 90);
  EXPECT_EQ(v.Mark1Y, plot.T + 20);

  Mouse(form->Image1, QEvent::MouseButtonRelease, Qt::LeftButton, drag);
  EXPECT_EQ(v.DragMode, 0);
  Mouse(form->Image1, QEvent::MouseMove, Qt::NoButton, press);
  EXPECT_EQ(v.Mark1X, dragged);

  // Mark 1's cursor is drawn over the picture where it now is, and the
  // readout is posted.
  const QImage* layer = form->MarksLayer();
  ASSERT_NE(layer, nullptr);
  const int x1 = PointToPixel(plot, v.DisplayWidth, dragged);
  EXPECT_EQ(layer->pixelColor(x1, plot.T + plot.H / 2).rgb(), MarkColour(kSlotYellowMark).rgb());
  EXPECT_EQ(layer->pixelColor(PointToPixel(plot, v.DisplayWidth, pressed), plot.T + plot.H / 2).alpha(), 0);
  EXPECT_TRUE(StartsWith(form->PostedStatusText(), "两标线时差△T=")) << form->PostedStatusText();
  const QImage shown = form->Image1->grab().toImage();
  EXPECT_EQ(shown.pixelColor(x1, plot.T + plot.H / 2).rgb(), MarkColour(kSlotYellowMark).rgb());
}

TEST_F(FormMainMarks, EveryRepaintOfTheWaveformDrawsTheMarks) {
  auto form = ShownWithData();
  WaveViewState& v = state.wave;
  const MarkPlot plot = Plot(*form);
  v.Mark2X = 60;
  v.RepaintRequested = 1;
  form->PostStatusText("");
  form->Timer2Timer();
  const int x2 = PointToPixel(plot, v.DisplayWidth, 60);
  EXPECT_EQ(form->MarksLayer()->pixelColor(x2, plot.T + 5).rgb(), MarkColour(kSlotRedMark).rgb());
  EXPECT_TRUE(StartsWith(form->PostedStatusText(), "两标线时差△T="));
}

TEST_F(FormMainMarks, OscilloscopeWithNeitherMarkerLineHidesTheLabelsAndPostsNothing) {
  auto form = ShownWithData();
  state.display.DataSourceMode = 2;
  state.oscilTool.MeasTime = 0;
  state.oscilTool.MeasVolt = 0;
  form->Label_Mark1->show();
  form->Label_Mark2->show();
  form->PostStatusText("before");
  form->DrawMarks();
  EXPECT_FALSE(form->Label_Mark1->isVisible());
  EXPECT_FALSE(form->Label_Mark2->isVisible());
  EXPECT_EQ(form->PostedStatusText(), "before");

  // With a marker line on and the oscilloscope stopped, the labels show.
  state.oscilTool.MeasVolt = 1;
  form->DrawMarks();
  EXPECT_TRUE(form->Label_Mark1->isVisible());
  EXPECT_TRUE(form->Label_Mark2->isVisible());
  EXPECT_TRUE(StartsWith(form->PostedStatusText(), " AD电压差=")) << form->PostedStatusText();
}

TEST_F(FormMainMarks, WhileTheLiveDisplayRecordsTheLabelsAreHidden) {
  auto form = ShownWithData();
  form->Label_Mark1->show();
  form->Label_Mark2->show();
  state.RunState = kRunRecording;
  state.display.DataSourceMode = 1;  // the live ring
  ASSERT_TRUE(state.wave.Options.Monitor);
  form->DrawMarks();
  EXPECT_FALSE(form->Label_Mark1->isVisible());
  EXPECT_FALSE(form->Label_Mark2->isVisible());
  state.RunState = kRunIdle;
}

TEST_F(FormMainMarks, AtARecordingsStopTheLabelsPaintedWhileRecordingLeaveTheLayer) {
  auto form = ShownWithData();
  form->DrawMarks();
  const QImage linesOnly = form->MarksLayer()->copy();
  state.RunState = kRunRecording;
  state.display.DataSourceMode = 1;  // the live ring
  form->DrawMarks();
  ASSERT_NE(form->MarksLayer()->copy(), linesOnly);  // the labels are painted in

  state.RunState = kRunIdle;
  form->ShowMarkLabelsAfterRecording();
  EXPECT_EQ(form->MarksLayer()->copy(), linesOnly);
  EXPECT_TRUE(form->Label_Mark1->isVisible());
  EXPECT_TRUE(form->Label_Mark2->isVisible());
}

// Fault: the labels' pacing went by the run state: a record shown while the
// recorder ran, right after a long working-out of the ring's values, kept
// the ring's values, and with the live display off no repaint came to mend
// them. A record's labels carry its own values at its first repaint.
TEST_F(FormMainMarks, MendedARecordShownWhileRecordingCarriesItsOwnMarkValues) {
  auto form = ShownWithData();
  state.RunState = kRunRecording;
  state.display.DataSourceMode = 1;  // the live ring
  // The ring's values took long to work out (many channels over a million
  // points): the pace holds them for three times as long.
  form->RefreshMarkCaptions(false, true, [](int mark) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until) {
    }
    return std::string("ring ") + std::to_string(mark);
  });
  ASSERT_EQ(form->MarkLabelCaption(1), "ring 1");
  // A record shown in the ring's place; showing it turns the live display off.
  state.display.DataSourceMode = 0;
  state.display.SelectFault = 1;
  state.wave.Options.Monitor = false;
  state.wave.RepaintRequested = 1;
  form->Timer2Timer();
  const std::string recordCaption = form->MarkLabelCaption(1);
  EXPECT_NE(recordCaption, "ring 1") << "the record's own values at its first repaint";
  EXPECT_FALSE(recordCaption.empty());
  // Back on the ring, its values at once, not the record's.
  state.display.DataSourceMode = 1;
  state.display.SelectFault = 0;
  state.wave.Options.Monitor = true;
  form->RefreshMarkCaptions(true, true, [](int mark) { return std::string("ring again ") + std::to_string(mark); });
  EXPECT_EQ(form->MarkLabelCaption(1), "ring again 1");
  state.RunState = kRunIdle;
}

TEST_F(FormMainMarks, ALeftPressOnMark1sLabelAtTheFirstPointMovesOnlyItsLevelLine) {
  auto form = ShownWithData();
  WaveViewState& v = state.wave;
  v.Mark1X = 1;
  v.Mark1Y = 100;
  form->Label_Mark1->resize(40, 20);
  Mouse(form->Label_Mark1, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(5, 5));
  EXPECT_EQ(v.Mark1X, 1);
  EXPECT_EQ(v.Mark1Y, 99);
  v.Mark2X = 50;
  form->Label_Mark2->resize(40, 20);
  Mouse(form->Label_Mark2, QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5));
  EXPECT_EQ(v.Mark2X, 50);
}

TEST_F(FormMainMarks, LabelsStandBesideTheirMarksInTheirOwnFont) {
  auto form = ShownWithData();
  WaveViewState& v = state.wave;
  ASSERT_TRUE(v.Options.Trace);
  const MarkPlot plot = Plot(*form);
  v.Mark1X = 10;
  v.Mark2X = v.DisplayWidth;  // the last column: its label goes left of it
  form->DrawMarks();
  for (QLabel* label : {form->Label_Mark1, form->Label_Mark2}) {
    EXPECT_EQ(label->font().family(), "Times New Roman");
    EXPECT_EQ(label->font().pixelSize(), 13);
    EXPECT_EQ(label->toolTip(), "右键改变属性");
  }
  const int x1 = PointToPixel(plot, v.DisplayWidth, 10);
  const int x2 = PointToPixel(plot, v.DisplayWidth, v.DisplayWidth);
  EXPECT_EQ(form->Label_Mark1->x(),
            MarkLabelLeft(form->Image1->x(), form->Image1->width(), x1, form->Label_Mark1->width()));
  EXPECT_EQ(form->Label_Mark2->x(), x2 - form->Label_Mark2->width() - 8);
  // A drag puts the moved mark's label below its level.
  Mouse(form->Image1, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(x1, plot.T + 40));
  EXPECT_EQ(form->Label_Mark1->y(), form->Image1->y() + plot.T + 40 + 8);
  Mouse(form->Image1, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(x1, plot.T + 40));
}

// Mended: a label sized to its text's advances lost the ink of its last
// character (")" of "(相对时间:…ms)", "V") at its right edge. Every line's
// ink lies inside the label, whatever the values.
TEST_F(FormMainMarks, MendedALabelsLastCharacterIsNotCutAtItsEdge) {
  auto form = ShownWithData();
  WaveViewState& v = state.wave;
  for (const int32_t mark2 : {1, v.DisplayWidth / 3, v.DisplayWidth}) {
    v.Mark1X = 10;
    v.Mark2X = mark2;
    form->DrawMarks();
    for (QLabel* label : {form->Label_Mark1, form->Label_Mark2}) {
      const QFontMetrics metrics(label->font());
      const QRect room = label->contentsRect();
      for (const QString& line : label->text().split(QLatin1Char('\n'))) {
        const QRect ink = metrics.boundingRect(line);
        EXPECT_LE(room.left() + ink.right(), label->width() - 1) << line.toStdString();
        EXPECT_GE(room.left() + ink.left(), 0) << line.toStdString();
      }
    }
  }
}

TEST_F(FormMainMarks, LabelsKeepInThePlotAndApartAsTheyGrow_MarkLabelOutgrowsItsPlace_TwoMarkLabelsOnTopOfEachOther) {
  // Mark 2's level at the bottom, mark 1's near the top; both cursors close
  // together, so the labels (right of their marks) would meet.
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "Mark1_V", 10);
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "Mark2_V", 3000);
  auto form = ShownWithData();
  WaveViewState& v = state.wave;
  const int before = form->Label_Mark2->height();
  for (const bool all : {true, false, true}) {
    SCOPED_TRACE(all ? "all channels" : "one channel");
    v.Mark1X = 20;
    v.Mark2X = 22;
    if (all) {
      form->menuScopeAllClick();
    } else {
      form->menuScopeChannelClick();
    }
    v.RepaintRequested = 1;
    form->Timer2Timer();
    const MarkPlot plot = Plot(*form);
    const QRect inPlot(form->Image1->x() + plot.L, form->Image1->y() + plot.T, plot.W + 1, plot.H + 1);
    const QRect one = form->Label_Mark1->geometry(), two = form->Label_Mark2->geometry();
    EXPECT_TRUE(inPlot.contains(one)) << one.x() << "," << one.y() << " " << one.width() << "x" << one.height();
    EXPECT_TRUE(inPlot.contains(two)) << two.x() << "," << two.y() << " " << two.width() << "x" << two.height();
    EXPECT_FALSE(one.intersects(two));
    if (all) {
      EXPECT_GT(form->Label_Mark2->height(), before);  // a line for every channel
    }
  }
}

TEST_F(FormMainMarks, MarkOnesLabelAtThePlotsEdgeStandsRightOfTheScaleValues) {
  auto form = ShownWithData();
  WaveViewState& v = state.wave;
  LiveConfig& c = state.config;
  // A unit that makes every scale value far wider than the margin, which
  // holds the channel names only.
  const std::string unit = "WWWWWWWW";
  for (AnalogChannel& channel : c.AnalogChannelTable) channel.ChnUnits = unit;
  v.RepaintRequested = 1;
  form->Timer2Timer();
  QImage probe(8, 8, QImage::Format_RGB32);
  platform::QtCanvas canvas(probe);
  canvas.SetFont({c.ScreenFontName, c.ScreenFontSize, c.ScreenFontStyle, platform::kBlack});
  // Each value ends in the unit: its right end is at least the unit's width.
  const int unitWidth = canvas.TextWidth(unit);
  const MarkPlot plot = Plot(*form);
  // The default mark 1 is near the plot's left edge: beside it its label
  // would start over the values.
  ASSERT_LT(PointToPixel(plot, v.DisplayWidth, v.Mark1X) + 8, unitWidth);
  ASSERT_GE(v.DrawnScaleRight, unitWidth);
  const QRect one = form->Label_Mark1->geometry().translated(-form->Image1->pos());
  EXPECT_GE(one.left(), v.DrawnScaleRight);
  EXPECT_LE(one.right(), plot.L + plot.W);
  EXPECT_FALSE(one.intersects(form->Label_Mark2->geometry().translated(-form->Image1->pos())));
}

TEST_F(FormMainMarks, MarkOnesLabelKeepsOffTheFirstTicksTime_MarkLabelOverTheFirstTickTime) {
  // Mark 1 at the plot's left edge with its level near the top: beside it
  // and below its level its label would cover the time axis's first tick
  // time, which the relative times count from.
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "Mark1_V", 8);
  auto form = ShownWithData();
  WaveViewState& v = state.wave;
  if (!v.Options.XAxialTime) form->menuXAxialTimeClick();
  ASSERT_TRUE(v.Options.XAxialTime);
  v.XPosition = 0;
  v.Mark1X = 1;
  v.RepaintRequested = 1;
  form->Timer2Timer();
  const platform::Rect tick = v.DrawnFirstTickBox;
  ASSERT_GT(tick.right, tick.left);
  const QRect firstTick(tick.left, tick.top, tick.right - tick.left, tick.bottom - tick.top);
  const MarkPlot plot = Plot(*form);
  const QRect one = form->Label_Mark1->geometry().translated(-form->Image1->pos());
  const QRect beside(MarkLabelLeft(0, plot.ImageWidth, PointToPixel(plot, v.DisplayWidth, 1), one.width()),
                     MarkLabelTop(0, plot.ImageHeight, one.height(), std::max(v.Mark1Y, plot.T)), one.width(),
                     one.height());
  ASSERT_TRUE(beside.intersects(firstTick));  // where it would stand without the rule
  EXPECT_FALSE(one.intersects(firstTick)) << one.x() << "," << one.y();
  EXPECT_FALSE(one.intersects(form->Label_Mark2->geometry().translated(-form->Image1->pos())));
}

TEST_F(FormMainMarks, WithoutDataOnDisplayTheMouseMovesNothing) {
  auto form = ShownWithData();
  WaveViewState& v = state.wave;
  state.display.DispValid = 0;
  v.Mark1X = 10;
  Mouse(form->Image1, QEvent::MouseButtonPress, Qt::LeftButton, QPoint(300, 100));
  EXPECT_EQ(v.DragMode, 0);
  EXPECT_EQ(v.Mark1X, 10);
}

}  // namespace

namespace {

TEST_F(FormMainMarks, LabelsStartBesideTheStoredLevelLinesBeforeAnyDrag) {
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "Mark1_V", 200);
  registry.WriteInt32("\\SOFTWARE\\QuelvarTorque\\Quelvar", "Mark2_V", 100);
  auto form = ShownWithData();
  ASSERT_EQ(state.wave.Mark1Y, 200);
  EXPECT_EQ(form->Label_Mark1->y(), form->Image1->y() + 200 + 8);
  EXPECT_EQ(form->Label_Mark2->y(), form->Image1->y() + 100 + 8);
}

}  // namespace
