// Windows made at their first need: the holder, the main window's commands
// that make them, and what the stored settings say about opening them at
// start.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/FormFFT.h"
#include "auxwin/FormComposite.h"
#include "auxwin/FormSecondDisp.h"
#include "auxwin/FormTool.h"
#include "auxwin/FormXYDisplay.h"
#include "mainwindow/LazyWindow.h"
#include "mainwindow/MainWindowWithData.h"

namespace {

using namespace quelvar;
using Late = TFormMain::LateWindow;

TEST(LazyWindowTest, MakesOnceAtFirstNeedHandsOverAfterMakingAndEndsOnReset) {
  struct Window {
    std::vector<std::string>& log;
    explicit Window(std::vector<std::string>& l) : log(l) { log.push_back("made"); }
    ~Window() { log.push_back("ended"); }
  };
  std::vector<std::string> log;
  LazyWindow<Window> lazy([&] { return std::make_unique<Window>(log); },
                          [&](Window& w) { log.push_back(&w == lazy.IfMade() ? "handed over" : "handed early"); });
  EXPECT_EQ(lazy.IfMade(), nullptr);
  EXPECT_TRUE(log.empty());
  Window& first = lazy.Get();
  EXPECT_EQ(&lazy.Get(), &first);
  EXPECT_EQ(lazy.IfMade(), &first);
  lazy.Reset();
  EXPECT_EQ(lazy.IfMade(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"made", "handed over", "ended"}));
}

class LateWindowsTest : public test::MainWindowWithData {
 protected:
  std::unique_ptr<TFormMain> form;
  std::unique_ptr<TFormXYDisplay> xy;
  std::unique_ptr<TFormFFT> fft;
  std::unique_ptr<TFormComposite> composite;
  std::unique_ptr<TFormSecondDisp> second;
  int made = 0;

  void TearDown() override {
    if (form) {
      for (Late late : {Late::XYDisplay, Late::FFTPanel, Late::Composite, Late::SecondDisp}) {
        form->SetWindowMaker(late, nullptr);
      }
      form->SetXYDisplay(nullptr);
      form->SetFFTPanel(nullptr);
      form->SetCompositePanel(nullptr);
      form->SetSecondDisp(nullptr);
    }
    xy.reset();
    fft.reset();
    composite.reset();
    second.reset();
    form.reset();
    MainWindowWithData::TearDown();
  }
  // Makers as the process entry hands them over: make once, hand over;
  // `atStart` lists the windows the stored settings open with the program.
  void GiveMakers(const std::vector<Late>& atStart = {}) {
    const auto opens = [&](Late late) { return std::find(atStart.begin(), atStart.end(), late) != atStart.end(); };
    form->SetWindowMaker(
        Late::XYDisplay,
        [this] {
          if (xy) return;
          ++made;
          xy = std::make_unique<TFormXYDisplay>(state, registry, ui, *form);
          form->SetXYDisplay(xy.get());
        },
        opens(Late::XYDisplay));
    form->SetWindowMaker(Late::FFTPanel, [this] {
      if (fft) return;
      ++made;
      fft = std::make_unique<TFormFFT>(state, registry, ui, *form);
      form->SetFFTPanel(fft.get());
    });
    form->SetWindowMaker(
        Late::Composite,
        [this] {
          if (composite) return;
          ++made;
          composite = std::make_unique<TFormComposite>(state, registry, ui);
          form->SetCompositePanel(composite.get());
        },
        opens(Late::Composite));
    form->SetWindowMaker(
        Late::SecondDisp,
        [this] {
          if (second) return;
          ++made;
          second = std::make_unique<TFormSecondDisp>(state, registry, ui);
          form->SetSecondDisp(second.get());
        },
        opens(Late::SecondDisp));
  }
};

TEST_F(LateWindowsTest, EachCommandIsEnabledByItsMakerAndMakesItsWindowOnceWhenChosen) {
  form = WithData();  // past the start-up, which shows the analysis commands
  struct Case {
    const char* name;
    QAction* item;  // null: the command is not enabled by its window
    std::function<void()> choose;
    std::function<QWidget*()> window;
  };
  const std::vector<Case> cases{
      {"X-Y", form->menuDispXY, [&] { form->menuDispXYClick(); }, [&] { return xy.get(); }},
      {"FFT", form->menuRawFFT, [&] { form->menuRawFFTClick(); }, [&] { return fft.get(); }},
      {"composite", nullptr, [&] { form->menuViewCompositeClick(); }, [&] { return composite.get(); }},
      {"second", nullptr, [&] { form->menuSecondDispClick(); }, [&] { return second.get(); }},
  };
  for (const Case& c : cases) {
    if (c.item != nullptr) {
      EXPECT_FALSE(c.item->isEnabled()) << c.name;
    }
  }
  GiveMakers();
  EXPECT_EQ(made, 0);
  int expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.item != nullptr) {
      EXPECT_TRUE(c.item->isEnabled());
    }
    EXPECT_EQ(c.window(), nullptr);
    c.choose();
    ++expected;
    ASSERT_NE(c.window(), nullptr);
    EXPECT_TRUE(c.window()->isVisible());
    EXPECT_EQ(made, expected);
    c.window()->hide();
    c.choose();
    EXPECT_EQ(made, expected);
    EXPECT_TRUE(c.window()->isVisible());
  }
}

// The windows the stored settings open with the program are made by the
// deferred start-up, after the main window is shown, and shown by it as their
// own stored choice says; the others wait for their commands.
TEST_F(LateWindowsTest, WindowsOpenedAtStartAreMadeByTheDeferredStartUpAndShown) {
  form = NewMainWindow();
  form->show();
  // Its interface timer's first tick would run the start-up while events
  // run on a slow machine: the test ticks.
  form->Timer2->stop();
  GiveMakers({Late::XYDisplay, Late::SecondDisp});
  QApplication::processEvents();
  EXPECT_EQ(made, 0);
  form->Timer2Timer();  // the deferred start-up
  EXPECT_EQ(made, 2);
  ASSERT_NE(xy, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(composite, nullptr);
  EXPECT_EQ(fft, nullptr);
  // Both open with the program by default.
  EXPECT_TRUE(xy->isVisible());
  EXPECT_TRUE(second->isVisible());
  form->Timer2Timer();
  EXPECT_EQ(made, 2);
}

// The block's way to the panel is the same call before the panel is made
// and after; it feeds the panel only while it is shown.
TEST_F(LateWindowsTest, CompositePanelMadeAfterTheFirstBlocksGetsTheBlocksWhileShown) {
  form = NewMainWindow();
  const std::vector<uint16_t> block(4096, 0);
  form->ShowCompositeValues(block.data());  // no panel, no maker: nothing to draw on
  GiveMakers();
  form->ShowCompositeValues(block.data());  // no panel yet
  EXPECT_EQ(composite, nullptr);
  form->menuViewCompositeClick();
  ASSERT_NE(composite, nullptr);
  ASSERT_TRUE(composite->isVisible());
  composite->Timer1Timer();  // its display interval has passed
  ASSERT_TRUE(composite->RedrawPending());
  composite->hide();
  form->ShowCompositeValues(block.data());
  EXPECT_TRUE(composite->RedrawPending());
  composite->show();
  form->ShowCompositeValues(block.data());
  EXPECT_FALSE(composite->RedrawPending());
}

TEST_F(LateWindowsTest, SecondWindowMadeWithDataOnDisplayTakesTheLayoutInForce) {
  form = WithData();
  GiveMakers();
  form->menuSecondDispClick();
  ASSERT_NE(second, nullptr);
  // As a window made at start would have after the main window's rebuild:
  // its scroll bar spans the data shown.
  ASSERT_GT(state.display.DispPoints, 1);
  EXPECT_EQ(second->HScrollBar_XPosition->maximum(), state.display.DispPoints - 1);
  EXPECT_EQ(state.SecondDispVisible, 1);
}

TEST_F(LateWindowsTest, OscilloscopePanelBoxesShowWindowsNotMadeYet) {
  form = NewMainWindow();
  GiveMakers();
  TFormTool panel(state, registry);
  panel.SetXYDisplay(nullptr, [this] { form->menuDispXYClick(); });
  panel.SetFFTPanel(nullptr, [this] { form->menuRawFFTClick(); });
  EXPECT_TRUE(panel.CheckBoxXY->isEnabled());
  EXPECT_TRUE(panel.CheckBoxFFT->isEnabled());
  // Clearing a box of a window never made does nothing.
  panel.CheckBoxXY->setChecked(false);
  panel.CheckBoxXYClick();
  EXPECT_EQ(xy, nullptr);
  panel.CheckBoxXY->setChecked(true);
  panel.CheckBoxXYClick();
  panel.CheckBoxFFT->setChecked(true);
  panel.CheckBoxFFTClick();
  ASSERT_NE(xy, nullptr);
  ASSERT_NE(fft, nullptr);
  EXPECT_TRUE(xy->isVisible());
  EXPECT_TRUE(fft->isVisible());
}

// What the stored settings say, read as each window reads it, without
// leaving a trace in the settings of a window that is not made.
TEST_F(LateWindowsTest, OpeningAtStartFollowsTheStoredChoiceAndItsDefault) {
  struct Case {
    const char* key;
    const char* name;
    std::function<bool()> opens;
    std::function<bool()> madeTicked;
  };
  form = NewMainWindow();
  const std::string app = state.startup.AppKeyName;
  const std::vector<Case> cases{
      {"XYDisplay", "IdAutoView", [&] { return TFormXYDisplay::OpensAtStart(registry, app); },
       [&] { return TFormXYDisplay(state, registry, ui, *form).menuAutoView->isChecked(); }},
      {"CompositeParam", "IDAutoView", [&] { return TFormComposite::OpensAtStart(registry, app); },
       [&] { return TFormComposite(state, registry, ui).menuAutoView->isChecked(); }},
      {"SeconDisp", "IdAutoView", [&] { return TFormSecondDisp::OpensAtStart(registry, app); },
       [&] { return TFormSecondDisp(state, registry, ui).menuAutoView->isChecked(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string key = "\\SOFTWARE\\" + app + "\\" + c.key;
    EXPECT_TRUE(c.opens());
    EXPECT_FALSE(registry.KeyExists(key));
    for (int32_t stored : {0, 1, 7}) {
      registry.WriteInt32(key, c.name, stored);
      EXPECT_EQ(c.opens(), stored != 0);
      EXPECT_EQ(c.madeTicked(), c.opens());
      registry.WriteInt32(key, c.name, stored);  // as the window found it
    }
  }
}

}  // namespace
