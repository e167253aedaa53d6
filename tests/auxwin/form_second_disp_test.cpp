/*
 * Tests the second waveform window against the main window that owns it: when the main window's
 * Timer2 tick repaints it, when it may be shown, how marks map between the two windows, and where
 * its labels and widths end up. The fixture's Open builds a main window with data, hands it the
 * second window, and then rebuilds the layout; Close detaches the second window before either is
 * destroyed. Painting is driven by RepaintRequested: commands set it, and a tick clears it only
 * when it paints. Settings and geometry travel through the shared registry from one window's
 * destruction to the next window's construction.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <memory>
#include <string>

#include "auxwin/FormSecondDisp.h"
#include "auxwin/SecondDispSettings.h"
#include "mainwindow/MainWindowWithData.h"
#include "platform/qt/QtCanvas.h"
#include "shell/WindowGeometry.h"
#include "view/DisplayLayout.h"
#include "view/MarkGeometry.h"
#include "view/PaintBox.h"

namespace quelvar::test {
namespace {

// Registry key the second window reads its view settings from at construction.
const char* const kKey = "\\SOFTWARE\\QuelvarTorque\\SeconDisp";
using Kind = platform::ScriptedUiHost::Kind;

class FormSecondDispTest : public MainWindowWithData {
 protected:
  // The main window with data and the second window handed to it, its
  // page tables built by the main window's layout rebuild.
  void Open() {
    // SetSecondDisp comes before RebuildDisplayLayout, so the rebuild sees the second window; the
    // fixed 500 x 360 gives every test the same picture size.
    form = WithData();
    second = std::make_unique<TFormSecondDisp>(state, registry, ui);
    form->SetSecondDisp(second.get());
    second->resize(500, 360);
    form->RebuildDisplayLayout();
  }
  void Close() {
    // The main window is detached from the second before the second is freed, so it never keeps a
    // pointer to a destroyed window.
    if (form) form->SetSecondDisp(nullptr);
    second.reset();
    form.reset();
  }
  void TearDown() override {
    Close();
    MainWindowWithData::TearDown();
  }
  // Samples every third pixel in each direction; any pixel that is not black counts as a drawn
  // picture.
  bool PictureDrawn() const {
    const QImage& bitmap = second->Bitmap();
    for (int y = 0; y < bitmap.height(); y += 3) {
      for (int x = 0; x < bitmap.width(); x += 3) {
        if (bitmap.pixel(x, y) != qRgb(0, 0, 0)) return true;
      }
    }
    return false;
  }

  std::unique_ptr<TFormMain> form;
  std::unique_ptr<TFormSecondDisp> second;
};

TEST_F(FormSecondDispTest, RedrawnAtATickOnlyWithDataRequestAndShownWindow) {
  struct Case {
    int32_t dispValid;
    int32_t requested;
    bool shown;
  } cases[] = {{1, 1, true}, {0, 1, true}, {1, 0, true}, {1, 1, false}};
  for (const Case& c : cases) {
    Open();
    if (c.shown) second->show();
    QApplication::processEvents();
    second->RepaintRequested = c.requested;
    // DispValid is restored after each case, because state is shared by every Open in the loop.
    const int32_t validBefore = state.display.DispValid;
    state.display.DispValid = c.dispValid;
    // Any DrawnRows other than -1 after the tick shows that a paint ran.
    second->View().DrawnRows = -1;  // a paint writes it
    form->Timer2Timer();
    const bool due = c.dispValid == 1 && c.requested == 1 && c.shown;
    EXPECT_EQ(second->View().DrawnRows != -1, due) << c.dispValid << c.requested << c.shown;
    // A request that is not painted stays pending for a later tick.
    EXPECT_EQ(second->RepaintRequested, due ? 0 : c.requested) << c.dispValid << c.requested << c.shown;
    if (due) {
      EXPECT_TRUE(PictureDrawn());
    }
    state.display.DispValid = validBefore;
    Close();
  }
}

TEST_F(FormSecondDispTest, AHiddenWindowIsPaintedAtTheFirstTickAfterItIsShown) {
  Open();
  // The request is only recorded; the hidden window waits for the first tick after show.
  form->Button_NotifyKeyUp();  // a block's intake asks, never paints
  EXPECT_EQ(second->RepaintRequested, 1);
  form->Timer2Timer();
  EXPECT_EQ(second->RepaintRequested, 1);  // hidden: not painted
  second->show();
  // Showing and hiding the window keeps state.SecondDispVisible at 1 and 0.
  EXPECT_EQ(state.SecondDispVisible, 1);
  form->Timer2Timer();
  EXPECT_EQ(second->RepaintRequested, 0);
  second->hide();
  EXPECT_EQ(state.SecondDispVisible, 0);
}

TEST_F(FormSecondDispTest, HidingTheMainWindowKeepsTheTimerWhileTheSecondIsShown) {
  Open();
  // Timer2 stays running after FormHide only while the second window is shown.
  for (const bool shown : {true, false}) {
    second->setVisible(shown);
    form->Timer2->start();
    form->FormHide();
    EXPECT_EQ(form->Timer2->isActive(), shown) << shown;
  }
  // The timer is stopped so it does not fire after the test.
  form->Timer2->stop();
}

TEST_F(FormSecondDispTest, ShownAtStartUpWhenItsAutoViewItemIsChecked) {
  for (const bool autoView : {true, false}) {
    // A fresh main window without data; the auto-view item is set before the hand-over, and the
    // shown state only changes at the first Timer1 tick.
    form = NewMainWindow();
    second = std::make_unique<TFormSecondDisp>(state, registry, ui);
    second->menuAutoView->setChecked(autoView);
    form->SetSecondDisp(second.get());
    form->Timer1Timer();  // the first housekeeping runs the deferred start-up
    EXPECT_EQ(second->isVisible(), autoView) << autoView;
    EXPECT_EQ(state.SecondDispVisible, autoView ? 1 : 0) << autoView;
    Close();
  }
}

TEST_F(FormSecondDispTest, RefusedInTheOscilloscopeDisplay) {
  Open();
  // DataSourceMode 2 is the oscilloscope display; the refusal is posted to the main window's
  // status text.
  state.display.DataSourceMode = 2;
  form->menuSecondDispClick();
  EXPECT_FALSE(second->isVisible());
  EXPECT_EQ(form->PostedStatusText(), "提示：当前模式下第二波形窗口无法显示！");
  state.display.DataSourceMode = 0;
  // With mode 0 the same menu item shows the window.
  form->menuSecondDisp->trigger();
  EXPECT_TRUE(second->isVisible());
}

TEST_F(FormSecondDispTest, StartingTheOscilloscopeHidesTheWindow) {
  Open();
  second->show();
  // With SimulateAD set, the start reaches mode 2, as the assertion checks.
  state.config.SimulateAD = 1;
  form->menuStartOscilClick();
  ASSERT_EQ(state.display.DataSourceMode, 2);
  EXPECT_FALSE(second->isVisible());
  EXPECT_EQ(state.SecondDispVisible, 0);
  form->menuSecondDisp->trigger();  // refused while the oscilloscope shows
  EXPECT_FALSE(second->isVisible());
  form->menuStartOscilClick();
}

TEST_F(FormSecondDispTest, MarksMappedBetweenTheWindows) {
  Open();
  // The mapping below needs more than 200 display points so its window of points fits.
  const int32_t points = state.display.DispPoints;
  ASSERT_GT(points, 200);
  WaveViewState& main = state.wave;
  // Main view starts at point 100 and is 100 wide; the marks lie at 30 and 10 within it.
  main.XPosition = 100;
  main.DisplayWidth = 100;
  main.Mark1X = 30;
  main.Mark2X = 10;
  // Hidden: the command does nothing.
  form->menuMapInstToSecondDisp->trigger();
  EXPECT_NE(second->View().XPosition, 109);
  second->show();
  ASSERT_TRUE(form->menuMapInstToSecondDisp->isEnabled());
  form->menuMapInstToSecondDisp->trigger();
  // The expected 109 and 21 equal 100 + 10 - 1 and 30 - 10 + 1: the span from the lower mark to
  // the higher, both ends included.
  EXPECT_EQ(second->View().XPosition, 109);
  EXPECT_EQ(second->View().DisplayWidth, 21);
  EXPECT_TRUE(second->menuXZoomAny->isChecked());
  // The any-width zoom item is checked, and its caption carries the width 21.
  EXPECT_EQ(second->menuXZoomAny->text().toStdString(), "显示任意点(21)");
  EXPECT_EQ(second->RepaintRequested, 1);

  // And back: the second window's marks to the main window.
  second->View().Mark1X = 5;
  second->View().Mark2X = 15;
  second->menuMapInstToMainWave->trigger();
  // Back the other way, 113 and 11 equal 109 + 5 - 1 and 15 - 5 + 1.
  EXPECT_EQ(main.XPosition, 113);
  EXPECT_EQ(main.DisplayWidth, 11);
}

TEST_F(FormSecondDispTest, MarkOnesLabelAtThePlotsEdgeStandsRightOfTheScaleValues) {
  Open();
  LiveConfig& c = state.config;
  // A unit that makes every scale value far wider than the margin, which
  // holds the channel names only.
  const std::string unit = "WWWWWWWW";
  for (AnalogChannel& channel : c.AnalogChannelTable) channel.ChnUnits = unit;
  second->show();
  QApplication::processEvents();
  // Mark 1 sits on the plot's first point, and a request makes the next tick paint the view.
  second->View().Mark1X = 1;  // at the plot's left edge
  second->RepaintRequested = 1;
  form->Timer2Timer();
  const WaveViewState& v = second->View();
  QImage probe(8, 8, QImage::Format_RGB32);
  platform::QtCanvas canvas(probe);
  canvas.SetFont({c.ScreenFontName, c.ScreenFontSize, c.ScreenFontStyle, platform::kBlack});
  // Each value ends in the unit: its right end is at least the unit's width.
  const int unitWidth = canvas.TextWidth(unit);
  // The mark plot is computed for the second window's own image size, as its paint uses.
  const MarkPlot plot = MarkPlotOf(v.Options, state.labels, second->Image1->width(), second->Image1->height());
  // Beside mark 1 its label would start over the values.
  ASSERT_LT(PointToPixel(plot, v.DisplayWidth, v.Mark1X) + 8, unitWidth);
  ASSERT_GE(v.DrawnScaleRight, unitWidth);
  const QRect one = second->Label_Mark1->geometry().translated(-second->Image1->pos());
  // Label 1 starts right of the drawn scale values, ends within the plot, and does not overlap
  // label 2.
  EXPECT_GE(one.left(), v.DrawnScaleRight);
  EXPECT_LE(one.right(), plot.L + plot.W);
  EXPECT_FALSE(one.intersects(second->Label_Mark2->geometry().translated(-second->Image1->pos())));
}

TEST_F(FormSecondDispTest, TheWindowsCommandsNeverLeaveAWidthBelowTwo) {
  Open();
  second->show();
  WaveViewState& v = second->View();
  v.XPosition = 0;
  v.DisplayWidth = 100;
  // Both marks at 100 span no points, so zooming to them must still leave a width of 2 or more.
  v.Mark1X = 100;
  v.Mark2X = 100;
  second->menuXZoomMark->trigger();
  EXPECT_GE(v.DisplayWidth, 2);
  // SetXWindow with a reversed range and with negative ends also keeps the width at 2 or more and
  // the start at 0 or above.
  second->SetXWindow(50, 0);
  EXPECT_GE(v.DisplayWidth, 2);
  second->SetXWindow(-10, -5);
  EXPECT_GE(v.DisplayWidth, 2);
  EXPECT_GE(v.XPosition, 0);
  // The narrow two-point view still paints, clearing the request.
  form->Timer2Timer();  // and the screen of two points paints
  EXPECT_EQ(second->RepaintRequested, 0);
}

// Without a stored place the window opens wide enough for its time axis
// (at the designed 314 x 292 its labels ran together); a stored place
// still restores as it was saved.
TEST_F(FormSecondDispTest, OpensWideEnoughForItsTimeAxisUnlessAPlaceIsStored) {
  form = WithData();
  second = std::make_unique<TFormSecondDisp>(state, registry, ui);
  // Without a stored place the window takes DefaultSize, which FormResize and the checks below
  // then measure.
  EXPECT_EQ(second->size(), second->DefaultSize());
  second->FormResize();
  const LiveConfig& c = state.config;
  QImage scratch(1, 1, QImage::Format_RGB32);
  platform::QtCanvas canvas(scratch);
  canvas.SetFont({c.ScreenFontName, c.ScreenFontSize, c.ScreenFontStyle, platform::kBlack});
  // Widest scale label in the window's screen font, the same measure the default image width is
  // derived from.
  const int labelWidth = WidestLabel(ScaleLabelTexts(c, state.startup.PresentationMode),
                                     [&](const std::string& t) { return canvas.TextWidth(t); });
  // The image is at least the default width needed for the labels with 5 scale steps.
  EXPECT_GE(second->Image1->width(), SecondDispDefaultImageWidth(canvas, labelWidth, 5));
  EXPECT_GE(second->height(), kSecondDispDefaultHeight);
  second.reset();

  // A stored record {60, 70, 314, 292} comes back as pos (70, 60), so its first field is the top
  // and its second the left.
  WriteWindowGeometry(registry, "QuelvarTorque", "FormSecondDisp", {60, 70, 314, 292});
  second = std::make_unique<TFormSecondDisp>(state, registry, ui);
  EXPECT_EQ(second->size(), QSize(314, 292));
  EXPECT_EQ(second->pos(), QPoint(70, 60));
}

// A window narrower than the scale area: the picture keeps columns for the
// plot (without any, every trace would join all its points).
TEST_F(FormSecondDispTest, ATinyWindowsPictureKeepsPlotColumns) {
  Open();
  second->show();
  // At 20 x 20 the image is narrower than the scale label area.
  second->resize(20, 20);
  second->FormResize();
  ASSERT_LT(second->Image1->width(), state.labels.ScreenLabelWidth);
  second->RepaintRequested = 1;
  form->Timer2Timer();
  EXPECT_EQ(second->RepaintRequested, 0);
  // The painted bitmap is still wider than the label area, with rows drawn.
  EXPECT_GT(second->Bitmap().width(), state.labels.ScreenLabelWidth);
  EXPECT_GT(second->View().DrawnRows, 0);
}

TEST_F(FormSecondDispTest, StoredValuesTakeEffectThroughTheMenus) {
  // Each stored value is read at construction; the test checks both the menu item it checks and
  // the view field it sets.
  registry.WriteInt32(kKey, "XZoom", 3);
  registry.WriteInt32(kKey, "DisplayWidth", 321);
  registry.WriteInt32(kKey, "YZoom", 3);
  registry.WriteInt32(kKey, "IDScope", 1);
  registry.WriteInt32(kKey, "DispScale", 2);
  registry.WriteInt32(kKey, "AbsoluteTime", 1);
  registry.WriteInt32(kKey, "XAxialTime", 0);
  TFormSecondDisp window(state, registry, ui);
  EXPECT_TRUE(window.menuXZoomAny->isChecked());
  EXPECT_EQ(window.View().DisplayWidth, 321);
  EXPECT_EQ(window.View().XZoom, 32);
  EXPECT_TRUE(window.menuYZoom.back()->isChecked());
  EXPECT_EQ(window.View().YZoom, 2000);
  EXPECT_TRUE(window.menuScope[0]->isChecked());
  EXPECT_EQ(window.menuDispScale->text().toStdString(), "X刻度数(=5)");
  EXPECT_TRUE(window.menuXAxialTime->isChecked());
  EXPECT_TRUE(window.menuAutoView->isChecked());
}

TEST_F(FormSecondDispTest, AStoredFirstChannelOutsideTheChannelsIsHeldWithinThem) {
  // Both values outside the channel range are pulled into 0 up to the scroll bar's maximum, and
  // the view and the scroll bar agree.
  for (int32_t stored : {-5, 9999}) {
    registry.WriteInt32(kKey, "BegDispChannel", stored);
    TFormSecondDisp window(state, registry, ui);
    EXPECT_GE(window.View().BegDispChannel, 0) << stored;
    EXPECT_LE(window.View().BegDispChannel, window.VScrollBar_Channel->maximum()) << stored;
    EXPECT_EQ(window.View().BegDispChannel, window.VScrollBar_Channel->value()) << stored;
  }
}

TEST_F(FormSecondDispTest, TheChannelPropertiesDialogAsksAHiddenSecondWindowToRepaint) {
  Open();
  second->hide();
  second->RepaintRequested = 0;
  // The properties dialog is answered with Cancel, and the hidden second window still gets a
  // repaint request.
  ui.AnswerModal(platform::kModalCancel);
  form->menuCurChnPropClick();
  EXPECT_EQ(second->RepaintRequested, 1);
}

TEST_F(FormSecondDispTest, MendedItsCommandsWithNothingToShowSayWhyInItsOwnStatusBar) {
  Open();
  second->show();
  // The configuration and display are restored after each case, so one case's source, data or
  // switch count never leaks into the next.
  const LiveConfig configBefore = state.config;
  const DisplayDescriptor displayBefore = state.display;
  const struct {
    const char* what;
    // Pointer to the QAction member to trigger, so one loop drives every command.
    QAction* TFormSecondDisp::*command;
    int32_t source;
    int32_t dispValid;
    int32_t switches;
    const char* status;
  } cases[] = {
      {"万能页显示 before anything is recorded", &TFormSecondDisp::menuScopeVPage, 0, 0, 4,
       "提示：没有波形，无法显示万能页！"},
      {"the 通道 button before anything is recorded", &TFormSecondDisp::ToolButtonSelPage, 0, 0, 4,
       "提示：没有波形，无法显示万能页！"},
      {"万能页显示 in the oscilloscope", &TFormSecondDisp::menuScopeVPage, 2, 1, 4,
       "提示：双踪示波器下不能显示万能页！"},
      {"显示开关量 without switch inputs", &TFormSecondDisp::menuViewSwitch, 0, 1, 0, "提示：无开关量。"},
      {"当前通道属性 before anything is recorded", &TFormSecondDisp::menuCurChnProp, 0, 0, 4, "提示：没有波形！"},
      {"显示两标线之间 before anything is recorded", &TFormSecondDisp::menuXZoomMark, 0, 0, 4, "提示：没有波形！"},
      {"映射两标线间 before anything is recorded", &TFormSecondDisp::menuMapInstToMainWave, 0, 0, 4,
       "提示：没有波形！"},
      {"映射两标线间 in the oscilloscope", &TFormSecondDisp::menuMapInstToMainWave, 2, 1, 4,
       "提示：双踪示波器下不能映射！"},
  };
  // Both windows' positions and widths are captured so the loop can check that no refused command
  // moved them.
  const WaveViewState mainBefore = state.wave;
  const WaveViewState secondBefore = second->View();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    second->StatusBar1->clearMessage();
    state.display.DataSourceMode = c.source;
    state.display.DispValid = c.dispValid;
    state.config.SW_Num = c.switches;
    (second.get()->*c.command)->trigger();
    // The refusal appears in the second window's own status bar, opens no modal dialog, and leaves
    // the scope, view items and both views unchanged.
    EXPECT_EQ(second->StatusBar1->currentMessage().toStdString(), c.status);
    EXPECT_NE(form->PostedStatusText(), c.status) << "said in the main window, not where the user looks";
    EXPECT_TRUE(ui.PromptsOf(Kind::Modal).empty());
    EXPECT_TRUE(second->menuScope[static_cast<size_t>(ChannelScope::Channel)]->isChecked());
    EXPECT_FALSE(second->menuViewSwitch->isChecked());
    EXPECT_TRUE(second->menuViewAnalog->isChecked());
    EXPECT_EQ(state.wave.XPosition, mainBefore.XPosition);
    EXPECT_EQ(state.wave.DisplayWidth, mainBefore.DisplayWidth);
    EXPECT_EQ(second->View().XPosition, secondBefore.XPosition);
    EXPECT_EQ(second->View().DisplayWidth, secondBefore.DisplayWidth);
    state.config = configBefore;
    state.display = displayBefore;
  }
  // With the marks hidden there is nothing between them to show.
  second->menuViewTrace->setChecked(false);
  second->menuXZoomMark->trigger();
  EXPECT_EQ(second->StatusBar1->currentMessage().toStdString(), "提示：未显示瞬时标线！");
  EXPECT_EQ(second->View().DisplayWidth, secondBefore.DisplayWidth);
  second->menuViewTrace->setChecked(true);
  // Mended: the marks' readout of the next paint replaced a refusal at once.
  // It is held there against the readout, as in the main window.
  second->RepaintRequested = 1;
  form->Timer2Timer();
  EXPECT_EQ(second->StatusBar1->currentMessage().toStdString(), "提示：未显示瞬时标线！");
  // With data the commands run, and at the user's next command the marks'
  // readout takes the bar back.
  second->ReleaseStatusHold();  // what the next click does
  // With data the page command opens one modal dialog.
  second->menuScopeVPage->trigger();
  EXPECT_EQ(ui.PromptsOf(Kind::Modal).size(), 1u);
  second->RepaintRequested = 1;
  form->Timer2Timer();
  EXPECT_TRUE(second->StatusBar1->currentMessage().startsWith(QStringLiteral("两标线时差")));
  // With two switch inputs, the switch view can be turned on.
  state.config.SW_Num = 2;
  second->menuViewSwitch->trigger();
  EXPECT_TRUE(second->menuViewSwitch->isChecked());
}

TEST_F(FormSecondDispTest, SettingsComeBackAtTheNextStart) {
  {
    TFormSecondDisp window(state, registry, ui);
    window.YZoomPresetClick(50);
    window.menuWhiteBG->trigger();
    window.menuAutoView->trigger();
    window.ScopeClick(ChannelScope::Eight);
  }
  TFormSecondDisp window(state, registry, ui);
  EXPECT_EQ(window.View().YZoom, 50);
  EXPECT_EQ(window.View().WhiteBG, 1);
  EXPECT_FALSE(window.menuAutoView->isChecked());
  EXPECT_TRUE(window.menuScope[static_cast<size_t>(ChannelScope::Eight)]->isChecked());
}

TEST_F(FormSecondDispTest, ViewHistoryWalksBackAndForth) {
  Open();
  second->show();
  WaveViewState& v = second->View();
  // Each view is painted once, and each paint is recorded in the history.
  const int32_t views[][2] = {{0, 100}, {200, 50}, {400, 300}};
  for (const auto& [x, w] : views) {
    v.XPosition = x;
    v.DisplayWidth = w;
    second->RepaintRequested = 1;
    form->Timer2Timer();
  }
  // One step back from the third view gives the second; one more gives the first, and forward goes
  // to the second again.
  second->menuPrevConf->trigger();
  EXPECT_EQ(v.XPosition, 200);
  // A tick between steps paints the restored view, as a user would see it.
  form->Timer2Timer();
  second->menuPrevConf->trigger();
  EXPECT_EQ(v.XPosition, 0);
  EXPECT_EQ(v.DisplayWidth, 100);
  form->Timer2Timer();
  second->menuNextConf->trigger();
  EXPECT_EQ(v.XPosition, 200);
  EXPECT_EQ(v.DisplayWidth, 50);
}

}  // namespace
}  // namespace quelvar::test
