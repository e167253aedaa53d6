/*
 * Tests the recorder-settings command of the main window from end to end. Each test queues a
 * scripted answer for the modal dialog, runs the menu command, then checks the live configuration,
 * the settings tree under kQuelvarKey and the display flags. AnswerOk plays a user who opens the
 * dialog, edits it and presses OK; CaptureOpening copies the fields as they opened and cancels. A
 * queued answer is used up by the next modal the command shows, so it must be pushed before the
 * command runs. The last test goes on to start a simulated run and checks the continuous-save file
 * that run writes.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>
#include <memory>

#include "common/RecordFileHeader.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/RegistryKey.h"
#include "records/RecordFileCheck.h"
#include "setup/FormFBuff.h"
#include "setup/RecorderSettings.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;
using Kind = platform::ScriptedUiHost::Kind;

// StoredInt reads values back from this key; an accepted dialog writes here unless a temporary
// configuration is in force.
const std::string kQuelvarKey = "\\SOFTWARE\\QuelvarTorque\\Quelvar";

// What the dialog showed when it opened.
struct Opened {
  // These members are filled by CaptureOpening's brace list in this exact order, so reordering
  // them silently mismatches the captured fields.
  std::string numChn, numSamp, chnFrq, maxBlock, fault, compressed, fileNum, startNum, endBlock, dispFrq, ratio;
  // -2 is not an index the combo box reports, so a captured value always differs from this
  // default; -1 means no entry is selected.
  int compressType = -2;
  bool autoStart = false, autoRestore = false, autoPrint = false;
  // endBlockHint comes from Label_EndBlock's tooltip; status is the dialog's StatusText.
  std::string endBlockHint, status;
};

class FormMainSetup : public test::MainWindowFixture {
 protected:
  // Sets a ChannelRate of 1000 at ACFrq 50, which gives 20 samples per cycle as the baseline;
  // tests that need 200 samples per cycle set 10000.
  void SetUp() override {
    MainWindowFixture::SetUp();
    LiveConfig& c = state.config;
    c.ChannelRate = 1000.0f;
    c.FrqSamp = 1000;
    c.ACFrq = 50.0f;
  }
  std::unique_ptr<TFormMain> Start() { return NewMainWindow(); }
  // The dialog as a user meets it: shown, `change`d, then OK pressed; the
  // modal result is the dialog's.
  void AnswerOk(std::function<void(TFormFBuff&)> change = {}) {
    // FormActivate is called first so the fields are filled before `change` edits them.
    // setResult(0) clears any earlier result, so only an OK that accepts yields kModalOk, and a
    // refused OK returns kModalCancel.
    ui.modalAnswers.push_back([change](platform::ModalDialog& d) {
      auto& form = dynamic_cast<TFormFBuff&>(d);
      form.FormActivate();
      if (change) change(form);
      form.setResult(0);
      form.ButtonOKClick();
      return form.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel;
    });
  }
  void CaptureOpening(Opened& seen) {
    // `seen` is captured by reference and must outlive the command. The answer always cancels, so
    // anything it finds changed was changed by opening the dialog alone.
    ui.modalAnswers.push_back([&seen](platform::ModalDialog& d) {
      auto& form = dynamic_cast<TFormFBuff&>(d);
      const auto t = [](const QLineEdit* e) { return e->text().toStdString(); };
      seen = {t(form.EditNumChn),
              t(form.EditNumSamp),
              t(form.EditChnFrq),
              t(form.EditMaxBlock),
              t(form.EditFaultBlock),
              t(form.EditCompressFaultBlock),
              t(form.EditFileNum),
              t(form.EditStartNum),
              t(form.EditEndBlock),
              t(form.EditDispFrq),
              t(form.Edit_CompressRatio),
              form.ComboBox_CompressType->currentIndex(),
              form.CheckBoxAutoStart->isChecked(),
              form.CheckBoxAutoRestore->isChecked(),
              form.CheckBoxAutoPrint->isChecked(),
              form.Label_EndBlock->toolTip().toStdString(),
              form.StatusText()};
      return platform::kModalCancel;
    });
  }
  // Returns nullopt when the name was never written, which the tests use to show that nothing was
  // stored.
  std::optional<int32_t> StoredInt(const std::string& name) {
    return platform::RegistryKey(registry, kQuelvarKey).ReadInteger(name);
  }
};

TEST_F(FormMainSetup, TheCommandIsRefusedWhileAcquiring) {
  auto form = Start();
  // Neither acquiring state may open any modal; only the idle state below may open one, and it
  // must be FormFBuff.
  for (const int32_t running : {kRunRecording, kRunOscilloscope}) {
    state.RunState = running;
    form->menuQuelvarConfigClick();
    EXPECT_TRUE(ui.PromptsOf(Kind::Modal).empty());
  }
  state.RunState = kRunIdle;
  form->menuQuelvarConfig->trigger();  // the menu item runs the command
  ASSERT_EQ(ui.PromptsOf(Kind::Modal).size(), 1u);
  EXPECT_EQ(ui.PromptsOf(Kind::Modal)[0].text, "FormFBuff");
}

TEST_F(FormMainSetup, OpeningShowsTheSettingsAndACancelKeepsOnlyTheCycleRatio) {
  auto form = Start();
  LiveConfig& c = state.config;
  c.ChannelRate = 10000.0f;  // 200 samples per cycle at 50 Hz
  c.NumChn = 4;
  c.NumSamp = 300;
  c.MaxBlock = 100;
  c.FaultBlockNum = 12;
  c.CompressFaultBlockNum = 3;
  c.FileNum = 50;
  c.StartNum = 9;
  c.EndBlock = 0;
  c.QuelvarDispFrq = 700;
  c.CompressRatio = 1;
  c.CompressType = 3;
  c.AutoStart = 2;  // only 1 ticks the box
  c.AutoRestoreCfg = 5;
  c.AutoPrint = 1;
  Opened seen;
  CaptureOpening(seen);
  form->menuQuelvarConfigClick();
  EXPECT_EQ(seen.numChn, "4");
  EXPECT_EQ(seen.numSamp, "300");
  EXPECT_EQ(seen.chnFrq, "10000.0");
  EXPECT_EQ(seen.maxBlock, "100");
  EXPECT_EQ(seen.fault, "12");
  EXPECT_EQ(seen.compressed, "3");
  EXPECT_EQ(seen.fileNum, "50");
  EXPECT_EQ(seen.startNum, "9");
  EXPECT_EQ(seen.endBlock, "0");
  EXPECT_EQ(seen.dispFrq, "700");
  // The dialog shows 200 although CompressRatio was 1, because a ratio of 1 is read as one cycle:
  // 10000 Hz / 50 Hz = 200 samples.
  EXPECT_EQ(seen.ratio, "200");
  EXPECT_EQ(seen.compressType, 3);
  EXPECT_FALSE(seen.autoStart);
  EXPECT_TRUE(seen.autoRestore);
  EXPECT_TRUE(seen.autoPrint);
  EXPECT_EQ(seen.endBlockHint, "处理无限制");
  // 3.0 s is 100 blocks × 300 samples / 10000 Hz; 240 KB fits 100 blocks of 300 rows of 4 two-byte
  // words.
  EXPECT_EQ(seen.status.rfind("实时波形内存=240KB, 等价采样时间=3.0s", 0), 0u) << seen.status;
  // A ratio of 1 meant one cycle; it stays the cycle's samples.
  EXPECT_EQ(c.CompressRatio, 200);
  EXPECT_EQ(c.SamplesPerCycle, 200);
  EXPECT_EQ(c.MaxBlock, 100);
  EXPECT_EQ(c.FaultBlockNum, 12);
  // Cancel writes nothing to the tree, even though the ratio in memory has changed.
  EXPECT_FALSE(StoredInt("MaxBlock").has_value());

  c.EndBlock = 100;
  c.CompressType = 9;  // no entry of the list: none selected
  CaptureOpening(seen);
  form->menuQuelvarConfigClick();
  // 100 blocks × 300 rows × 4 words × 2 bytes = 240000 bytes, shown as about 0.2 MB.
  EXPECT_EQ(seen.endBlockHint, "约0.2MB数据");
  EXPECT_EQ(seen.compressType, -1);
}

// Opening the dialog and pressing OK at once stores exactly what was in force,
// the continuous-save names and switches too.
TEST_F(FormMainSetup, OkWithoutChangesKeepsEverySetting) {
  // Each case sets the config and the continuous-save settings together, before the snapshot is
  // taken.
  struct Case {
    const char* name;
    std::function<void(LiveConfig&, ContinuousSaveSettings&)> set;
  };
  const Case cases[] = {
      {"ring",
       [](LiveConfig& c, ContinuousSaveSettings&) {
         c.MaxBlock = 100, c.FaultBlockNum = 12, c.CompressFaultBlockNum = 3, c.FileNum = 50, c.EndBlock = 0;
         c.QuelvarDispFrq = 700, c.CompressRatio = 250, c.CompressType = 3;
         c.AutoStart = 1, c.AutoRestoreCfg = 1, c.AutoPrint = 0;
       }},
      {"snapshot",
       [](LiveConfig& c, ContinuousSaveSettings&) {
         c.MaxBlock = 1, c.FaultBlockNum = 1, c.CompressFaultBlockNum = 0, c.FileNum = 20, c.EndBlock = 7;
         c.QuelvarDispFrq = 15000, c.CompressRatio = 400, c.CompressType = 0;
         c.AutoStart = 0, c.AutoRestoreCfg = 0, c.AutoPrint = 1;
       }},
      {"continuous saving with a backup",
       [](LiveConfig& c, ContinuousSaveSettings& s) {
         c.MaxBlock = 50, c.FaultBlockNum = 40, c.CompressFaultBlockNum = 5, c.EndBlock = 20;
         s.idContinuousSave = 1, s.idSafeSave = 1, s.SafeSaveTime = 15;
         s.ContinuousSaveFile = "/data/run.DAT", s.SafeSaveFileName = "/data/run_BAK.DAT";
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto form = Start();
    state.config.ChannelRate = 10000.0f;  // 200 samples per cycle at 50 Hz
    state.config.SamplesPerCycle = 200;
    state.config.CompressRatio = 200;
    state.config.StartNum = 31;
    k.set(state.config, state.saving);
    // The snapshot is taken after every edit, so the comparison covers exactly what OK could
    // alter.
    const RecorderSettings before = RecorderSettingsOf(state.config, state.saving);
    AnswerOk();
    // With continuous saving on, OK raises a message; an Ok answer is queued for it so the dialog
    // still closes accepted.
    if (state.saving.idContinuousSave == 1) ui.messageAnswers.push_back(platform::MsgResult::Ok);
    form->menuQuelvarConfigClick();
    EXPECT_EQ(RecorderSettingsOf(state.config, state.saving), before);
    // StartNum is checked on its own, apart from the settings snapshot.
    EXPECT_EQ(state.config.StartNum, 31);
    EXPECT_TRUE(ui.modalAnswers.empty());  // the dialog was shown
  }
}

TEST_F(FormMainSetup, OkIsKeptInTheSettingsTreeUnlessAConfigurationIsLent) {
  auto form = Start();
  AnswerOk([](TFormFBuff& f) { f.EditFileNum->setText("33"); });
  form->menuQuelvarConfigClick();
  EXPECT_EQ(state.config.FileNum, 33);
  EXPECT_EQ(StoredInt("FileNum"), 33);

  // With a configuration lent, OK still changes memory (44) but not the tree, which keeps the 33
  // from the first OK.
  state.configInForce.TempConfigActive = 1;
  AnswerOk([](TFormFBuff& f) { f.EditFileNum->setText("44"); });
  form->menuQuelvarConfigClick();
  EXPECT_EQ(state.config.FileNum, 44);
  EXPECT_EQ(StoredInt("FileNum"), 33);
}

TEST_F(FormMainSetup, MendedARefusedOkThenCancelLeavesSettingsAndTreeAsTheyWere) {
  auto form = Start();
  const int32_t fileNum = state.config.FileNum;
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& f = dynamic_cast<TFormFBuff&>(d);
    f.FormActivate();
    f.EditFileNum->setText("99");
    f.EditMaxBlock->setText("1");
    f.EditDispFrq->setText("-1");
    // FileNum 99, MaxBlock 1 and DispFrq -1 together must draw exactly one refusal message; Cancel
    // afterwards must undo all of them, MaxBlock back to its LiveConfig default.
    f.ButtonOKClick();  // refused: the dialog stays open
    f.ButtonCancelClick();
    return platform::kModalCancel;
  });
  form->menuQuelvarConfigClick();
  EXPECT_EQ(ui.PromptsOf(Kind::Message).size(), 1u);
  EXPECT_EQ(state.config.FileNum, fileNum);
  EXPECT_EQ(state.config.MaxBlock, LiveConfig{}.MaxBlock);
  EXPECT_FALSE(StoredInt("FileNum").has_value());
}

TEST_F(FormMainSetup, ANewRingSizeEmptiesTheDisplayOtherChangesKeepIt) {
  auto form = Start();
  // Marks data as shown and the buffer layout as valid, so the test can see which edits clear
  // these flags.
  const auto showing = [this] {
    state.display.DispValid = 1;
    state.display.DataSourceMode = 1;
    state.acq.BufferLayoutValid = 1;
  };
  showing();
  AnswerOk([](TFormFBuff& f) { f.EditFaultBlock->setText("7"); });
  form->menuQuelvarConfigClick();
  EXPECT_EQ(state.config.FaultBlockNum, 7);
  EXPECT_EQ(state.display.DispValid, 1);
  EXPECT_EQ(state.display.DataSourceMode, 1);
  EXPECT_EQ(state.acq.BufferLayoutValid, 1);

  // Only a new MaxBlock clears the three flags; the FaultBlockNum change above left them at 1.
  AnswerOk([](TFormFBuff& f) { f.EditMaxBlock->setText("300"); });
  form->menuQuelvarConfigClick();
  EXPECT_EQ(state.config.MaxBlock, 300);
  EXPECT_EQ(state.display.DispValid, 0);
  EXPECT_EQ(state.display.DataSourceMode, 0);
  EXPECT_EQ(state.acq.BufferLayoutValid, 0);
}

TEST_F(FormMainSetup, ContinuousSavingSwitchedOnInTheDialogMakesTheNextRunWriteItsFile) {
  auto form = Start();
  // SimulateAD lets the recording start and produce blocks without a card.
  state.config.SimulateAD = 1;
  state.config.SavePath = dir.string();
  AnswerOk([](TFormFBuff& f) {
    f.CheckBoxContinuousSave->click();
    f.EditEndBlock->setText("20");
    f.EditFileName->setText("run.DAT");
  });
  ui.messageAnswers.push_back(platform::MsgResult::Ok);  // the dialog's word on continuous saving
  form->menuQuelvarConfigClick();
  ASSERT_EQ(state.saving.idContinuousSave, 1);
  EXPECT_EQ(state.config.EndBlock, 20);

  ui.messageAnswers.push_back(platform::MsgResult::Ok);  // the start's question
  form->menuStartQuelvarClick();
  // On failure, the posted status text explains why the start did not go ahead.
  ASSERT_EQ(state.RunState, kRunRecording) << form->PostedStatusText();
  EXPECT_EQ(ui.PromptsOf(Kind::Message).back().caption, "您要自动连续保存AD数据");
  // At most 40 ticks: a run that never reaches its 20-block end fails the next check instead of
  // hanging.
  for (int i = 0; i < 40 && state.RunState == kRunRecording; ++i) form->TimerOscilTimer();
  EXPECT_EQ(state.RunState, kRunIdle);  // the end block ended the run
  form->WaitForSavers();                // the file is finished on the saving thread
  EXPECT_EQ(form->PostedStatusText(), "连续存盘成功完成！");
  const fs::path file = dir / "run.DAT";
  ASSERT_TRUE(fs::exists(file));
  EXPECT_TRUE(IsValidRecordFile(file.string()));
  // 20 blocks of 300 rows of 4 words behind the header and configuration.
  EXPECT_GE(fs::file_size(file), kRecordFileDataOffset + 20u * 300u * 4u * 2u);
}

}  // namespace
