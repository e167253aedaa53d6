/*
 * Checks the channel calibration dialog against a main window and a card whose driver entries are
 * the three functions below. Two of them report success, and the stop entry counts its calls in
 * stops. Start builds the window, resets the count, sets up three channels and a real card, then
 * creates the dialog parented to the window and registers it, so the window's menu command opens
 * that dialog. Modal answers act inside the dialog while it runs; tests that open it without a
 * modal prompt work on the visible dialog directly.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTimer>
#include <memory>

#include "common/ChannelVocabularies.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/RegistryStore.h"
#include "platform/qt/StringGrid.h"
#include "setup/FormCalibrate.h"
#include "shell/WindowGeometry.h"
#include "units/EngineeringUnits.h"

namespace {

using namespace quelvar;
using Kind = platform::ScriptedUiHost::Kind;

// The driver entries are plain functions with no captures, so the stop count lives in a global
// that Start resets.
int stops = 0;
int32_t CardInitial(uint32_t, uint32_t, uint32_t, uint32_t) { return 1; }
int32_t CardStartSnapshot(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return 1; }
// Each call is one stop of the card's sampling. The timer test expects one stop for the switch
// between limits and another at exit.
int32_t CardStopIntr() {
  ++stops;
  return 1;
}

class FormCalibrateTest : public test::MainWindowFixture {
 protected:
  // The main window with its calibration dialog, as start-up makes them,
  // then the channels and the card of the case (the window's creation reads
  // its own settings).
  std::unique_ptr<TFormMain> Start() {
    auto form = NewMainWindow();
    stops = 0;
    LiveConfig& c = state.config;
    c.SimulateAD = 0;  // the card, not the virtual one a machine without a driver starts with
    c.Analog_Num = 3;
    c.ChannelRate = 1000.0f;
    c.ACFrq = 50.0f;
    // The grid shows channel 0's coefficients in short form: 0.5 and 2.
    c.AnalogChannelTable[0].ChnCoeA = 0.5f;
    c.AnalogChannelTable[0].ChnCoeB = 2.0f;
    // Channel 1 is set as K type, and the grid shows it with the compensated type's text.
    c.AnalogChannelTable[1].ChnIDDC = kChannelKType;
    AdDriver& d = state.driver.Entries;
    d.Initial = CardInitial;
    d.StartSnapshot = CardStartSnapshot;
    d.StopIntr = CardStopIntr;
    dialog = new TFormCalibrate(state, registry, ui, form.get());
    form->SetCalibrateDialog(dialog);
    return form;
  }
  // dataRow counts channels from 0, and the heading rows above them are skipped.
  std::string Cell(int col, int dataRow) const {
    return dialog->GridCalibrate->Cells().Cell(col, dataRow + kCalibrateHeadingRows);
  }
  TFormCalibrate* dialog = nullptr;
};

TEST_F(FormCalibrateTest, IdleOpeningIsModalWithSamplingAndTheChannelsFilled) {
  auto form = Start();
  bool sampling = false;
  int rows = 0;
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    auto& f = dynamic_cast<TFormCalibrate&>(d);
    // Both sampling buttons are offered when the run is idle and the card is real.
    sampling = f.ButtonTest1->isEnabled() && f.ButtonTest2->isEnabled();
    rows = f.GridCalibrate->Cells().RowCount();
    return platform::kModalCancel;
  });
  form->menuChannelCalibration->trigger();  // the menu item runs the command
  ASSERT_EQ(ui.PromptsOf(Kind::Modal).size(), 1u);
  EXPECT_EQ(ui.PromptsOf(Kind::Modal)[0].text, "FormCalibrate");
  EXPECT_TRUE(sampling);
  // Five rows for the three channels set up in Start.
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(Cell(kCalColType, 1), ChannelTypeText(kChannelKTypeCompensated));
  EXPECT_EQ(Cell(kCalColCoeA, 0), "0.5");
  EXPECT_EQ(Cell(kCalColCoeB, 0), "2");
  EXPECT_EQ(dialog->windowTitle().toStdString(), "通道校准平台");
}

TEST_F(FormCalibrateTest, WhileRunningItStaysOnTopWithoutSampling) {
  auto form = Start();
  // While the oscilloscope runs, the command shows the dialog modeless and on top. No modal prompt
  // is recorded, and the sampling buttons are off.
  state.RunState = kRunOscilloscope;
  form->menuChannelCalibrationClick();
  EXPECT_TRUE(ui.PromptsOf(Kind::Modal).empty());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(dialog->ButtonTest1->isEnabled());
  EXPECT_FALSE(dialog->ButtonTest2->isEnabled());
  dialog->ButtonCancel->click();
  EXPECT_FALSE(dialog->isVisible());
}

TEST_F(FormCalibrateTest, VirtualCardOffersNoSampling) {
  auto form = Start();
  // Set after Start, so the virtual card is in force when the command opens the dialog.
  state.config.SimulateAD = 1;
  bool sampling = true;
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    sampling = dynamic_cast<TFormCalibrate&>(d).ButtonTest1->isEnabled();
    return platform::kModalCancel;
  });
  form->menuChannelCalibrationClick();
  EXPECT_FALSE(sampling);
}

TEST_F(FormCalibrateTest, SamplingButtonsRunTheTimerAndExitStopsTheCard) {
  auto form = Start();
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    auto& f = dynamic_cast<TFormCalibrate&>(d);
    // Sampling the lower limit starts Timer1 at 100 ms. Switching to the upper limit stops the
    // card once and returns the first button to its start text.
    f.ButtonTest1->click();
    EXPECT_EQ(f.ButtonTest1->text().toStdString(), "停下限信号");
    EXPECT_TRUE(f.Timer1->isActive());
    EXPECT_EQ(f.Timer1->interval(), 100);
    f.ButtonTest2->click();
    EXPECT_EQ(f.ButtonTest1->text().toStdString(), "采下限信号");
    EXPECT_EQ(f.ButtonTest2->text().toStdString(), "停上限信号");
    EXPECT_EQ(stops, 1);
    // Exit stops the card a second time and halts the timer, so CalibrateState is idle after the
    // dialog returns.
    f.ButtonCancelClick();
    EXPECT_EQ(stops, 2);
    EXPECT_FALSE(f.Timer1->isActive());
    EXPECT_EQ(f.ButtonTest2->text().toStdString(), "采上限信号");
    return f.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
  });
  form->menuChannelCalibrationClick();
  EXPECT_EQ(dialog->Calibration().CalibrateState, kCalibrateIdle);
}

TEST_F(FormCalibrateTest, ResetThenStoreWritesTheIdentityCoefficients) {
  auto form = Start();
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    auto& f = dynamic_cast<TFormCalibrate&>(d);
    // Coefficient reset puts A = 0 and B = 1 in the grid. Storing writes them into the config at
    // once, even though the dialog then answers Cancel.
    f.ButtonCoeff->click();
    f.ButtonCalibrate->click();
    return platform::kModalCancel;
  });
  form->menuChannelCalibrationClick();
  EXPECT_EQ(state.config.AnalogChannelTable[0].ChnCoeA, 0.0f);
  EXPECT_EQ(state.config.AnalogChannelTable[0].ChnCoeB, 1.0f);
}

TEST_F(FormCalibrateTest, StoringACoefficientThatIsNoNumberIsRefusedByName) {
  auto form = Start();
  const LiveConfig before = state.config;
  ui.modalAnswers.push_back([&](platform::ModalDialog& d) {
    auto& f = dynamic_cast<TFormCalibrate&>(d);
    platform::CellGrid& grid = f.GridCalibrate->Cells();
    // Channel 0's A of 3 is valid, but one bad cell refuses the whole store, so no channel
    // changes. The message names channel 1 and coefficient B.
    grid.EditCell(kCalColCoeA, kCalibrateHeadingRows, "3");
    grid.EditCell(kCalColCoeB, kCalibrateHeadingRows + 1, "zwei");
    f.ButtonCalibrate->click();
    return platform::kModalCancel;
  });
  form->menuChannelCalibrationClick();
  const auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "通道1系数B: 'zwei' 不是有效的浮点数值");
  EXPECT_EQ(messages[0].caption, "警告");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(state.config.AnalogChannelTable[i].ChnCoeA, before.AnalogChannelTable[i].ChnCoeA);
    EXPECT_EQ(state.config.AnalogChannelTable[i].ChnCoeB, before.AnalogChannelTable[i].ChnCoeB);
  }
}

TEST_F(FormCalibrateTest, DoubleClickOnTheTypeCellCyclesIt) {
  auto form = Start();
  // FillForOpening fills the grid without running the dialog.
  dialog->FillForOpening();
  platform::CellGrid& grid = dialog->GridCalibrate->Cells();
  // Grid row 2 is channel 0's row, the one Cell(kCalColType, 0) reads. A double click moves its
  // type text one step along the cycle, starting from DC.
  grid.SetCurrent(kCalColType, 2);
  dialog->GridCalibrateDblClick();
  EXPECT_EQ(Cell(kCalColType, 0), NextChannelTypeText(ChannelTypeText(kChannelDC)));
}

TEST_F(FormCalibrateTest, DestructionKeepsTheRowOrderAndColumnWidths) {
  {
    // Leaving this scope drops the window and the dialog parented to it, which writes the grid's
    // row order and column widths.
    auto form = Start();
    dialog->FillForOpening();
    dialog->GridCalibrate->Cells().MoveRow(4, 2);
    // Both the cell move and the dialog's row-moved handler run, so the order the dialog keeps
    // follows the move.
    dialog->GridCalibrateRowMoved(4, 2);
  }
  const std::string key = FormSizeKeyPath(state.startup.AppKeyName);
  // The order is read as 200 bytes, and the checks look at offsets 0, 2, 4 and 198.
  const auto order = registry.ReadBinary(key, "CalibrateGridOrder", 200);
  ASSERT_TRUE(order);
  EXPECT_EQ((*order)[0], 2);
  EXPECT_EQ((*order)[2], 0);
  EXPECT_EQ((*order)[4], 1);
  EXPECT_EQ((*order)[198], 99);
  // Column 1's width is kept under its own name, while column 0 has no stored width.
  EXPECT_EQ(registry.ReadInt32(key, "GridCalibrateWidth1"), 80);
  EXPECT_FALSE(registry.ReadInt32(key, "GridCalibrateWidth0"));
}

}  // namespace
