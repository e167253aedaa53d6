/*
 * Exercises the channel setup dialogs on their own, without a main window: the group dialog with
 * its switch and analog sub-dialogs, over a plain AppState, an in-memory registry and a scripted
 * ui. SetUp gives four analog and three switch channels on three pages, puts each analog channel
 * in its own group, and sets a few names and coefficients that the grids must show. OpenGroup
 * fills the group's edits the way the opener does, records those texts so OK can tell what was
 * edited, and activates the form to apply the lock and the multiplier mode. Sub-dialogs run
 * through ui.modalAnswers. Their edits, and the page count typed in the group, reach the config
 * only on their own OK, and each refused or cancelled path is checked with
 * ExpectSameChannelSettings.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/ConfigBounds.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"
#include "platform/qt/StringGrid.h"
#include "setup/AnalogChannelGrid.h"
#include "setup/FormBin.h"
#include "setup/FormChannel.h"
#include "setup/FormGroup.h"
#include "setup/SwitchChannelGrid.h"
#include "setup/channel_tables_support.h"

namespace {

using namespace quelvar;
using Kind = platform::ScriptedUiHost::Kind;

// Registry key that holds the dialogs' places and the switch grid's column widths.
const std::string kChannelDialogsSizeKey = "\\SOFTWARE\\QuelvarTorque\\FormSize";

// Used as the driver's SetMultiFreq entry. Returning 0 makes activation choose multiplier mode 1
// and lets the channel grid accept a multiplier of 4.
int32_t AcceptMultiFreq(int32_t, const int32_t*) { return 0; }

// Turns a sub-dialog's QDialog result into the code a modal answer returns, so the opener sees
// what the buttons chose.
int ResultOf(const QDialog& d) { return d.result() == QDialog::Accepted ? platform::kModalOk : platform::kModalCancel; }

class FormChannelDialogsTest : public ::testing::Test {
 protected:
  AppState state;
  platform::MemoryRegistry registry;
  platform::ScriptedUiHost ui;

  void SetUp() override {
    LiveConfig& c = state.config;
    c.Analog_Num = 4;
    c.SW_Num = 3;
    c.TotalPages = 3;
    c.ChannelRate = 10000.0f;
    // Each analog channel goes in its own group.
    for (int i = 0; i < kMaxAnalogChannels; ++i) c.AnalogChannelTable[i].ChnGroupNo = i;
    for (int j = 0; j < kMaxLines; ++j) c.LineTable[j].APhaseNum = 1;
    c.AnalogChannelTable[1].ChnCoeA = 0.1f;
    // 1.2345678f has more digits than the grid's 1.234568, so a cell left alone must be written
    // back from the table rather than read from its text.
    c.AnalogChannelTable[1].ChnCoeB = 1.2345678f;
    // For a temperature of -103, the tooltip carries this channel's name.
    c.AnalogChannelTable[3].ChnName = "室温";
    c.SwitchChannelTable[1].SWName = "断路器";
  }

  // The group dialog as the main window's opener leaves it.
  std::unique_ptr<TFormGroup> OpenGroup() {
    auto form = std::make_unique<TFormGroup>(state, registry, ui);
    const LiveConfig& c = state.config;
    form->Edit_TotalPages->setText(QString::number(c.TotalPages));
    form->Edit_Analog->setText(QString::number(c.Analog_Num));
    form->Edit_Binary->setText(QString::number(c.SW_Num));
    // Frequency and temperature are shown with two decimals, as the opener shows them.
    form->Edit_ACFrq->setText("50.00");
    form->EditEnvTemp->setText("20.00");
    // These recorded texts are what OK compares against, so it reads back only the fields whose
    // text now differs.
    form->KeepOpeningTexts();
    // FormActivate reads the lock and the driver's multiplier entry each time it runs.
    form->FormActivate();
    return form;
  }
};

TEST_F(FormChannelDialogsTest, WindowsCarryTheirNamesAndCaptions) {
  auto group = OpenGroup();
  EXPECT_EQ(group->ButtonBinary->text(), QStringLiteral("开关量设置"));
  EXPECT_EQ(group->ButtonAnalog->text(), QStringLiteral("模拟量设置"));
  // The group number edit is disabled from the start, whatever the lock.
  EXPECT_FALSE(group->Edit_Group->isEnabled());
  TFormBin& bin = group->FormBin();
  EXPECT_EQ(bin.windowTitle(), QStringLiteral("开关量设置"));
  EXPECT_EQ(bin.Grid_Binary->objectName(), "Grid_Binary");
  EXPECT_EQ(bin.Grid_Binary->toolTip(), QStringLiteral("双击启动方式和压缩方式,改变之"));
  // The switch grid has 65 rows before any opener sizes it to the switch count.
  EXPECT_EQ(bin.Grid_Binary->Cells().RowCount(), 65);
  TFormChannel& channel = group->FormChannel();
  EXPECT_EQ(channel.windowTitle(), QStringLiteral("模拟量设置"));
  EXPECT_EQ(channel.Label1->text(), QStringLiteral("通道属性(工程值=系数A+系数B*电压):"));
  EXPECT_EQ(channel.Grid_Channel->toolTip(), QStringLiteral("双击通道属性和压缩方式,可改变之"));
  // These channel-dialog controls exist, and Grid_Analog is still filled with its headings, but
  // all three are disabled and hidden.
  for (QWidget* hidden : {static_cast<QWidget*>(channel.Grid_Analog), static_cast<QWidget*>(channel.Label2),
                          static_cast<QWidget*>(channel.ButtonCheck)}) {
    EXPECT_FALSE(hidden->isEnabled());
    EXPECT_TRUE(hidden->isHidden());
  }
  EXPECT_EQ(channel.Grid_Analog->Cells().Cell(0, 1), "拥有通道");
}

TEST_F(FormChannelDialogsTest, LockedConfigurationDisablesTheChangingControls) {
  // ConfigUnlocked at 0 locks the configuration before the group is opened and activated.
  state.startup.ConfigUnlocked = 0;
  auto group = OpenGroup();
  for (QWidget* w : {static_cast<QWidget*>(group->ButtonOK), static_cast<QWidget*>(group->Edit_Analog),
                     static_cast<QWidget*>(group->Edit_Binary), static_cast<QWidget*>(group->Edit_ACFrq),
                     static_cast<QWidget*>(group->Edit_Group)}) {
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  // Under the lock, the page count stays editable.
  EXPECT_TRUE(group->Edit_TotalPages->isEnabled());
  group->FormBin().FormActivate();
  EXPECT_FALSE(group->FormBin().ButtonOK->isEnabled());
  group->FormChannel().FormActivate();
  EXPECT_TRUE(group->FormChannel().ButtonOK->isEnabled());  // the channel dialog does not look at the lock

  state.startup.ConfigUnlocked = 1;
  // Activation reads the lock again, so unlocking and then activating enables the edits.
  group->FormActivate();
  EXPECT_TRUE(group->Edit_Analog->isEnabled());
}

TEST_F(FormChannelDialogsTest, ActivationChoosesTheMultiplierMode) {
  auto group = OpenGroup();
  // With no SetMultiFreq entry, the mode is 0.
  EXPECT_EQ(group->MultiFreqMode, 0);
  state.driver.Entries.SetMultiFreq = AcceptMultiFreq;
  group->FormActivate();
  EXPECT_EQ(group->MultiFreqMode, 1);
  // With a temporary configuration in force and MaxMultiFreq at 1, mode 0 is chosen again even
  // though the entry exists.
  state.configInForce.TempConfigActive = 1;
  state.config.MaxMultiFreq = 1;
  group->FormActivate();
  EXPECT_EQ(group->MultiFreqMode, 0);
}

TEST_F(FormChannelDialogsTest, FrequencyReadOutAndTemperatureHintFollowTheEdits) {
  auto group = OpenGroup();
  group->Edit_ACFrq->setText("40");
  // Samples per period are ChannelRate over the frequency: 10000 / 40 = 250 and 10000 / 0.5 =
  // 20000. The read-out follows each text change without any button.
  EXPECT_EQ(group->Edit_SampPerPeriod->text(), "250");
  group->Edit_ACFrq->setText("0.5");
  EXPECT_EQ(group->Edit_SampPerPeriod->text(), "20000");
  group->EditEnvTemp->setText("-103");
  // For -103 the tooltip names channel 3, the one named in SetUp; for -104 it shows "?".
  EXPECT_EQ(group->EditEnvTemp->toolTip(), QStringLiteral("<=-100时用室温探头:室温"));
  group->EditEnvTemp->setText("-104");
  EXPECT_EQ(group->EditEnvTemp->toolTip(), QStringLiteral("<=-100时用室温探头:?"));
}

TEST_F(FormChannelDialogsTest, SwitchOpenerFillsTheGridAndOkStoresTheEdits) {
  auto group = OpenGroup();
  // The page count typed here is handed to the switch dialog and written only by that dialog's OK.
  group->Edit_TotalPages->setText("2");
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& bin = dynamic_cast<TFormBin&>(d);
    platform::CellGrid& cells = bin.Grid_Binary->Cells();
    // Four rows: one heading row and the three switches.
    EXPECT_EQ(cells.RowCount(), 4);
    EXPECT_EQ(cells.Cell(0, 1), "0");
    EXPECT_EQ(cells.Cell(1, 2), "断路器");
    EXPECT_EQ(cells.Cell(2, 2), "不启动");
    bin.FormShow();
    EXPECT_EQ(bin.Label1->text(), QStringLiteral("开关量通道0: 不启动记录; 压缩记录方式：区间中点值"));
    // Column 2, row 2 is switch 1's start-mode cell. The click selects switch 1, and the double
    // click moves its start mode to the next value, which the label then describes.
    cells.SetCurrent(2, 2);
    bin.Grid_BinaryClick();
    EXPECT_EQ(bin.SelectedRow(), 1);
    bin.Grid_BinaryDblClick();
    EXPECT_EQ(cells.Cell(2, 2), "高电平");
    EXPECT_EQ(bin.Label1->text(), QStringLiteral("开关量通道1: 高电平(开)启动记录; 压缩记录方式：区间中点值"));
    // A 9 typed at column 6, row 3 belongs to switch 2; after OK its page is 1, below the page
    // count of 2.
    cells.EditCell(6, 3, "9");
    bin.ButtonOKClick();
    return ResultOf(bin);
  });
  group->ButtonBinaryClick();
  ASSERT_EQ(ui.PromptsOf(Kind::Modal).size(), 1u);
  EXPECT_EQ(state.config.TotalPages, 2);  // written with the table its pages were kept below
  // SWStartID 1 is the start mode that the double click chose.
  EXPECT_EQ(state.config.SwitchChannelTable[1].SWStartID, 1);
  EXPECT_EQ(state.config.SwitchChannelTable[2].SWPageNo, 1);
  EXPECT_EQ(state.config.SwitchChannelTable[1].SWName, "断路器");
}

// Fault: headings wider than their 64 pixels were centred, so "预记录时间ms"
// showed as "记录时间m", like the next column's heading.
TEST_F(FormChannelDialogsTest, SwitchHeadingsShowedTheirMiddleNowTheyKeepTheirStartAndTheWholeTextIsTheTip) {
  auto group = OpenGroup();
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& bin = dynamic_cast<TFormBin&>(d);
    StringGrid* grid = bin.Grid_Binary;
    EXPECT_EQ(grid->columnWidth(3), 64) << "the widths stay as stored";
    EXPECT_TRUE(grid->horizontalHeader()->defaultAlignment() & Qt::AlignLeft);
    const QAbstractItemModel* m = grid->model();
    for (int col : {3, 4, 5}) {
      EXPECT_EQ(m->headerData(col, Qt::Horizontal, Qt::ToolTipRole).toString(),
                m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString())
          << col;
    }
    EXPECT_EQ(m->headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("预记录时间ms"));
    return platform::kModalCancel;
  });
  group->ButtonBinaryClick();
  ASSERT_EQ(ui.PromptsOf(Kind::Modal).size(), 1u);
}

// The page count used to be written as a sub-dialog opened, so a Cancel (of
// the sub-dialog or of the group) or a refused count still changed it, and
// the opener saved it.
TEST_F(FormChannelDialogsTest, CancelledSubDialogsStoreNothing) {
  auto group = OpenGroup();
  const LiveConfig before = state.config;
  // A page count of 1 is typed here, but it must not be written, since both sub-dialogs are
  // cancelled.
  group->Edit_TotalPages->setText("1");
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& bin = dynamic_cast<TFormBin&>(d);
    // Each sub-dialog's Cancel drops the edits made in it.
    bin.Grid_Binary->Cells().EditCell(1, 1, "改");
    bin.ButtonCancelClick();
    return ResultOf(bin);
  });
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& channel = dynamic_cast<TFormChannel&>(d);
    channel.Grid_Channel->Cells().EditCell(1, kChnRowCoeA, "7");
    channel.ButtonCancelClick();
    return ResultOf(channel);
  });
  group->ButtonBinaryClick();
  group->ButtonAnalogClick();
  EXPECT_EQ(ui.PromptsOf(Kind::Modal).size(), 2u);
  // No sub-dialog is shown for no switch inputs, nor for an unreadable count.
  // Mended: no switch inputs was passed over without a word.
  group->Edit_Binary->setText("0");
  group->ButtonBinaryClick();
  // A negative count is refused the same way as zero, with its value in the message.
  group->Edit_Binary->setText("-4");
  group->ButtonBinaryClick();
  const auto boxes = ui.PromptsOf(Kind::Message);
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[boxes.size() - 2].text, "开关量个数为0，没有开关量可设置");
  EXPECT_EQ(boxes.back().text, "开关量个数为-4，没有开关量可设置");
  // A count that is not a number opens no dialog, so the modal count stays at 2.
  group->Edit_Analog->setText("x");
  group->ButtonAnalogClick();
  EXPECT_EQ(ui.PromptsOf(Kind::Modal).size(), 2u);
  // Cancelling the group leaves the config as it was before the group opened, page count included.
  group->ButtonCancelClick();
  EXPECT_NE(group->result(), QDialog::Accepted);
  testing_support::ExpectSameChannelSettings(state.config, before);
}

TEST_F(FormChannelDialogsTest, SubDialogOkWritesThePageCountItsPagesWereKeptBelow) {
  // Channel 2 and switch 1 start on page 2, while the page count typed below is 2.
  state.config.AnalogChannelTable[2].ChnPageNo = 2;
  state.config.SwitchChannelTable[1].SWPageNo = 2;
  auto group = OpenGroup();
  group->Edit_TotalPages->setText("2");
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& channel = dynamic_cast<TFormChannel&>(d);
    channel.ButtonOKClick();
    return ResultOf(channel);
  });
  group->ButtonAnalogClick();
  // The channel dialog's OK writes the count typed in the group and brings channel 2's page down
  // from 2 to 1.
  EXPECT_EQ(state.config.TotalPages, 2);
  EXPECT_EQ(state.config.AnalogChannelTable[2].ChnPageNo, 1);

  // A page count beyond the page tables is brought within them.
  group->Edit_TotalPages->setText("5000");
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& bin = dynamic_cast<TFormBin&>(d);
    bin.ButtonOKClick();
    return ResultOf(bin);
  });
  group->ButtonBinaryClick();
  // 5000 is brought down to 292. Switch 1's page 2 is now within range and stays.
  EXPECT_EQ(state.config.TotalPages, 292);
  EXPECT_EQ(state.config.SwitchChannelTable[1].SWPageNo, 2);

  // A refused channel OK writes neither the table nor the page count.
  group->Edit_TotalPages->setText("1");
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& channel = dynamic_cast<TFormChannel&>(d);
    channel.Grid_Channel->Cells().EditCell(1, kChnRowCoeA, "a");
    channel.ButtonOKClick();
    return ResultOf(channel);
  });
  group->ButtonAnalogClick();
  // 292 and page 1 are the values left by the earlier OKs.
  EXPECT_EQ(state.config.TotalPages, 292);
  EXPECT_EQ(state.config.AnalogChannelTable[2].ChnPageNo, 1);
}

// Shown with two decimals, the frequency and the temperature used to be read
// back on OK, so merely viewing them changed them.
TEST_F(FormChannelDialogsTest, GroupOkReadsFrequencyAndTemperatureOnlyWhenChanged) {
  // 0.004 shows as "0.00" and 20.125 as "20.13", so reading those texts back would store 0 and
  // 20.13.
  state.config.ACFrq = 0.004f;
  state.config.EnvTemp = 20.125f;
  auto group = OpenGroup();
  group->Edit_ACFrq->setText("0.00");
  group->EditEnvTemp->setText("20.13");
  group->KeepOpeningTexts();  // as the opener shows them
  group->ButtonOKClick();
  ASSERT_EQ(group->result(), QDialog::Accepted);
  EXPECT_EQ(state.config.ACFrq, 0.004f);
  EXPECT_EQ(state.config.EnvTemp, 20.125f);

  // Only the edited frequency is read back. The temperature text still matches the kept one, so
  // 20.125 stays.
  group->Edit_ACFrq->setText("60");
  group->ButtonOKClick();
  EXPECT_EQ(state.config.ACFrq, 60.0f);
  EXPECT_EQ(state.config.EnvTemp, 20.125f);
}

TEST_F(FormChannelDialogsTest, GroupOkRefusesARowTheCardCannotTake) {
  // Channels 0 and 1 both at kMaxMultiFreq make rows the card cannot take. Group OK refuses them,
  // and the page count 2 typed below is not written either.
  state.config.AnalogChannelTable[0].MultiFreq = kMaxMultiFreq;
  state.config.AnalogChannelTable[1].MultiFreq = kMaxMultiFreq;
  const LiveConfig before = state.config;
  auto group = OpenGroup();
  group->Edit_TotalPages->setText("2");
  group->ButtonOKClick();
  EXPECT_NE(group->result(), QDialog::Accepted);
  ASSERT_EQ(ui.PromptsOf(Kind::Message).size(), 1u);
  EXPECT_EQ(ui.prompts.back().caption, "不允许退出");
  testing_support::ExpectSameChannelSettings(state.config, before);
}

TEST_F(FormChannelDialogsTest, OpenersRefuseCountsThatAreNotNumbers) {
  auto group = OpenGroup();
  // "abc" and "4x" are refused whole; a leading digit does not make "4x" a count.
  group->Edit_Binary->setText("abc");
  group->ButtonBinaryClick();
  group->Edit_Analog->setText("4x");
  group->ButtonAnalogClick();
  group->Edit_Binary->setText("0");  // no switch inputs: nothing to show, said
  group->ButtonBinaryClick();
  // None of the three opens a modal dialog, and each gets a message naming the field and its text.
  EXPECT_TRUE(ui.PromptsOf(Kind::Modal).empty());
  const auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].text, "开关量个数: 'abc' 不是有效的整数值");
  EXPECT_EQ(messages[1].text, "模拟通道数: '4x' 不是有效的整数值");
  EXPECT_EQ(messages[2].text, "开关量个数为0，没有开关量可设置");
}

TEST_F(FormChannelDialogsTest, AnalogOpenerFillsTheGridsAndOkStoresTheEdits) {
  // With SetMultiFreq present, the multiplier 4 typed below is accepted.
  state.driver.Entries.SetMultiFreq = AcceptMultiFreq;
  auto group = OpenGroup();
  // With three analog channels, the channel grid has a heading column plus three channel columns,
  // 4 in all, and 13 rows.
  group->Edit_Analog->setText("3");
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& channel = dynamic_cast<TFormChannel&>(d);
    channel.FormActivate();
    channel.FormShow();
    platform::CellGrid& cells = channel.Grid_Channel->Cells();
    EXPECT_EQ(cells.ColCount(), 4);
    EXPECT_EQ(cells.RowCount(), 13);
    // Channel 1's coefficients: 0.1, and 1.2345678 shown to seven significant digits as 1.234568.
    EXPECT_EQ(cells.Cell(2, kChnRowCoeA), "0.1");
    EXPECT_EQ(cells.Cell(2, kChnRowCoeB), "1.234568");
    EXPECT_EQ(cells.Cell(2, kChnRowMultiFreq), "1");
    EXPECT_EQ(channel.Grid_Analog->Cells().Cell(3, 1), "2");
    EXPECT_EQ(channel.LabelChnProp->text(), QStringLiteral("通道0: 直流通道; 压缩记录方式：区间中点值"));
    // Column 3 is channel 2. The click picks it for the label, and the double click moves its type
    // to the counting type, stored as ChnIDDC 2.
    cells.SetCurrent(3, kChnRowType);
    channel.Grid_ChannelClick();
    channel.Grid_ChannelDblClick();  // 直流 -> 计数
    EXPECT_EQ(channel.LabelChnProp->text(), QStringLiteral("通道2: (0~4095)计数通道; 压缩记录方式：区间中点值"));
    cells.EditCell(3, kChnRowMultiFreq, "4");
    channel.ButtonOKClick();
    return ResultOf(channel);
  });
  group->ButtonAnalogClick();
  // After the analog OK, the group's Edit_Group shows 3.
  EXPECT_EQ(group->Edit_Group->text(), "3");
  const LiveConfig& c = state.config;
  EXPECT_EQ(c.AnalogChannelTable[2].ChnIDDC, 2);
  EXPECT_EQ(c.AnalogChannelTable[2].MultiFreq, 4);
  // Channel 1 was not edited, so its coefficients keep every bit even though the grid showed
  // 1.234568.
  EXPECT_EQ(testing_support::Bits(c.AnalogChannelTable[1].ChnCoeA), testing_support::Bits(0.1f));
  EXPECT_EQ(testing_support::Bits(c.AnalogChannelTable[1].ChnCoeB), testing_support::Bits(1.2345678f));
}

TEST_F(FormChannelDialogsTest, RefusedChannelOkKeepsTheDialogOpenAndTheTablesAsTheyWere) {
  auto group = OpenGroup();
  const LiveConfig before = state.config;
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& channel = dynamic_cast<TFormChannel&>(d);
    // The name edit in column 1 is valid, but the bad B in column 3 refuses the whole OK. The
    // message names channel 2, the channel of column 3.
    channel.Grid_Channel->Cells().EditCell(1, kChnRowName, "改");
    channel.Grid_Channel->Cells().EditCell(3, kChnRowCoeB, "b");
    channel.ButtonOKClick();
    EXPECT_NE(channel.result(), QDialog::Accepted);
    return ResultOf(channel);
  });
  group->ButtonAnalogClick();
  const auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "通道2系数B: 'b' 不是有效的浮点数值");
  testing_support::ExpectSameChannelSettings(state.config, before);
}

TEST_F(FormChannelDialogsTest, RefusedSwitchOkKeepsTheDialogOpenAndTheTableAsItWas) {
  auto group = OpenGroup();
  group->Edit_TotalPages->setText("2");
  const LiveConfig before = state.config;
  ui.modalAnswers.push_back([](platform::ModalDialog& d) {
    auto& bin = dynamic_cast<TFormBin&>(d);
    bin.Grid_Binary->Cells().EditCell(kSwitchColName, 1, "改");
    // Row 2 is switch 1, whose negative record time refuses OK; switch 0's valid name edit on row
    // 1 is dropped with it.
    bin.Grid_Binary->Cells().EditCell(kSwitchColRecordTime, 2, "-100");
    bin.ButtonOKClick();
    EXPECT_NE(bin.result(), QDialog::Accepted);
    return ResultOf(bin);
  });
  group->ButtonBinaryClick();
  const auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "开关量通道1记录时间ms不能为负数！");
  EXPECT_EQ(messages[0].caption, "警告");
  testing_support::ExpectSameChannelSettings(state.config, before);  // the page count included
}

TEST_F(FormChannelDialogsTest, RefusedGroupOkWritesNothing) {
  auto group = OpenGroup();
  const LiveConfig before = state.config;
  // Frequency and page count are edited validly, but the switch count "many" refuses OK, so
  // neither is written.
  group->Edit_ACFrq->setText("60");
  group->Edit_TotalPages->setText("5");
  group->Edit_Binary->setText("many");
  group->ButtonOKClick();
  EXPECT_NE(group->result(), QDialog::Accepted);
  ASSERT_EQ(ui.PromptsOf(Kind::Message).size(), 1u);
  EXPECT_EQ(ui.prompts.back().text, "开关量个数: 'many' 不是有效的整数值");
  testing_support::ExpectSameChannelSettings(state.config, before);
}

TEST_F(FormChannelDialogsTest, DoubleClickOnAHeadingChangesNoCell) {
  auto group = OpenGroup();
  TFormChannel& channel = group->FormChannel();
  // Fills the channel grid from the tables without opening the dialog.
  channel.FillFromTables(2, 3);
  platform::CellGrid& cells = channel.Grid_Channel->Cells();
  cells.SetCurrent(1, kChnRowType);
  // Column 1 is current, but a double click on column 0 is ignored.
  emit channel.Grid_Channel->CellDoubleClicked(0, kChnRowType);  // the row's heading
  EXPECT_EQ(cells.Cell(1, kChnRowType), "直流");
  emit channel.Grid_Channel->CellDoubleClicked(1, kChnRowType);
  EXPECT_EQ(cells.Cell(1, kChnRowType), "计数");

  TFormBin& bin = group->FormBin();
  bin.FillFromTable(2, 3);
  bin.Grid_Binary->Cells().SetCurrent(2, 1);
  // Row 0 is the switch grid's heading row. A double click there changes neither the heading nor
  // switch 0's cell below it.
  emit bin.Grid_Binary->CellDoubleClicked(2, 0);
  EXPECT_EQ(bin.Grid_Binary->Cells().Cell(2, 1), "不启动");
  EXPECT_EQ(bin.Grid_Binary->Cells().Cell(2, 0), "启动标志");
}

TEST_F(FormChannelDialogsTest, PlacesAndColumnWidthsAreKept) {
  // A stored width is applied when the grid opens.
  registry.WriteInt32(kChannelDialogsSizeKey, "FormBin_GridColWidth3", 150);
  registry.WriteInt32(kChannelDialogsSizeKey, "FormBin_GridColWidth4", 0);  // unusable: the default stays
  {
    auto group = OpenGroup();
    platform::CellGrid& cells = group->FormBin().Grid_Binary->Cells();
    EXPECT_EQ(cells.ColWidth(3), 150);
    EXPECT_EQ(cells.ColWidth(4), 64);
    // A width changed while open is written when the group is destroyed at the end of this scope.
    cells.SetColWidth(1, 123);
  }
  EXPECT_EQ(registry.ReadInt32(kChannelDialogsSizeKey, "FormBin_GridColWidth1"), 123);
  // Columns that were never changed are written too, with their default of 64.
  EXPECT_EQ(registry.ReadInt32(kChannelDialogsSizeKey, "FormBin_GridColWidth8"), 64);
  // Each of the three dialogs also keeps its place and size.
  for (const char* name : {"FormGroup_Width", "FormBin_Height", "FormChannel_Top"}) {
    EXPECT_TRUE(registry.ReadInt32(kChannelDialogsSizeKey, name).has_value()) << name;
  }
}

}  // namespace
