/*
 * Tests drive the PID configuration dialog through the main window's menu handler, with the
 * scripted UI host answering each modal prompt. The fixture's Answer queues a callback that the
 * host runs when the dialog is shown modally: it activates the form, clears its result, lets the
 * test read and edit fields and click buttons, and turns the dialog's result into an OK or Cancel
 * answer. The tests then check what the form showed, what reached state.config and the registry,
 * and which message prompts were raised. Answer has to be called before the menu click that opens
 * the dialog.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "setup/FormPID.h"
#include "setup/channel_tables_support.h"
#include "setup/pid_bits.h"

namespace {

using namespace quelvar;
using Kind = platform::ScriptedUiHost::Kind;

class FormPIDTest : public test::MainWindowFixture {
 protected:
  // Shows the dialog as a user meets it, lets `act` work on it and returns
  // the modal result its buttons gave.
  void Answer(std::function<void(TFormPID&)> act) {
    // The callback is stored on the host's modalAnswers list, so it is in place before
    // menuPIDConfigClick shows the dialog.
    ui.modalAnswers.push_back([act](platform::ModalDialog& d) {
      // A reference dynamic_cast throws std::bad_cast if the modal shown is not a TFormPID, which
      // fails the test instead of letting it edit some other dialog.
      auto& form = dynamic_cast<TFormPID&>(d);
      // FormActivate runs first so the fields hold the configuration's values as a user would see
      // them; the edits made by act then overwrite those texts.
      form.FormActivate();
      // Starting from 0 lets a test tell a refused OK, which leaves the result at 0, from one that
      // closed the dialog.
      form.setResult(0);
      act(form);
      // Only QDialog::Accepted maps to kModalOk; every other result is reported as Cancel.
      return form.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
    });
  }
};

TEST_F(FormPIDTest, TheMenuItemOpensTheDialogOnlyWhileIdle) {
  auto form = NewMainWindow();
  form->menuPIDConfig->setVisible(true);  // as in PID mode
  EXPECT_TRUE(form->menuPIDConfig->isEnabled());
  state.RunState = kRunRecording;
  // While RunState is recording, the handler shows nothing, which the empty list of modal prompts
  // confirms.
  form->menuPIDConfigClick();
  EXPECT_TRUE(ui.PromptsOf(Kind::Modal).empty());
  state.RunState = kRunIdle;
  // The Cancel answer is queued before the trigger, so the dialog that the QAction opens closes at
  // once without storing anything.
  ui.AnswerModal(platform::kModalCancel);
  form->menuPIDConfig->trigger();
  ASSERT_EQ(ui.PromptsOf(Kind::Modal).size(), 1u);
  EXPECT_EQ(ui.PromptsOf(Kind::Modal)[0].text, "FormPID");
}

TEST_F(FormPIDTest, OkStoresTheFieldsAndCancelStoresNothing) {
  auto form = NewMainWindow();
  state.config.FrqSamp = 2000;
  state.config.DANumChn = 2;
  state.config.IOBaseDA = 0x1A0;
  std::string shownBase, shownPeriod;
  bool periodEditable = true;
  Answer([&](TFormPID& d) {
    shownBase = d.Edit_IOBaseDA->text().toStdString();
    shownPeriod = d.Edit_T->text().toStdString();
    periodEditable = d.Edit_T->isEnabled();
    d.Edit_DANumChn->setText("3");
    d.Edit_DAiChn->setText("9");
    d.Edit_Kp->setText("2.5");
    d.CheckBoxPID->setChecked(true);
    d.ButtonOK->click();
  });
  form->menuPIDConfigClick();
  EXPECT_EQ(shownBase, "1A0");
  // Worked value: FrqSamp 2000 gives a period of 1000 / 2000 = 0.5 ms, shown with four decimals.
  EXPECT_EQ(shownPeriod, "0.5000");  // no driver: 1000 / FrqSamp
  EXPECT_FALSE(periodEditable);
  EXPECT_FLOAT_EQ(state.acq.PidPeriodMs, 0.5f);
  EXPECT_EQ(state.config.DANumChn, 3);
  // The typed channel 9 lies beyond the three DA channels typed in the same dialog, so it is
  // stored as the last one, 3 - 1 = 2.
  EXPECT_EQ(state.config.DAiChn, 2);
  EXPECT_EQ(state.config.Kp, 2.5f);
  EXPECT_EQ(state.config.PIDEnable, 1);

  Answer([](TFormPID& d) {
    d.Edit_DANumChn->setText("7");
    d.Edit_IOBaseDA->setText("300");
    d.CheckBoxPID->setChecked(false);
    d.ButtonCancel->click();
  });
  form->menuPIDConfigClick();
  // Cancel leaves the values the first OK stored, even though the count, the base address and the
  // check box were all changed.
  EXPECT_EQ(state.config.DANumChn, 3);
  EXPECT_EQ(state.config.IOBaseDA, 0x1A0);
  EXPECT_EQ(state.config.PIDEnable, 1);
}

using test::PidBits;

// Pressing OK without touching a field must leave every bit of the stored settings and of the
// saved registry tree as it was, even for gains below the fourth decimal, -0, NaN, infinity,
// denormals and the largest float.
TEST_F(FormPIDTest, OkOverStoredValuesChangesNoBit) {
  struct Case {
    float sv, m, kp, ti, td;
  } cases[] = {
      {1.0f, 0.0f, 4e-5f, 1.0f, 2e-5f},  // gains below the fourth decimal
      {1e-7f, -0.0f, 0.004f, 123456.789f, -2.5f},
      {-123456.789f, 1e-7f, 0.0f, -4e-5f, 0.1f},
      {std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(),
       std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e-38f},
  };
  auto form = NewMainWindow();
  state.startup.PidMode = 1;  // the settings tree then holds the PID key
  for (const Case& k : cases) {
    // The trace labels each failure with the case's Kp, so the last case shows as NaN.
    SCOPED_TRACE(k.kp);
    LiveConfig& c = state.config;
    c.PIDMode = 1;
    c.IOBaseDA = 0xFFFF;
    c.DABit = 16;
    c.DANumChn = 3;
    c.ADiChn = -2;
    c.DAiChn = 2;
    c.SV = k.sv;
    c.M = k.m;
    c.Kp = k.kp;
    c.Ti = k.ti;
    c.Td = k.td;
    c.DAEnable = 1;
    c.PIDEnable = 1;
    // The first save gives the baseline tree that the second save, made after OK, has to
    // reproduce.
    ASSERT_TRUE(form->SaveConfigToRegistry());
    const auto treeBefore = testing_support::DumpRegistry(registry);
    const std::vector<uint32_t> before = PidBits(c);
    Answer([](TFormPID& d) { d.ButtonOK->click(); });
    form->menuPIDConfigClick();
    // PidBits compares raw float bits, so -0 turning into 0 or a changed NaN payload fails here
    // even where float == would not notice.
    EXPECT_EQ(PidBits(c), before);
    ASSERT_TRUE(form->SaveConfigToRegistry());
    EXPECT_TRUE(testing_support::DumpRegistry(registry) == treeBefore);
    EXPECT_TRUE(ui.PromptsOf(Kind::Message).empty());
  }
}

TEST_F(FormPIDTest, ABadFieldIsRefusedByNameAndNothingIsStored) {
  auto form = NewMainWindow();
  state.config.Kp = 4e-5f;
  state.config.DANumChn = 2;
  const std::vector<uint32_t> before = PidBits(state.config);
  int refusedResult = -1;
  Answer([&](TFormPID& d) {
    d.Edit_DANumChn->setText("3");
    d.Edit_Td->setText("0.5");
    d.Edit_Ti->setText("1e39");
    d.ButtonOK->click();
    // Read straight after the refused OK: since Answer reset the result to 0, a 0 here means the
    // dialog stayed open.
    refusedResult = d.result();
    d.ButtonCancel->click();  // and Cancel stores nothing either
  });
  form->menuPIDConfigClick();
  EXPECT_EQ(refusedResult, 0);  // the dialog stayed open
  const auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "积分时间常数Ti (ms): '1e39' 不是有效的浮点数值");
  EXPECT_EQ(messages[0].caption, "警告");
  // The count and Td were changed along with the bad Ti, yet none of them reached the
  // configuration.
  EXPECT_EQ(PidBits(state.config), before);
}

TEST_F(FormPIDTest, ALockedConfigurationLeavesOnlyCancel) {
  auto form = NewMainWindow();
  // With the configuration locked, the OK button is disabled and even a direct call to
  // ButtonOKClick stores nothing.
  state.startup.ConfigUnlocked = 0;  // as -L gives
  bool okEnabled = true;
  Answer([&](TFormPID& d) {
    okEnabled = d.ButtonOK->isEnabled();
    d.Edit_DANumChn->setText("4");
    d.ButtonOKClick();  // even called directly it stores nothing
    // Cancel is clicked only if the direct OK call left the dialog open, so the modal still ends.
    if (d.result() == 0) d.ButtonCancel->click();
  });
  form->menuPIDConfigClick();
  EXPECT_FALSE(okEnabled);
  EXPECT_EQ(state.config.DANumChn, 1);
}

}  // namespace
