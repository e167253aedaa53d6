/*
 * Opens the current-channel property dialog from the main window's waveform menu and checks what
 * OK and Cancel write back to the analog and switch channel tables. The fixture marks which
 * channels the waveform drew; Drawn lists analog table indices first, then switch inputs as 4 plus
 * the switch index, since Analog_Num is 4. Answer queues a script that the UI host runs in place
 * of the modal loop. The script edits grid cells, clicks a button and turns the dialog's result
 * into kModalOk or kModalCancel. Grid column 1 is the first drawn channel.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>

#include "common/DialogNumbers.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/qt/StringGrid.h"
#include "setup/FormCurChnProp.h"

namespace {

using namespace quelvar;
using Kind = platform::ScriptedUiHost::Kind;

class FormCurChnPropTest : public test::MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    state.config.Analog_Num = 4;
    state.config.SW_Num = 8;
    state.config.TotalPages = 2;
  }
  // The waveform drew `analog` analog channels and `switches` switch inputs.
  void Drawn(int32_t analog, int32_t switches, std::initializer_list<int32_t> channels) {
    // DispValid marks that a waveform is on screen; without it the menu opens no dialog.
    state.display.DispValid = 1;
    state.wave.DrawnAnalogCount = analog;
    state.wave.DrawnSwitchCount = switches;
    // Copies into the start of DrawnChannels; entries past the list keep their earlier values.
    std::copy(channels.begin(), channels.end(), state.wave.DrawnChannels.begin());
  }
  void Answer(std::function<void(TFormCurChnProp&)> act) {
    // The host calls this in place of exec(). The result is reset to 0 so that only an OK handler
    // that accepts turns it into kModalOk.
    ui.modalAnswers.push_back([act](platform::ModalDialog& d) {
      auto& form = dynamic_cast<TFormCurChnProp&>(d);
      form.setResult(0);
      act(form);
      return form.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
    });
  }
};

TEST_F(FormCurChnPropTest, TheWaveformMenuOpensItOnlyWithDataShown) {
  auto form = NewMainWindow();
  EXPECT_EQ(form->PopupMenuBackGroud->actions().front(), form->menuCurChnProp);
  EXPECT_EQ(form->menuCurChnProp->text(), QStringLiteral("修改当前通道属性"));
  form->menuCurChnProp->trigger();
  // Without drawn data the trigger shows no modal at all.
  EXPECT_TRUE(ui.PromptsOf(Kind::Modal).empty());
  Drawn(1, 0, {2});
  ui.AnswerModal(platform::kModalCancel);
  form->menuCurChnProp->trigger();
  ASSERT_EQ(ui.PromptsOf(Kind::Modal).size(), 1u);
  // The modal is recorded under the dialog's object name.
  EXPECT_EQ(ui.PromptsOf(Kind::Modal)[0].text, "FormCurChnProp");
}

TEST_F(FormCurChnPropTest, OkStoresTheEditsAndAsksForARepaint) {
  auto form = NewMainWindow();
  // Drawn channels are analog 3 and 1, then switch 5 (4 + 5).
  Drawn(2, 1, {3, 1, 4 + 5});
  bool switchShown = false;
  QWidget* front = nullptr;
  Answer([&](TFormCurChnProp& d) {
    switchShown = d.SwitchPageShown();
    front = d.PageControl1->currentWidget();
    // Column 1 holds the first drawn channel, analog table index 3.
    d.GridAnalog->Cells().EditCell(1, kCurRowCoeA, "0.25");
    d.GridAnalog->Cells().EditCell(1, kCurRowCoeB, "1.5");
    // Column 2 is analog table index 1, whose gain of -3 is stored as 1.0.
    d.GridAnalog->Cells().EditCell(2, kCurRowPreAmp, "-3");
    d.GridAnalog->Cells().EditCell(2, kCurRowDigits, "15");
    d.GridSW->Cells().EditCell(1, kCurSwRowName, "油泵");
    d.ButtonOK->click();
  });
  state.wave.RepaintRequested = 0;
  form->menuCurChnPropClick();
  // Read inside the script, since the dialog's page state is not checked after menuCurChnPropClick
  // returns.
  EXPECT_TRUE(switchShown);
  EXPECT_EQ(front, form->findChild<TFormCurChnProp*>()->TabSheetAnalog);
  EXPECT_EQ(state.config.AnalogChannelTable[3].ChnCoeA, 0.25f);
  EXPECT_EQ(state.config.AnalogChannelTable[3].ChnCoeB, 1.5f);
  EXPECT_EQ(state.config.AnalogChannelTable[1].ChnPreAmp, 1.0f);
  EXPECT_EQ(state.config.AnalogChannelTable[1].ChnDigiPoint, 15);
  EXPECT_EQ(state.config.SwitchChannelTable[5].SWName, "油泵");
  EXPECT_EQ(state.wave.RepaintRequested, 1);
}

// Compares floats by their bits, so -0.0 and +0.0 count as different values.
uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

// Checks every field that the analog grid can write, comparing the floats by their bits.
void ExpectSameChannel(const AnalogChannel& now, const AnalogChannel& before) {
  EXPECT_EQ(now.ChnName, before.ChnName);
  EXPECT_EQ(now.ChnUnits, before.ChnUnits);
  EXPECT_EQ(now.ChnIDDC, before.ChnIDDC);
  EXPECT_EQ(Bits(now.ChnCoeA), Bits(before.ChnCoeA));
  EXPECT_EQ(Bits(now.ChnCoeB), Bits(before.ChnCoeB));
  EXPECT_EQ(Bits(now.ChnPreAmp), Bits(before.ChnPreAmp));
  EXPECT_EQ(now.ChnDigiPoint, before.ChnDigiPoint);
  EXPECT_EQ(now.ChnPageNo, before.ChnPageNo);
  EXPECT_EQ(now.ChnAxialZero, before.ChnAxialZero);
  EXPECT_EQ(now.ChnYWeight, before.ChnYWeight);
}

// OK without an edit used to round A, B and the gain of every drawn channel
// to 7 significant digits.
TEST_F(FormCurChnPropTest, OkWithoutEditsKeepsEveryStoredValueBitForBit) {
  const struct {
    float coeA, coeB, preAmp;
    int32_t digits, yWeight;
  } cases[] = {
      {1e-7f, 4e-5f, 0.004f, 4, 100},
      {123456.789f, -2.5e-3f, 0.0f, 25, 1},
      {-0.0f, 0.1f, 3.3333333f, -1, 5000},
      {-123456.789f, 16777216.0f, -7.0f, 20, 5},
  };
  // The values are set after the window exists so that its setup cannot overwrite them.
  auto form = NewMainWindow();  // before the values: creating it sets the tables up
  for (size_t i = 0; i < std::size(cases); ++i) {
    AnalogChannel& a = state.config.AnalogChannelTable[i];
    a.ChnCoeA = cases[i].coeA;
    a.ChnCoeB = cases[i].coeB;
    a.ChnPreAmp = cases[i].preAmp;
    a.ChnDigiPoint = cases[i].digits;
    a.ChnYWeight = cases[i].yWeight;
    a.ChnPageNo = 5;  // beyond TotalPages
  }
  state.config.SwitchChannelTable[2].SWYWeight = 1;
  // The whole configuration is copied so that each field can be compared after OK.
  const LiveConfig before = state.config;
  // All four analog channels are drawn, plus switch 2 (4 + 2).
  Drawn(4, 1, {0, 1, 2, 3, 4 + 2});
  Answer([](TFormCurChnProp& d) { d.ButtonOK->click(); });
  form->menuCurChnPropClick();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    ExpectSameChannel(state.config.AnalogChannelTable[i], before.AnalogChannelTable[i]);
  }
  // The switch's Y weight and page number must also survive an OK with no edits.
  EXPECT_EQ(state.config.SwitchChannelTable[2].SWYWeight, 1);
  EXPECT_EQ(state.config.SwitchChannelTable[2].SWPageNo, before.SwitchChannelTable[2].SWPageNo);
}

// A coefficient that is no number used to become A 0 or B 1 without a word.
TEST_F(FormCurChnPropTest, OkRefusesACoefficientThatIsNoNumberByNameAndStoresNothing) {
  auto form = NewMainWindow();
  state.config.AnalogChannelTable[1].ChnCoeA = 0.004f;
  const LiveConfig before = state.config;
  Drawn(2, 1, {3, 1, 4 + 5});
  int resultAfterOk = -1;
  Answer([&](TFormCurChnProp& d) {
    // Column 1 gets a valid new name, and column 2 (table index 1) gets a coefficient that is no
    // number.
    d.GridAnalog->Cells().EditCell(1, kCurRowName, "改");
    d.GridAnalog->Cells().EditCell(2, kCurRowCoeA, "abc");
    d.GridSW->Cells().EditCell(1, kCurSwRowName, "油泵");
    d.ButtonOK->click();
    // Read right after the click: a refused OK leaves the result at 0, and the script then
    // cancels.
    resultAfterOk = d.result();
    d.ButtonCancelClick();
  });
  state.wave.RepaintRequested = 0;
  form->menuCurChnPropClick();
  EXPECT_EQ(resultAfterOk, 0);  // still open for a correction
  const auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  // The message names the field as "通道1系数A", meaning the table index of the channel and not its
  // grid column.
  EXPECT_EQ(messages[0].text, FieldNotANumberMessage("通道1系数A", "abc"));
  EXPECT_EQ(messages[0].caption, kNotANumberCaption);
  // Neither the valid edit in column 1 (index 3) nor anything in column 2 (index 1) is stored once
  // one cell is refused.
  for (int channel : {1, 3}) {
    ExpectSameChannel(state.config.AnalogChannelTable[channel], before.AnalogChannelTable[channel]);
  }
  EXPECT_EQ(state.config.SwitchChannelTable[5].SWName, before.SwitchChannelTable[5].SWName);
  // A refused OK followed by Cancel does not ask for a repaint.
  EXPECT_EQ(state.wave.RepaintRequested, 0);
}

TEST_F(FormCurChnPropTest, CancelStoresNothing) {
  auto form = NewMainWindow();
  Drawn(1, 0, {0});
  Answer([](TFormCurChnProp& d) {
    d.GridAnalog->Cells().EditCell(1, kCurRowName, "changed");
    d.ButtonCancel->click();
  });
  state.wave.RepaintRequested = 0;
  const std::string before = state.config.AnalogChannelTable[0].ChnName;
  form->menuCurChnPropClick();
  EXPECT_EQ(state.config.AnalogChannelTable[0].ChnName, before);
  EXPECT_EQ(state.wave.RepaintRequested, 0);
}

TEST_F(FormCurChnPropTest, OnlyThePagesOfTheDrawnKindsShow) {
  TFormCurChnProp d(state, registry, ui);
  // LoadChannels is called on the dialog directly, without the main window or the menu.
  d.LoadChannels(3, 0, {0, 1, 2});
  EXPECT_TRUE(d.AnalogPageShown());
  EXPECT_FALSE(d.SwitchPageShown());
  // Three channels give four columns: column 0 plus one per channel.
  EXPECT_EQ(d.GridAnalog->Cells().ColCount(), 4);
  d.LoadChannels(0, 2, {4, 6});
  EXPECT_FALSE(d.AnalogPageShown());
  EXPECT_TRUE(d.SwitchPageShown());
  // With only switch inputs drawn, the switch tab becomes current.
  EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheetSW);
  // Entry 6 with 4 analog channels is switch 2, and that is what column 2 of the switch grid
  // shows.
  EXPECT_EQ(d.GridSW->Cells().Cell(2, kCurSwRowChannel), "2");
}

TEST_F(FormCurChnPropTest, ADoubleClickOnTheAxisZeroShowsTheZeroCode) {
  state.config.VZero = 2047.6f;
  TFormCurChnProp d(state, registry, ui);
  d.LoadChannels(1, 0, {1});
  d.GridAnalog->Cells().SetCurrent(1, kCurRowAxialZero);
  d.GridAnalogDblClick();
  // VZero 2047.6 is written as "2047", so the fraction is cut off rather than rounded.
  EXPECT_EQ(d.GridAnalog->Cells().Cell(1, kCurRowAxialZero), "2047");
}

}  // namespace
