// The offline filter panel and the main window's filter command: the
// settings kept by the panel, the refusals, and passes over the shown data.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FilterTestRecord.h"
#include "analysis/FormFilter.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/RegistryKey.h"
#include "view/PaintBox.h"

namespace {

using namespace quelvar;
using Kind = platform::ScriptedUiHost::Kind;

// Registry key where the panel keeps its settings. The settings check writes values here before a
// panel exists and reads them back after it is destroyed.
constexpr const char* kKey = "\\SOFTWARE\\QuelvarTorque\\FilterSetting";

// Codes that every filter changes somewhere.
uint16_t Noisy(int32_t row, int32_t word) { return static_cast<uint16_t>(1000 + (row * 7919 + word * 31) % 97 * 9); }

// Each check starts from a main window that is already past its deferred start-up and has no
// filter panel. A panel is made and handed over only where HandOver is called.
class FormFilterTest : public test::MainWindowFixture {
 protected:
  std::unique_ptr<TFormMain> form;
  // The fixture owns the panel. The main window only receives the raw pointer through
  // SetFilterPanel.
  std::unique_ptr<TFormFilter> panel;

  void SetUp() override {
    MainWindowFixture::SetUp();
    form = NewMainWindow();
    form->Timer2Timer();  // past the deferred start-up
  }
  // The window is told to drop the panel before the panel is destroyed, and the panel goes before
  // the window. Any other order would leave the window holding a pointer to a freed panel while it
  // is torn down.
  void TearDown() override {
    if (form) form->SetFilterPanel(nullptr);
    panel.reset();
    form.reset();
    MainWindowFixture::TearDown();
  }
  // Builds the panel on the fixture's state, registry and scripted UI. The main window's filter
  // command is enabled only while a panel is handed over this way.
  void HandOver() {
    panel = std::make_unique<TFormFilter>(state, registry, ui);
    form->SetFilterPanel(panel.get());
  }
  // The command with the panel's answer: `edit` sets its controls, then
  // "滤波" is pressed `passes` times and the panel closed.
  void FilterWith(const std::function<void(TFormFilter&)>& edit, int passes = 1) {
    // The answer is queued before the command is clicked. The scripted UI runs it when the command
    // opens the panel modally, so every pass happens inside that modal call. Returning cancel
    // matches the panel being closed by its own cancel button. With passes set to 2, the second
    // pass filters the output of the first.
    ui.modalAnswers.push_back([edit, passes](platform::ModalDialog& modal) {
      auto& p = dynamic_cast<TFormFilter&>(modal);
      p.FormActivate();
      edit(p);
      for (int i = 0; i < passes; ++i) p.ButtonOKClick();
      p.ButtonCancelClick();
      return platform::kModalCancel;
    });
    form->menuDigiFilterClick();
  }
  // Samples are stored row after row, NumChn words to a row. With 4 channels, row 10 word 2 is
  // index 10 * 4 + 2 = 42.
  uint16_t Sample(int32_t row, int32_t word) const {
    return state.history.Samples[static_cast<size_t>(row) * state.history.NumChn + word];
  }
  // Returns a copy, so it can be compared after a pass changes the buffer.
  std::vector<uint16_t> Samples() const { return state.history.Samples; }
  // Back to earlier samples in the same buffer, which the display points at.
  void Restore(const std::vector<uint16_t>& words) {
    // Copies into the existing storage instead of replacing the vector. The words must be no
    // longer than the buffer; here they always come from Samples() on the same record.
    std::copy(words.begin(), words.end(), state.history.Samples.begin());
  }
};

// The command's enabled state follows the hand-over. It is off before, on while a panel is set,
// and off again once nullptr is set.
TEST_F(FormFilterTest, TheCommandIsEnabledWhileThePanelIsHandedOver) {
  EXPECT_FALSE(form->menuDigiFilter->isEnabled());
  HandOver();
  EXPECT_TRUE(form->menuDigiFilter->isEnabled());
  EXPECT_TRUE(form->menuDigiFilter->isVisible());  // shown by the deferred start-up
  EXPECT_EQ(panel->windowTitle().toStdString(), "数字滤波面板");
  form->SetFilterPanel(nullptr);
  EXPECT_FALSE(form->menuDigiFilter->isEnabled());
}

// As the program runs: a maker instead of a panel. The command is enabled by
// it, a refused command makes nothing, and the first accepted one makes the
// panel (once) and shows it.
TEST_F(FormFilterTest, AMakerEnablesTheCommandAndTheFirstAcceptedUseMakesThePanelOnce) {
  int made = 0;
  // The maker captures `made` and the fixture by reference. It counts how often the window asks
  // for the panel and hands one over when asked.
  form->SetWindowMaker(TFormMain::LateWindow::FilterPanel, [&] {
    ++made;
    HandOver();
  });
  EXPECT_TRUE(form->menuDigiFilter->isEnabled());
  EXPECT_EQ(made, 0);
  // With no valid display, the command is refused in the status bar before the maker is ever
  // called.
  state.display.DispValid = 0;
  form->menuDigiFilterClick();
  EXPECT_EQ(form->PostedStatusText(), "错误：没有波形数据或正在采集中!");
  EXPECT_EQ(made, 0);
  test::ShowFourChannelRecord(state, *form, 2, 50, Noisy);
  // Two accepted uses each open the panel modally, giving one more modal prompt each time, while
  // the maker still ran just once.
  for (int use = 1; use <= 2; ++use) {
    ui.AnswerModal(platform::kModalCancel);
    form->menuDigiFilterClick();
    EXPECT_EQ(made, 1);
    ASSERT_EQ(ui.PromptsOf(Kind::Modal).size(), static_cast<size_t>(use));
  }
  // Cleared because the maker captures `made`, a local that ends with this check, while the window
  // outlives it until teardown.
  form->SetWindowMaker(TFormMain::LateWindow::FilterPanel, nullptr);
}

TEST_F(FormFilterTest, RefusalsGoToTheStatusBarWithoutThePanel) {
  HandOver();
  struct Case {
    std::function<void(AppState&)> set;
    std::string text;
  };
  // Each case breaks one condition. The command must then post its text, open no modal panel and
  // leave the samples untouched.
  const std::vector<Case> cases = {
      {[](AppState& s) { s.display.DispValid = 0; }, "错误：没有波形数据或正在采集中!"},
      {[](AppState& s) { s.RunState = kRunRecording; }, "错误：没有波形数据或正在采集中!"},
      {[](AppState& s) { s.config.MaxMultiFreq = 2; }, "错误：数值滤波不支持多频率采集!"},
  };
  for (const Case& c : cases) {
    test::ShowFourChannelRecord(state, *form, 2, 50, Noisy);
    const std::vector<uint16_t> before = Samples();
    c.set(state);
    ui.prompts.clear();
    form->menuDigiFilterClick();
    EXPECT_EQ(form->PostedStatusText(), c.text);
    EXPECT_TRUE(ui.PromptsOf(Kind::Modal).empty());
    EXPECT_EQ(Samples(), before);
    // Undoes the run state and frequency count this case may have changed, so the next case meets
    // only its own change.
    state.RunState = kRunIdle;
    state.config.MaxMultiFreq = 1;
  }
}

// Mended: with the data gone while the panel was open, 滤波 did nothing and
// said nothing. It says why, as the command does.
TEST_F(FormFilterTest, MendedAPassWithoutDataOnShowSaysWhy) {
  HandOver();
  test::ShowFourChannelRecord(state, *form, 2, 50, Noisy);
  const std::vector<uint16_t> before = Samples();
  // The data is invalidated from inside the open panel, after the command's own checks passed. The
  // pass itself must then refuse with the same text.
  FilterWith([this](TFormFilter&) { state.display.DispValid = 0; });
  EXPECT_EQ(form->PostedStatusText(), "错误：没有波形数据或正在采集中!");
  EXPECT_EQ(Samples(), before);
}

TEST_F(FormFilterTest, APassChangesOnlyTheChosenChannelAndRowsAndRequestsARepaint) {
  HandOver();
  test::ShowFourChannelRecord(state, *form, 2, 50, Noisy);
  // With XPosition 10 and DisplayWidth 20, the screen rows are 10 to 29 inclusive. These are the
  // bounds the `inside` test below uses.
  state.wave.XPosition = 10;
  state.wave.DisplayWidth = 20;
  // Cleared first, so a set flag after each kind proves the pass asked for the repaint.
  state.wave.RepaintRequested = 0;
  const std::vector<uint16_t> before = Samples();
  struct Kind {
    int32_t type;
    int32_t lowPass;
  };
  // Median, IIR low-pass and FIR low-pass, each run on the same restored samples. Every kind gets
  // the same coefficient, cut-off, channel 2 and screen-row choices.
  for (const Kind k : {Kind{kFilterMedian, 0}, Kind{kFilterLowPass, kLowPassIir}, Kind{kFilterLowPass, kLowPassFir}}) {
    Restore(before);
    FilterWith([k](TFormFilter& p) {
      p.FilterTypeClick(k.type);
      p.LowPassTypeClick(k.lowPass);
      p.EditCoeA->setText("0.5");
      p.EditLowPassFrq->setText("50");
      p.FilterChnTypeClick(kFilterOneChannel);
      p.EditFilterChn->setText("2");
      p.FilterTimeTypeClick(kFilterScreenRows);
    });
    // Every sample outside channel 2's screen rows must match exactly. Inside, at least one must
    // differ, or the filter did nothing.
    bool changed = false;
    for (int32_t r = 0; r < 100; ++r) {
      for (int32_t w = 0; w < 4; ++w) {
        const bool inside = w == 2 && r >= 10 && r <= 29;
        if (!inside) {
          ASSERT_EQ(Sample(r, w), before[static_cast<size_t>(r) * 4 + w]) << k.type << " row " << r << " word " << w;
        } else if (Sample(r, w) != before[static_cast<size_t>(r) * 4 + w]) {
          changed = true;
        }
      }
    }
    EXPECT_TRUE(changed) << k.type << "/" << k.lowPass;
    EXPECT_EQ(state.wave.RepaintRequested, 1);
  }
}

TEST_F(FormFilterTest, AConstantStaysConstantUnderEveryFilter) {
  HandOver();
  // Every word is 1234. Each filter, including the extreme integer IIR coefficients, must give
  // back exactly the same words.
  test::ShowFourChannelRecord(state, *form, 2, 50, [](int32_t, int32_t) { return uint16_t{1234}; });
  const std::vector<uint16_t> before = Samples();
  const std::vector<std::function<void(TFormFilter&)>> edits = {
      [](TFormFilter& p) { p.FilterTypeClick(kFilterMedian); },
      [](TFormFilter& p) {
        p.FilterTypeClick(kFilterLowPass);
        p.LowPassTypeClick(kLowPassIir);
        p.CheckBoxIntegerOP->setChecked(true);
        p.EditCoeA->setText("0");  // A becomes 1
      },
      [](TFormFilter& p) {
        p.FilterTypeClick(kFilterLowPass);
        p.LowPassTypeClick(kLowPassIir);
        p.CheckBoxIntegerOP->setChecked(true);
        p.EditCoeA->setText("1");  // A becomes 999999
      },
      [](TFormFilter& p) {
        p.FilterTypeClick(kFilterLowPass);
        p.LowPassTypeClick(kLowPassIir);
        p.CheckBoxIntegerOP->setChecked(false);
        p.EditCoeA->setText("0.95");
      },
      [](TFormFilter& p) {
        p.FilterTypeClick(kFilterLowPass);
        p.LowPassTypeClick(kLowPassFir);
        p.EditLowPassOrder->setText("31");
        p.EditLowPassFrq->setText("20");
      },
  };
  for (size_t i = 0; i < edits.size(); ++i) {
    // Two passes per filter, so any drift that builds up over repeated passes would also show.
    FilterWith(edits[i], 2);
    EXPECT_EQ(Samples(), before) << i;
  }
}

TEST_F(FormFilterTest, TheCopyOptionFiltersACopyOrWarnsAndFiltersInPlace) {
  HandOver();
  test::ShowFourChannelRecord(state, *form, 2, 50, Noisy);
  const std::vector<uint16_t> before = Samples();
  // Median on channel 0 with the result saved to channel 3, a distinct target, so no warning is
  // expected.
  FilterWith([](TFormFilter& p) {
    p.FilterTypeClick(kFilterMedian);
    p.FilterChnTypeClick(kFilterOneChannel);
    p.EditFilterChn->setText("0");
    p.CheckBoxSaveTo->setChecked(true);
    p.EditSaveChn->setText("3");
  });
  EXPECT_TRUE(ui.PromptsOf(Kind::Message).empty());
  bool filtered = false;
  for (int32_t r = 0; r < 100; ++r) {
    EXPECT_EQ(Sample(r, 0), before[static_cast<size_t>(r) * 4]);  // the source stays
    filtered |= Sample(r, 3) != before[static_cast<size_t>(r) * 4 + 3];
  }
  EXPECT_TRUE(filtered);
  EXPECT_EQ(Sample(0, 3), before[0]);  // the first rows of the copy are the source's

  // All channels, or the target being the source: warned, filtered in place.
  for (const int32_t scope : {kFilterAllChannels, kFilterOneChannel}) {
    Restore(before);
    ui.prompts.clear();
    FilterWith([scope](TFormFilter& p) {
      p.FilterTypeClick(kFilterMedian);
      p.FilterChnTypeClick(scope);
      p.EditFilterChn->setText("1");
      p.CheckBoxSaveTo->setChecked(true);
      p.EditSaveChn->setText("1");
    });
    const auto messages = ui.PromptsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "不能保存滤波结果到其它通道");
    EXPECT_EQ(messages[0].caption, "警告");
    EXPECT_EQ(messages[0].buttons, platform::MsgButtons::OkCancel);
    EXPECT_NE(Samples(), before);
    // With a single channel, only channel 1 may change; words 0, 2 and 3 must stay as they were.
    if (scope == kFilterOneChannel) {
      // Channel 1 alone, in place.
      for (int32_t r = 0; r < 100; ++r) {
        for (const int32_t w : {0, 2, 3}) ASSERT_EQ(Sample(r, w), before[static_cast<size_t>(r) * 4 + w]) << r;
      }
    }
  }
}

// A FIR that cannot be designed changes nothing, not even the copy target,
// and says why in the status bar.
TEST_F(FormFilterTest, ARefusedDesignLeavesEveryChannelAndSaysWhy) {
  HandOver();
  struct Case {
    const char* order;
    const char* cutoff;
    float rate;
  };
  // Order 0, order 2, cut-off 0 and a sample rate of 0. Each must be refused as an invalid design.
  const Case cases[] = {{"0", "20", 1000.0f}, {"2", "20", 1000.0f}, {"31", "0", 1000.0f}, {"31", "20", 0.0f}};
  for (const Case& c : cases) {
    test::ShowFourChannelRecord(state, *form, 2, 50, Noisy);
    state.config.ChannelRate = c.rate;
    state.wave.RepaintRequested = 0;
    const std::vector<uint16_t> before = Samples();
    ui.prompts.clear();
    // Clears the status text, so the error read afterwards was posted by this pass.
    form->PostStatusText("");
    FilterWith([&c](TFormFilter& p) {
      p.FilterTypeClick(kFilterLowPass);
      p.LowPassTypeClick(kLowPassFir);
      p.EditLowPassOrder->setText(c.order);
      p.EditLowPassFrq->setText(c.cutoff);
      p.FilterChnTypeClick(kFilterOneChannel);
      p.EditFilterChn->setText("0");
      p.CheckBoxSaveTo->setChecked(true);
      p.EditSaveChn->setText("3");
    });
    EXPECT_EQ(Samples(), before) << c.order << " " << c.cutoff << " " << c.rate;
    EXPECT_EQ(form->PostedStatusText(), "错误：滤波器参数无效!");
    EXPECT_TRUE(ui.PromptsOf(Kind::Message).empty());
    // A refused design requests no repaint either.
    EXPECT_EQ(state.wave.RepaintRequested, 0);
  }
}

TEST_F(FormFilterTest, RowsBetweenTheMarksWhicheverIsLeft) {
  HandOver();
  test::ShowFourChannelRecord(state, *form, 2, 50, Noisy);
  const std::vector<uint16_t> before = Samples();
  std::vector<uint16_t> first;
  // The same marks in both orders. Only rows 50 to 69 may change, and both orders must give
  // identical samples, so the span does not depend on which mark is left.
  for (const auto& [m1, m2] : {std::pair{30, 11}, std::pair{11, 30}}) {
    Restore(before);
    state.wave.XPosition = 40;
    state.wave.Mark1X = m1;
    state.wave.Mark2X = m2;
    FilterWith([](TFormFilter& p) {
      p.FilterTypeClick(kFilterMedian);
      p.FilterTimeTypeClick(kFilterMarkRows);
    });
    for (int32_t r = 0; r < 100; ++r) {
      if (r < 50 || r > 69) {
        for (int32_t w = 0; w < 4; ++w) ASSERT_EQ(Sample(r, w), before[static_cast<size_t>(r) * 4 + w]) << r;
      }
    }
    if (first.empty())
      first = Samples();
    else
      EXPECT_EQ(Samples(), first);
  }
  // Proves the span was actually filtered, not just left alone in both orders.
  EXPECT_NE(first, before);
}

TEST_F(FormFilterTest, SettingsAreReadAtCreationClampedAndWrittenAtTheEnd) {
  {
    platform::RegistryKey key(registry, kKey);
    key.WriteInteger("FilterType", 3);  // band-pass: offered disabled
    key.WriteInteger("FilterChnType", 2);
    key.WriteInteger("LowPassType", 1);
    // An order of 1025 is above the allowed range and comes back as 1024 in the edit box and in
    // the registry.
    key.WriteInteger("LowPassOrder", 1025);
    key.WriteDouble("IIRCoeA", 0.25);
  }
  test::ShowFourChannelRecord(state, *form, 2, 50, Noisy);
  const std::vector<uint16_t> before = Samples();
  {
    TFormFilter p(state, registry, ui);
    EXPECT_TRUE(p.RadioButtonType[3]->isChecked());
    EXPECT_FALSE(p.RadioButtonType[3]->isEnabled());
    EXPECT_TRUE(p.RadioButtonChn[2]->isChecked());
    EXPECT_TRUE(p.EditFilterChn->isEnabled());
    EXPECT_EQ(p.EditLowPassOrder->text().toStdString(), "1024");
    EXPECT_EQ(p.EditLowPassFrq->text().toStdString(), "10.00");
    EXPECT_EQ(p.EditCoeA->text().toStdString(), "0.25");
    EXPECT_TRUE(p.PageControl->isTabVisible(1));
    EXPECT_FALSE(p.PageControl->isTabVisible(2));  // the IIR has no response page
    EXPECT_FALSE(p.GroupBoxIIR->isHidden());
    EXPECT_TRUE(p.GroupBoxWindowType->isHidden());
    // Types 2 to 4 filter nothing.
    p.ButtonOKClick();
    EXPECT_EQ(Samples(), before);
    // Switching to the median hides the low-pass page. This choice is also the type written back
    // at the end, read as 0 below.
    p.FilterTypeClick(kFilterMedian);
    EXPECT_FALSE(p.PageControl->isTabVisible(1));
    p.EditCoeA->setText("7");
    EXPECT_EQ(p.EditCoeA->text().toStdString(), "1");  // written back clamped
    p.EditLowPassFrq->setText("x");
    EXPECT_FLOAT_EQ(p.Setting.LowPassFrq, 10.0f);  // not a number keeps the value
    // Channel 9 is clamped to 3, the last of the four shown channels. The tool tip then names
    // channel 3 from the channel table.
    p.EditFilterChn->setText("9");
    p.EditFilterChnExit();
    EXPECT_EQ(p.EditFilterChn->text().toStdString(), "3");
    EXPECT_EQ(p.EditFilterChn->toolTip().toStdString(), "通道名称：" + state.config.AnalogChannelTable[3].ChnName);
  }
  const platform::RegistryKey key(registry, kKey);
  // Values read back here were written when the panel was destroyed, including the clamped
  // coefficient 1.0 and order 1024.
  EXPECT_EQ(key.ReadInteger("FilterType"), 0);
  EXPECT_EQ(key.ReadInteger("FilterChnType"), 2);
  EXPECT_EQ(key.ReadInteger("LowPassOrder"), 1024);
  EXPECT_EQ(key.ReadDouble("IIRCoeA"), 1.0);
  EXPECT_EQ(key.ReadDouble("LowPassFrq"), 10.0);
  EXPECT_TRUE(key.ReadInteger("LowPassWindowType").has_value());
  EXPECT_TRUE(key.ReadInteger("FilterTimeType").has_value());
  EXPECT_TRUE(key.ReadInteger("LowPassType").has_value());
  EXPECT_TRUE(platform::RegistryKey(registry, "\\SOFTWARE\\QuelvarTorque\\FormSize").ReadInteger("FormFilter_Width"));
}

TEST_F(FormFilterTest, TheDesignHoldsTheCutOffToHalfTheRateAndDrawsTheResponse) {
  HandOver();
  test::ShowFourChannelRecord(state, *form, 2, 50, Noisy);  // 1000 rows a second
  panel->FilterTypeClick(kFilterLowPass);
  panel->LowPassTypeClick(kLowPassFir);
  // A cut-off of 900 Hz lies above half the 1000 rows a second. An order of -5 is invalid until
  // the design is run.
  panel->EditLowPassFrq->setText("900");
  panel->EditLowPassOrder->setText("-5");
  panel->TabSheetLowPassShow();
  EXPECT_EQ(panel->LabelSampFreq->text().toStdString(), "采样频率=1000.00Hz");
  panel->EditLowPassOrder->setText("21");
  // Showing the response page runs the design. The cut-off is held to 500.00, half the rate, and
  // 21 taps are produced.
  panel->TabSheetRespShow();
  EXPECT_EQ(panel->EditLowPassFrq->text().toStdString(), "500.00");
  ASSERT_TRUE(panel->FirCoefficients.has_value());
  EXPECT_EQ(panel->FirCoefficients->taps, 21);
  const QImage& image = panel->ResponseImage;
  ASSERT_EQ(image.size(), panel->ImageHf->size());
  // The curve starts at gain 1: 100 pixels above the base line.
  EXPECT_EQ(image.pixelColor(0, image.height() - 130), QColor(Qt::black));
  // The top-right corner stays background white, since the drawn response does not reach it.
  EXPECT_EQ(image.pixelColor(image.width() - 1, 0), QColor(Qt::white));

  // Designing with order -5 writes 1 back to the edit box. A single tap yields no coefficients.
  panel->EditLowPassOrder->setText("-5");
  panel->DesignFirLowPass();
  EXPECT_EQ(panel->EditLowPassOrder->text().toStdString(), "1");
  EXPECT_FALSE(panel->FirCoefficients.has_value());  // one tap is no filter
}

}  // namespace
