/*
 * Drives the AD card configuration dialog through its public slots and widgets, using an in-memory
 * registry and a scripted UI host, then checks the widgets, the status line and the LiveConfig
 * fields. Each test builds a fresh fixture in which the driver is usable, the per-channel rate
 * comes from SharedRate and the card's minimum block is 1024 samples. FormActivate copies the live
 * settings into the edits and recomputes the status line. The exit and click slots clamp values
 * and refresh it. Button_OKClick checks every field before writing any, and Button_CancelClick
 * leaves the settings as they were.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <bit>
#include <cstdint>
#include <sstream>

#include "acquisition/ReplayFileForTest.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "records/record_file_support.h"
#include "setup/FormConfAD.h"

namespace {

using namespace quelvar;
using Kind = platform::ScriptedUiHost::Kind;

// Registry key under which the dialog's left, top, width and height are written when it is
// destroyed and read when it is built.
const std::string kConfAdSizeKey = "\\SOFTWARE\\QuelvarTorque\\FormSize";

// The card shares its nominal rate among the analog channels.
float SharedRate(int32_t analogNum, int32_t frqSamp) {
  // Stands in for the driver's rate entry, so every status figure below is the nominal rate
  // divided by the analog count, e.g. 12000 / 4 = 3000 Hz.
  return static_cast<float>(frqSamp) / static_cast<float>(analogNum);
}

// Each test gets its own state, registry and UI host. The host records every prompt and answers
// from the queues a test fills (fileAnswers, inputAnswers, messageAnswers).
class FormConfADTest : public ::testing::Test {
 protected:
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;

  void SetUp() override {
    // A usable driver keeps the virtual card unticked on activation and leaves OK free of the
    // no-driver branch.
    state.driver.DriverUsable = 1;
    state.driver.Entries.ChannelFrq = SharedRate;
    // Source of the per-channel minimum shown as a tooltip: with 3 channels, 1024 / 3 gives the
    // "341" of the activation test.
    state.driver.CardMinBlockSamples = 1024;
  }
  // Reads the dialog's status bar text, so tests compare it as a std::string.
  std::string Status(const TFormConfAD& form) const { return form.StatusText(); }
};

TEST_F(FormConfADTest, ControlsCarryTheirNamesAndCaptions) {
  TFormConfAD form(state, registry, ui);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("配置AD采集板"));
  ASSERT_EQ(form.PageControl1->count(), 2);
  EXPECT_EQ(form.PageControl1->tabText(0), QStringLiteral("基本配置"));
  EXPECT_EQ(form.PageControl1->tabText(1), QStringLiteral("高级配置"));
  for (const char* name :
       {"Edit_ADCard", "Edit_IOBase", "Edit_PhysAddr", "Edit_IRQNum", "Edit_SampPerChn", "Edit_BegChn", "Edit_NumChn",
        "Edit_FrqSamp", "Edit_NumBuf", "Edit_ADBit", "Edit_AmpGain", "EditFilterCoe", "EditResampNum"}) {
    // Streaming the name makes a failed lookup report which edit is missing.
    EXPECT_NE(form.findChild<QLineEdit*>(name), nullptr) << name;
  }
  EXPECT_FALSE(form.Edit_ADCard->isEnabled());
  EXPECT_FALSE(form.Edit_NumChn->isEnabled());
  // Each edit's label, as the form layout pairs them.
  const std::pair<QLineEdit*, const char*> labels[] = {{form.Edit_ADCard, "AD板名称"},
                                                       {form.Edit_IOBase, "IO基地址(Hex)"},
                                                       {form.Edit_PhysAddr, "内存地址(Hex)"},
                                                       {form.Edit_IRQNum, "占用IRQ号"},
                                                       {form.Edit_SampPerChn, "每通道采样数(每块)"},
                                                       {form.Edit_BegChn, "起始通道号"},
                                                       {form.Edit_NumChn, "采样通道数"},
                                                       {form.Edit_FrqSamp, "名义采样频率(Hz)"},
                                                       {form.Edit_NumBuf, "中断缓冲区数"},
                                                       {form.Edit_ADBit, "AD芯片位数"},
                                                       {form.Edit_AmpGain, "程控放大倍数"}};
  for (const auto& [edit, label] : labels) {
    // The caption is found only if the edit sits in a QFormLayout that paired it with a QLabel
    // through addRow.
    const auto* layout = qobject_cast<QFormLayout*>(edit->parentWidget()->layout());
    ASSERT_NE(layout, nullptr) << label;
    const auto* caption = qobject_cast<QLabel*>(layout->labelForField(edit));
    ASSERT_NE(caption, nullptr) << label;
    EXPECT_EQ(caption->text(), QString::fromUtf8(label));
  }
  const std::pair<QAbstractButton*, const char*> buttons[] = {{form.CheckBoxFilter, "使能模拟通道在线IIR滤波"},
                                                              {form.CheckBoxResamp, "使能在线重采样"},
                                                              {form.RadioButtonLastPoint, "保留最后1点"},
                                                              {form.RadioButtonAvgValue, "保留平均值"},
                                                              {form.CheckBoxSimulate, "使用虚拟AD板"},
                                                              {form.Button_OK, "确定"},
                                                              {form.Button_Cancel, "取消"}};
  for (const auto& [button, caption] : buttons) EXPECT_EQ(button->text(), QString::fromUtf8(caption));
  for (const char* text : {"系数Coe*1000:", "IIR滤波公式:y(i)=y(i-1)*Coe+x(i)*(1-Coe)", "重采样压缩倍数："}) {
    bool found = false;
    // These captions belong to no field, so they are searched across every QLabel child of the
    // form.
    for (const QLabel* l : form.findChildren<QLabel*>()) found = found || l->text() == QString::fromUtf8(text);
    EXPECT_TRUE(found) << text;
  }
  const struct {
    QAction* item;
    const char* name;
    const char* caption;
  } items[] = {{form.menuSimulateAuto, "menuSimulateAuto", "自动周期性数据"},
               {form.menuSimulateRandom, "menuSimulateRandom", "周期数据加随机野点"},
               {form.menuSimulateFile, "menuSimulateFile", "以前记录的数据"},
               {form.menuCurDataFile, "menuCurDataFile", "当前显示的历史数据"},
               {form.menuSimulateInterval, "menuSimulateInterval", "仿真数据块时延(?ms)"}};
  for (const auto& i : items) {
    EXPECT_EQ(i.item->objectName(), i.name);
    EXPECT_EQ(i.item->text(), QString::fromUtf8(i.caption));
    // Every simulation item must belong to the popup menu as well as carry its object name and
    // caption.
    EXPECT_TRUE(form.PopupMenuSimulate->actions().contains(i.item)) << i.name;
  }
  // The simulate checkbox asks for a custom context menu instead of Qt's default one.
  EXPECT_EQ(form.CheckBoxSimulate->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_NE(form.findChild<QStatusBar*>("StatusBar1"), nullptr);
}

TEST_F(FormConfADTest, ActivationShowsTheLiveSettings) {
  LiveConfig& c = state.config;
  c.IOBase = 0x2A0;
  c.PhysAddr = 0xD8000;
  c.IRQNum = 7;
  c.BegChn = 2;
  c.NumChn = 3;
  c.NumSamp = 400;
  c.FrqSamp = 12000;
  c.NumBuf = 12;
  c.AmpGain = 4;
  c.OnlineFilter = 1;
  c.FilterCoe = 900;
  c.ResampNum = 6;
  c.ResampMode = 0;
  // Built after the fields are set, but the edits are filled only by FormActivate, not by the
  // constructor.
  TFormConfAD form(state, registry, ui);
  form.FormActivate();
  // Addresses appear as uppercase hex with no prefix: 0x2A0 becomes "2A0".
  EXPECT_EQ(form.Edit_IOBase->text(), "2A0");
  EXPECT_EQ(form.Edit_PhysAddr->text(), "D8000");
  EXPECT_EQ(form.Edit_IRQNum->text(), "7");
  EXPECT_EQ(form.Edit_BegChn->text(), "2");
  EXPECT_EQ(form.Edit_NumChn->text(), "3");
  EXPECT_EQ(form.Edit_SampPerChn->text(), "400");
  EXPECT_EQ(form.Edit_FrqSamp->text(), "12000");
  EXPECT_EQ(form.Edit_NumBuf->text(), "12");
  EXPECT_EQ(form.Edit_AmpGain->text(), "4");
  // ADBit was not set above, so "12" is the default resolution held in LiveConfig.
  EXPECT_EQ(form.Edit_ADBit->text(), "12");
  // 1024 card samples over 3 channels give 341.33, shown truncated.
  EXPECT_EQ(form.Label_SampPerChn->toolTip(), QStringLiteral("最小值=341"));
  EXPECT_FALSE(form.Edit_ADBit->isEnabled());  // the driver gives the resolution
  EXPECT_TRUE(form.CheckBoxFilter->isChecked());
  EXPECT_EQ(form.EditFilterCoe->text(), "900");
  EXPECT_FALSE(form.CheckBoxResamp->isChecked());
  EXPECT_EQ(form.EditResampNum->text(), "6");
  // ResampMode 0 selects the average-value button, not the last-point one.
  EXPECT_TRUE(form.RadioButtonAvgValue->isChecked());
  EXPECT_FALSE(form.RadioButtonLastPoint->isChecked());
  // The current-history item stays hidden while no fault record is selected (SelectFault 0).
  EXPECT_FALSE(form.menuCurDataFile->isVisible());
  EXPECT_TRUE(form.Button_OK->isEnabled());
  EXPECT_EQ(Status(form), "每通道采样频率=3000 Hz");  // 12000 Hz over 4 analog channels
  EXPECT_FLOAT_EQ(form.KeptChannelRate(), 3000.0f);

  // A second activation with no driver, locked configuration and a selected fault re-reads all
  // three flags rather than keeping the first activation's state.
  state.driver.DriverUsable = 0;
  state.startup.ConfigUnlocked = 0;
  state.display.SelectFault = 1;
  form.FormActivate();
  EXPECT_TRUE(form.Edit_ADBit->isEnabled());
  EXPECT_FALSE(form.Button_OK->isEnabled());  // locked by the command line
  EXPECT_TRUE(form.menuCurDataFile->isVisible());
  EXPECT_TRUE(form.CheckBoxSimulate->isChecked());
  EXPECT_EQ(Status(form), "提示：无驱动程序");
}

TEST_F(FormConfADTest, ShowingTheDialogActivatesIt) {
  TFormConfAD form(state, registry, ui);
  // Set after construction, so the field's "6000" proves that show() runs the activation rather
  // than the constructor.
  state.config.FrqSamp = 6000;
  form.show();
  EXPECT_EQ(form.Edit_FrqSamp->text(), "6000");
  // 6000 / 4 analog channels = 1500 Hz.
  EXPECT_EQ(Status(form), "每通道采样频率=1500 Hz");
  form.hide();
}

TEST_F(FormConfADTest, ActivationWarnsOfAResolutionThatDoesNotMatchTheZero) {
  TFormConfAD form(state, registry, ui);
  state.config.VZero = 2048.0f;
  form.FormActivate();
  // With ADBit at its default of 12, a zero of 2048 gives no warning and the rate line shows 10000
  // / 4 = 2500 Hz.
  EXPECT_EQ(Status(form), "每通道采样频率=2500 Hz");
  state.config.ADBit = 16;
  form.FormActivate();
  // The mismatch warning replaces the rate line entirely.
  EXPECT_EQ(Status(form), "警告：ADBit与VZero不匹配!");
  // A resolution of 17 read from the settings forces the virtual card.
  state.config.ADBit = 17;
  form.FormActivate();
  EXPECT_TRUE(form.CheckBoxSimulate->isChecked());
  EXPECT_EQ(Status(form), "提示：要求AD位数<=16,但实际为17");
}

TEST_F(FormConfADTest, FrequencyLineFollowsTheEditsAndTheResampling) {
  state.config.OnlineResamp = 1;
  state.config.ResampNum = 4;
  TFormConfAD form(state, registry, ui);
  form.FormActivate();
  // The test comment's 10000 is the default FrqSamp, which this test never sets.
  EXPECT_EQ(Status(form), "每通道采样频率=625 Hz");  // 10000 / 4 channels / 4
  // Setting the text alone refreshes the status, so the edit's text-change signal drives the
  // recomputation: 20000 / 4 / 4 = 1250 Hz.
  form.Edit_FrqSamp->setText("20000");
  EXPECT_EQ(Status(form), "每通道采样频率=1250 Hz");
  form.EditResampNum->setText("5000");
  // The exit slot clamps the compression factor: 5000 becomes 1000, and the line then reads 20000
  // / 4 / 1000 = 5 Hz.
  form.EditResampNumExit();
  EXPECT_EQ(form.EditResampNum->text(), "1000");
  EXPECT_EQ(Status(form), "每通道采样频率=5 Hz");
  form.CheckBoxResamp->setChecked(false);
  // With resampling off, the divisor of 1000 drops out: 20000 / 4 = 5000 Hz, which KeptChannelRate
  // also returns.
  form.CheckBoxResampClick();
  EXPECT_EQ(Status(form), "每通道采样频率=5000 Hz");
  EXPECT_FLOAT_EQ(form.KeptChannelRate(), 5000.0f);

  // Under a lent configuration the nominal rate is shown as it is.
  state.configInForce.TempConfigActive = 1;
  // The exit slot re-reads TempConfigActive, so the change to state takes effect without a new
  // activation.
  form.Edit_FrqSampExit();
  EXPECT_EQ(Status(form), "每通道采样频率=20000 Hz");

  form.Edit_NumChn->setText("-3");
  // A negative channel count is replaced as soon as it is typed, before any exit slot runs.
  EXPECT_EQ(form.Edit_NumChn->text(), "1");
}

TEST_F(FormConfADTest, FieldExitsWriteBackTheirClampedValues) {
  TFormConfAD form(state, registry, ui);
  form.FormActivate();
  form.Edit_NumChn->setText("3");
  // Three channels need 3 × 342 = 1026 samples to reach the 1024 of SetUp, whereas 3 × 341 = 1023
  // falls short, so 300 is raised to 342.
  form.Edit_SampPerChn->setText("300");
  form.Edit_SampPerChnExit();
  EXPECT_EQ(form.Edit_SampPerChn->text(), "342");
  form.EditFilterCoe->setText("1000");
  form.EditFilterCoeExit();
  // The filter coefficient is kept below 1000: 1000 is written back as 999.
  EXPECT_EQ(form.EditFilterCoe->text(), "999");
  form.EditFilterCoe->setText("soft");
  form.EditFilterCoeExit();
  // Text that is no integer is replaced by 950, not by the previous value.
  EXPECT_EQ(form.EditFilterCoe->text(), "950");
}

TEST_F(FormConfADTest, VirtualCardTakesTheFilterAndTheResamplingAway) {
  state.config.OnlineFilter = 1;
  state.config.OnlineResamp = 1;
  state.config.ResampNum = 4;
  TFormConfAD form(state, registry, ui);
  form.FormActivate();
  ASSERT_EQ(Status(form), "每通道采样频率=625 Hz");
  form.CheckBoxSimulate->setChecked(true);
  // The click slot reads the box's new state, so setChecked followed by the slot stands in for a
  // user click.
  form.CheckBoxSimulateClick();
  EXPECT_FALSE(form.CheckBoxFilter->isChecked());
  EXPECT_FALSE(form.CheckBoxResamp->isChecked());
  EXPECT_FALSE(form.CheckBoxFilter->isEnabled());
  EXPECT_FALSE(form.CheckBoxResamp->isEnabled());
  // The rate no longer counts the resampling the box has lost.
  EXPECT_EQ(Status(form), "每通道采样频率=2500 Hz");
  form.CheckBoxResamp->setChecked(true);
  // While the virtual card is ticked, these click slots undo a tick, so both boxes stay unchecked.
  form.CheckBoxResampClick();
  form.CheckBoxFilter->setChecked(true);
  form.CheckBoxFilterClick();
  EXPECT_FALSE(form.CheckBoxResamp->isChecked());
  EXPECT_FALSE(form.CheckBoxFilter->isChecked());

  form.CheckBoxSimulate->setChecked(false);
  // Unticking the virtual card enables the two boxes again but does not restore their ticks.
  form.CheckBoxSimulateClick();
  EXPECT_TRUE(form.CheckBoxFilter->isEnabled());
  EXPECT_TRUE(form.CheckBoxResamp->isEnabled());
}

TEST_F(FormConfADTest, ReplayFileBecomesTheSourceOnlyWhenValid) {
  test::RecordDir dir;
  const std::string good = dir.File("F1.DAT");
  ASSERT_TRUE(WriteRecordFileAs(good, test::ReplayablePackage(2)).ok);
  const std::string bad = dir.File("F2.DAT");
  // Five bytes cannot hold a record package, so this file fails the format check.
  test::WriteBytes(bad, "short");
  state.config.SimulateFile = "/old/F0.DAT";
  TFormConfAD form(state, registry, ui);
  // Puts the simulation menu in the automatic-source state before any file is chosen.
  form.ShowSimulateSource(0);

  ui.fileAnswers.push_back(bad);
  form.menuSimulateFileClick();
  const auto files = ui.PromptsOf(Kind::OpenFile);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].file.title, "选定波形文件");
  EXPECT_EQ(files[0].file.defaultExt, "DAT");
  EXPECT_EQ(files[0].file.filter, "历史数据文件 (*.DAT)|*.DAT|所有文件 (*.*)|*.*");
  // The open-file prompt starts from the previous SimulateFile, not from an empty name.
  EXPECT_EQ(files[0].file.fileName, "/old/F0.DAT");
  auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "所选记录文件格式不对!");
  EXPECT_EQ(messages[0].caption, "操作失败");
  EXPECT_EQ(messages[0].buttons, platform::MsgButtons::OkCancel);
  // A rejected file is still remembered as SimulateFile, but SimulateType stays 0 and the
  // automatic source stays checked.
  EXPECT_EQ(state.config.SimulateFile, bad);
  EXPECT_EQ(state.config.SimulateType, 0);
  EXPECT_TRUE(form.menuSimulateAuto->isChecked());

  ui.fileAnswers.push_back(good);
  form.menuSimulateFileClick();
  EXPECT_EQ(state.config.SimulateFile, good);
  EXPECT_EQ(state.config.SimulateType, 1);
  EXPECT_TRUE(form.menuSimulateFile->isChecked());
  EXPECT_FALSE(form.menuSimulateAuto->isChecked());
  // A valid file switches the source to type 1, moves the menu check and names the file in the
  // status line.
  EXPECT_EQ(Status(form), "仿真数据自:" + good);

  form.menuSimulateFileClick();  // cancelled: nothing changes
  EXPECT_EQ(state.config.SimulateFile, good);

  // Triggering the action goes through its connected slot, which moves the check back and resets
  // SimulateType to 0.
  form.menuSimulateAuto->trigger();
  EXPECT_EQ(state.config.SimulateType, 0);
  EXPECT_TRUE(form.menuSimulateAuto->isChecked());
  EXPECT_FALSE(form.menuSimulateFile->isChecked());
}

TEST_F(FormConfADTest, ShownHistoryRecordCanBeReplayed) {
  test::RecordDir dir;
  const std::string shown = dir.File("F3.DAT");
  ASSERT_TRUE(WriteRecordFileAs(shown, test::ReplayablePackage(1)).ok);
  TFormConfAD form(state, registry, ui);
  state.HistoryFilePath = shown;
  // With SelectFault still 0, the click is refused with a message even though HistoryFilePath
  // names a valid file.
  form.menuCurDataFileClick();
  const auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "没有选中历史数据文件!");
  EXPECT_EQ(messages[0].caption, "不能操作");
  EXPECT_EQ(state.config.SimulateType, 0);

  state.display.SelectFault = 1;
  form.menuCurDataFileClick();
  // Once a fault is selected, the shown history file becomes the replay source, as if it had been
  // chosen from the file menu.
  EXPECT_EQ(state.config.SimulateFile, shown);
  EXPECT_EQ(state.config.SimulateType, 1);
  EXPECT_TRUE(form.menuSimulateFile->isChecked());
}

TEST_F(FormConfADTest, DelayAndRandomSpikesComeFromThePopUpMenu) {
  state.config.SimulateInterval = 15;
  TFormConfAD form(state, registry, ui);
  ui.inputAnswers.push_back(std::string("40"));
  // The input prompt shows the current 15 as its argument, and the accepted "40" also renames the
  // menu item.
  form.menuSimulateInterval->trigger();
  const auto inputs = ui.PromptsOf(Kind::Input);
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].caption, "请设定仿真数据块产生速度(0ms表示实际速度)");
  EXPECT_EQ(inputs[0].text, "时延(ms):   ");
  EXPECT_EQ(inputs[0].arguments, std::vector<std::string>{"15"});
  EXPECT_EQ(state.config.SimulateInterval, 40);
  EXPECT_EQ(form.menuSimulateInterval->text(), QStringLiteral("仿真数据块时延(40ms)"));

  ui.inputAnswers.push_back(std::string("soon"));
  form.menuSimulateIntervalClick();
  // An answer that is no integer leaves the delay unchanged.
  EXPECT_EQ(state.config.SimulateInterval, 40);
  ui.inputAnswers.push_back(std::string("-8"));
  form.menuSimulateIntervalClick();
  // A negative delay is stored as 0, which the prompt's caption describes as real speed.
  EXPECT_EQ(state.config.SimulateInterval, 0);
  EXPECT_EQ(form.menuSimulateInterval->text(), QStringLiteral("仿真数据块时延(0ms)"));

  // One click, one toggle; the setting itself changes on OK only.
  form.menuSimulateRandom->trigger();
  EXPECT_TRUE(form.menuSimulateRandom->isChecked());
  EXPECT_EQ(state.config.SimulateRandom, 0);
  form.menuSimulateRandom->trigger();
  EXPECT_FALSE(form.menuSimulateRandom->isChecked());
}

TEST_F(FormConfADTest, OkStoresTheFieldsAndCloses) {
  TFormConfAD form(state, registry, ui);
  form.FormActivate();
  form.Edit_IRQNum->setText("16");
  form.Edit_FrqSamp->setText("4000");
  form.menuSimulateRandom->setChecked(true);
  // The result is reset first, so Accepted after the click can only come from Button_OKClick.
  form.setResult(0);
  form.Button_OKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // The typed 16 is not kept: 5 is stored in its place.
  EXPECT_EQ(state.config.IRQNum, 5);
  EXPECT_EQ(state.config.FrqSamp, 4000);
  EXPECT_EQ(state.config.SimulateRandom, 1);
  // No prompt at all means the fast-block question did not fire for these values.
  EXPECT_TRUE(ui.prompts.empty());
}

// Every setting the dialog's OK writes, bit for bit, as one comparable text.
std::string CardSettings(const LiveConfig& c) {
  // The floats go through std::bit_cast so that two strings match only when the values match bit
  // for bit.
  std::ostringstream out;
  out << c.SimulateAD << ' ' << c.SimulateRandom << ' ' << c.IOBase << ' ' << c.PhysAddr << ' ' << c.IRQNum << ' '
      << c.BegChn << ' ' << c.NumChn << ' ' << c.NumBuf << ' ' << c.NumSamp << ' ' << c.FrqSamp << ' ' << c.AmpGain
      << ' ' << c.ADBit << ' ' << std::bit_cast<uint32_t>(c.VZero) << ' ' << std::bit_cast<uint32_t>(c.ADMax) << ' '
      << c.OnlineFilter << ' ' << c.OnlineResamp << ' ' << c.FilterCoe << ' ' << c.ResampNum << ' ' << c.ResampMode;
  return out.str();
}

// Each case names the edit through a pointer-to-member, so one loop can put the bad text into a
// different field of a fresh dialog.
TEST_F(FormConfADTest, BadFieldIsRefusedByNameAndNothingIsStored) {
  struct Case {
    QLineEdit* TFormConfAD::*edit;
    const char* text;
    const char* message;
    const char* caption;
  } cases[] = {
      {&TFormConfAD::Edit_FrqSamp, "x", "名义采样频率(Hz): 'x' 不是有效的整数值", "警告"},
      {&TFormConfAD::Edit_FrqSamp, "-5", "名义采样频率(Hz)必须大于0！", "不允许退出"},
      {&TFormConfAD::Edit_FrqSamp, "0", "名义采样频率(Hz)必须大于0！", "不允许退出"},
      {&TFormConfAD::Edit_NumBuf, "many", "中断缓冲区数: 'many' 不是有效的整数值", "警告"},
      {&TFormConfAD::Edit_IOBase, "", "IO基地址(Hex): '' 不是有效的整数值", "警告"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Prompts from the previous case are cleared so that exactly one message is counted per case.
    ui.prompts.clear();
    const std::string before = CardSettings(state.config);
    TFormConfAD form(state, registry, ui);
    form.FormActivate();
    // New values in the fields before and after the bad one.
    form.Edit_IOBase->setText("280");
    form.Edit_SampPerChn->setText("2048");
    form.EditResampNum->setText("9");
    form.menuSimulateRandom->setChecked(true);
    (form.*c.edit)->setText(c.text);
    form.setResult(0);
    // Validation runs over all fields before any store, so the good values typed above must not
    // reach the settings either.
    form.Button_OKClick();
    EXPECT_EQ(form.result(), 0);
    const auto messages = ui.PromptsOf(Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, c.message);
    EXPECT_EQ(messages[0].caption, c.caption);
    EXPECT_EQ(CardSettings(state.config), before);
    form.Button_CancelClick();
    // Cancel after a refused OK still rejects the dialog and writes nothing.
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(CardSettings(state.config), before);
  }
}

TEST_F(FormConfADTest, FastBlocksAskBeforeAnythingIsStored) {
  // A minimum of 1 keeps the 100 samples below from being raised to the card minimum, so only the
  // speed check can object.
  state.driver.CardMinBlockSamples = 1;
  TFormConfAD form(state, registry, ui);
  form.FormActivate();
  const std::string before = CardSettings(state.config);
  form.Edit_FrqSamp->setText("80000");   // 20000 Hz per channel
  // 80000 Hz over 4 analog channels is 20000 Hz per channel; divided by 100 samples per block that
  // is 200 blocks per second, which brings up the confirmation.
  form.Edit_SampPerChn->setText("100");  // 200 blocks per second
  form.setResult(0);
  ui.messageAnswers.push_back(platform::MsgResult::Cancel);
  form.Button_OKClick();
  // Answering Cancel leaves the result at 0, so the dialog stays open.
  EXPECT_EQ(form.result(), 0);
  auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "对当前采集率来说，录波器方式下每通道采样数可能太小，继续否？");
  EXPECT_EQ(messages[0].caption, "请再次确认");
  EXPECT_EQ(CardSettings(state.config), before);  // the dialog stays open, nothing stored
  ui.messageAnswers.push_back(platform::MsgResult::Ok);
  form.Button_OKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // After Ok the same values are stored unchanged.
  EXPECT_EQ(state.config.NumSamp, 100);
  EXPECT_EQ(state.config.FrqSamp, 80000);

  // The virtual card is never asked about.
  ui.prompts.clear();
  form.setResult(0);
  // With the virtual card ticked, OK accepts without any prompt, whatever the block rate.
  form.CheckBoxSimulate->setChecked(true);
  form.Button_OKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_TRUE(ui.prompts.empty());
}

TEST_F(FormConfADTest, WithoutADriverOkTicksTheVirtualCard) {
  TFormConfAD form(state, registry, ui);
  form.FormActivate();
  // The driver is lost after activation; OK reads DriverUsable again and forces the virtual card
  // on.
  state.driver.DriverUsable = 0;
  form.CheckBoxSimulate->setChecked(false);
  form.Button_OKClick();
  EXPECT_TRUE(form.CheckBoxSimulate->isChecked());
  EXPECT_EQ(state.config.SimulateAD, 1);
}

TEST_F(FormConfADTest, PlaceIsKeptUnderFormSize) {
  {
    TFormConfAD form(state, registry, ui);
    form.move(40, 30);
    form.resize(520, 600);
  }  // destruction stores the place
  // All four values are written under the FormSize key by the destructor of the scoped form.
  EXPECT_EQ(registry.ReadInt32(kConfAdSizeKey, "FormConfAD_Left"), 40);
  EXPECT_EQ(registry.ReadInt32(kConfAdSizeKey, "FormConfAD_Top"), 30);
  EXPECT_EQ(registry.ReadInt32(kConfAdSizeKey, "FormConfAD_Width"), 520);
  EXPECT_EQ(registry.ReadInt32(kConfAdSizeKey, "FormConfAD_Height"), 600);
  TFormConfAD again(state, registry, ui);
  // A new dialog reads the stored place in its constructor, with no show or activation.
  EXPECT_EQ(again.pos(), QPoint(40, 30));
  EXPECT_EQ(again.size(), QSize(520, 600));
}

}  // namespace
