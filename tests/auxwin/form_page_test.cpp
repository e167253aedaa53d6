// The universal page dialog as a window: its controls, the modal exchange
// through the scratch page, page files, the recent list and the algorithm
// fill.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "auxwin/FormPage.h"
#include "common/write_failure_expect.h"
#include "platform/MemoryRegistry.h"
#include "platform/ScriptedUiHost.h"

namespace {

using namespace quelvar;
using Kind = platform::ScriptedUiHost::Kind;

// Registry key under which the dialog keeps its recent page files, as RecentPageFile0 and on, read
// back by a new dialog.
const std::string kFormSizeKey = "\\SOFTWARE\\QuelvarTorque\\FormSize";

// A card of 8 analog channels and 3 switch inputs; the dialog as its
// opener shows it with a page of analog 5, 6 and switch input 2.
class FormPageTest : public ::testing::Test {
 protected:
  // Live configuration and scratch page that the dialog fills itself from on activation and writes
  // back on OK.
  AppState state;
  // In-memory registry shared by every dialog a test builds, so a dialog rebuilt in the same test
  // reads what the last one wrote.
  platform::MemoryRegistry registry;
  // Scripted UI host: every message and file prompt is recorded in prompts, and file prompts take
  // their answers from fileAnswers in order. With fileAnswers empty, a save prompt ends as
  // cancelled, as the last press of the save test expects.
  platform::ScriptedUiHost ui;
  std::unique_ptr<TFormPage> form;
  // Scratch directory of this test alone for page files; TearDown removes it with everything in
  // it.
  std::filesystem::path dir;

  void SetUp() override {
    // Process id and test name both go into the name, so concurrent runs and separate tests never
    // share page files.
    dir = std::filesystem::path(testing::TempDir()) / ("quelvar-formpage-" + std::to_string(getpid()) + "-" +
                                                       testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    // Configuration is set before the dialog is built and activated, because FormActivate takes
    // channel names and counts from it.
    LiveConfig& c = state.config;
    c.Analog_Num = 8;
    c.SW_Num = 3;
    for (int i = 0; i < 8; ++i) c.AnalogChannelTable[i].ChnName = "Ua" + std::to_string(i);
    for (int i = 0; i < 3; ++i) c.SwitchChannelTable[i].SWName = "Kb" + std::to_string(i);
    // Channels holds the analog entries first and the switch entries after them, from index
    // AnalogCount on: here 5, 6 at indices 0 and 1, then switch input 2 at index 2.
    state.UniversalPage.AnalogCount = 2;
    state.UniversalPage.SwitchCount = 1;
    state.UniversalPage.Channels[0] = 5;
    state.UniversalPage.Channels[1] = 6;
    state.UniversalPage.Channels[2] = 2;
    form = std::make_unique<TFormPage>(state, registry, ui);
    // Activation fills both count edits, both grids and the look-up combos from state; no test
    // sees a filled dialog without it.
    form->FormActivate();
  }
  void TearDown() override {
    // The dialog goes first: destroying it writes the recent list to the registry, and it must not
    // outlive the files it names.
    form.reset();
    std::filesystem::remove_all(dir);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }
  // Row 0 of each grid is its heading row, so the data rows start at 1; each cell is read through
  // the dialog's own Cell.
  std::vector<std::string> Column(const QTableWidget* grid, int column) const {
    std::vector<std::string> out;
    for (int row = 1; row < grid->rowCount(); ++row) out.push_back(form->Cell(grid, row, column));
    return out;
  }
  // Takes a zero-based data row and writes column 2, the channel number, of grid row row + 1, just
  // below the heading.
  void Type(QTableWidget* grid, int row, const char* text) {
    grid->item(row + 1, 2)->setText(QString::fromUtf8(text));  // as the user's edit does
  }
  // Reads the whole file in binary mode, so the CR LF line ends survive the comparison.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(FormPageTest, ControlsCarryTheirNamesCaptionsAndHints) {
  EXPECT_EQ(form->objectName(), "FormPage");
  EXPECT_EQ(form->windowTitle(), QStringLiteral("选择万能页显示通道"));
  // Each entry pairs a button with the caption and tooltip hint it must show.
  const std::tuple<QPushButton*, const char*, const char*> buttons[] = {
      {form->ButtonOK, "确定", "退出,使用当前配置"},  {form->ButtonCancel, "取消", "退出,放弃当前修改"},
      {form->ButtonRestore, "恢复", "恢复原先配置"},  {form->ButtonSave, "存配置", "当前配置存入文件"},
      {form->ButtonRead, "读配置", "从文件读出配置"}, {form->ButtonAlgorithm, "算法n", "选择启动算法n所涉及通道"}};
  for (const auto& [button, caption, hint] : buttons) {
    EXPECT_EQ(button->text().toStdString(), caption);
    EXPECT_EQ(button->toolTip().toStdString(), hint);
  }
  // OK is the default button, so Enter in the dialog presses it.
  EXPECT_TRUE(form->ButtonOK->isDefault());
  EXPECT_EQ(form->Label1->text(), QStringLiteral("模拟量通道数"));
  EXPECT_EQ(form->Label2->text(), QStringLiteral("开关量通道数"));
  EXPECT_EQ(form->Label3->text(), QStringLiteral("查询模拟量"));
  EXPECT_EQ(form->LabelBinary->text(), QStringLiteral("查询开关量"));
  EXPECT_EQ(form->Label4->text(), QStringLiteral("最近配置文件"));
  EXPECT_EQ(form->ComboBoxRecentFile->toolTip(), QStringLiteral("双击打开文件"));
  EXPECT_EQ(form->GridAnalog->toolTip(), QStringLiteral("有右键菜单"));
  EXPECT_EQ(form->menuIncChn->text(), QStringLiteral("以第1通道为准顺序增加通道号"));
  EXPECT_EQ(form->menuIncBinChn->text(), QStringLiteral("以第1通道为准顺序增加通道号"));
  // The switch grid's heading row carries the three column titles: position, name, channel number.
  EXPECT_EQ(form->Cell(form->GridBin, 0, 0), "显示顺序");
  EXPECT_EQ(form->Cell(form->GridBin, 0, 1), "通道名称");
  EXPECT_EQ(form->Cell(form->GridBin, 0, 2), "通道号");
}

TEST_F(FormPageTest, ActivationShowsThePageWithPositionsNamesAndLookUps) {
  EXPECT_EQ(form->EditAnalogNum->text(), "2");
  EXPECT_EQ(form->EditBinNum->text(), "1");
  // Column 0 holds the display position, column 1 the name looked up from the configuration,
  // column 2 the channel number.
  EXPECT_EQ(Column(form->GridAnalog, 0), (std::vector<std::string>{"0", "1"}));
  EXPECT_EQ(Column(form->GridAnalog, 1), (std::vector<std::string>{"Ua5", "Ua6"}));
  EXPECT_EQ(Column(form->GridAnalog, 2), (std::vector<std::string>{"5", "6"}));
  // The switch list's positions go on after the analog list.
  EXPECT_EQ(Column(form->GridBin, 0), (std::vector<std::string>{"2"}));
  EXPECT_EQ(Column(form->GridBin, 1), (std::vector<std::string>{"Kb2"}));
  // One combo entry per configured analog channel, as "index: name"; index 3 shows Ua3.
  ASSERT_EQ(form->ComboBoxAnalog->count(), 8);
  EXPECT_EQ(form->ComboBoxAnalog->itemText(3), QStringLiteral("3: Ua3"));
  EXPECT_EQ(form->ComboBoxAnalog->currentIndex(), 0);
  EXPECT_EQ(form->ComboBoxBinary->itemText(2), QStringLiteral("2: Kb2"));
  EXPECT_TRUE(form->EditBinNum->isEnabled());

  // With no switch inputs configured, a new activation disables the switch count edit and shows 0,
  // with no data rows left.
  state.config.SW_Num = 0;
  form->FormActivate();
  EXPECT_FALSE(form->EditBinNum->isEnabled());
  EXPECT_EQ(form->EditBinNum->text(), "0");
  EXPECT_EQ(form->GridBin->rowCount(), 1);  // the heading row stays
}

TEST_F(FormPageTest, EditsAreCheckedAtOnceAndOkWritesThePage) {
  // 57 lies beyond channels 0..7 of the card and is shown as 7, with the name column following to
  // Ua7 at once.
  Type(form->GridAnalog, 0, "57");
  EXPECT_EQ(form->Cell(form->GridAnalog, 1, 2), "7");
  EXPECT_EQ(form->Cell(form->GridAnalog, 1, 1), "Ua7");
  // The count takes effect only when the edit is left, which grows the analog grid to three rows.
  form->EditAnalogNum->setText("3");
  form->EditAnalogNumExit();
  // Text that is no number stays on show, and the name column keeps what it had.
  Type(form->GridAnalog, 2, "x");
  EXPECT_EQ(form->Cell(form->GridAnalog, 3, 2), "x");
  EXPECT_EQ(form->Cell(form->GridAnalog, 3, 1), "Ua2");
  EXPECT_EQ(form->Cell(form->GridBin, 1, 0), "3");  // the switch list moved down one place
  // A whole number is typed again before OK, so the check lets OK through.
  Type(form->GridAnalog, 2, "2");
  form->ButtonOKClick();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  const UniversalPageRecord& page = state.UniversalPage;
  EXPECT_EQ(page.AnalogCount, 3);
  EXPECT_EQ(page.SwitchCount, 1);
  // Three analog entries 7, 6, 2, then the switch entry 2 at index 3, since the switch part starts
  // at AnalogCount.
  EXPECT_EQ((std::vector<int32_t>{page.Channels[0], page.Channels[1], page.Channels[2], page.Channels[3]}),
            (std::vector<int32_t>{7, 6, 2, 2}));
}

// A channel typed as 123.456 was shown, then taken as its row's channel
// (0) on OK. A cell that is no whole number now stops OK and the save,
// naming its place on the page, and nothing is taken or written.
TEST_F(FormPageTest, MendedAChannelThatIsNoWholeNumberIsRefusedByItsPlace) {
  // Two switch rows, so GridBin data row 1 exists; with two analog rows before it, its position is
  // 2 + 1 = 3.
  form->EditBinNum->setText("2");
  form->EditBinNumExit();
  struct Case {
    QTableWidget* grid;
    int row;
    const char* text;
    const char* message;
  };
  // Each message names the display position, not the grid row: analog rows 0 and 1 are positions 0
  // and 1, and switch row 1 is position 3.
  const Case cases[] = {
      {form->GridAnalog, 0, "123.456", "显示顺序0的通道号: '123.456' 不是有效的整数值"},
      {form->GridAnalog, 1, "x", "显示顺序1的通道号: 'x' 不是有效的整数值"},
      {form->GridBin, 1, "", "显示顺序3的通道号: '' 不是有效的整数值"},
  };
  // Snapshot of the page, compared byte for byte after each refused press.
  const UniversalPageRecord before = state.UniversalPage;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Restore clears the last case's bad text, but it also brings the switch count back to the
    // page's 1, so the second switch row is added again.
    form->ButtonRestoreClick();
    form->EditBinNum->setText("2");
    form->EditBinNumExit();
    Type(c.grid, c.row, c.text);
    EXPECT_EQ(form->Cell(c.grid, c.row + 1, 2), c.text) << "the typed text stays on show";
    // OK and Save both run the same check, and each must refuse with one message.
    for (const auto& press : {std::function<void()>([&] { form->ButtonOKClick(); }),
                              std::function<void()>([&] { form->ButtonSaveClick(); })}) {
      // Prompts are cleared before each press, so exactly the one message from this press is
      // counted.
      ui.prompts.clear();
      press();
      const auto messages = ui.PromptsOf(platform::ScriptedUiHost::Kind::Message);
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, c.message);
      EXPECT_TRUE(ui.PromptsOf(platform::ScriptedUiHost::Kind::SaveFile).empty()) << "no file is asked for";
      EXPECT_NE(form->result(), QDialog::Accepted);
      EXPECT_EQ(0, std::memcmp(&state.UniversalPage, &before, sizeof before)) << "nothing is taken";
    }
  }
}

TEST_F(FormPageTest, CancelAndRestoreLeaveTheScratchPageAsItWas) {
  // Restore reloads the grids from the scratch page, dropping both the typed 0 and the third
  // switch count.
  const UniversalPageRecord before = state.UniversalPage;
  form->EditBinNum->setText("3");
  form->EditBinNumExit();
  Type(form->GridAnalog, 1, "0");
  form->ButtonRestoreClick();
  EXPECT_EQ(Column(form->GridAnalog, 2), (std::vector<std::string>{"5", "6"}));
  // One heading row plus the page's single switch row.
  EXPECT_EQ(form->GridBin->rowCount(), 2);
  Type(form->GridAnalog, 1, "0");
  // Cancel rejects the dialog, and the scratch page keeps its channels and counts.
  form->ButtonCancelClick();
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(state.UniversalPage.Channels, before.Channels);
  EXPECT_EQ(state.UniversalPage.AnalogCount, before.AnalogCount);
}

TEST_F(FormPageTest, SavingWritesThePageFileAndRemembersIt) {
  // The switch count is set to 0 so the file holds only the two analog channels.
  const std::string path = Path("two.vpc");
  form->EditBinNum->setText("0");
  form->EditBinNumExit();
  ui.fileAnswers.push_back(path);
  form->ButtonSaveClick();
  // Format: a VPC header line, then "analog-count switch-count", then one channel number per line,
  // each line ended by CR LF.
  EXPECT_EQ(Bytes(path), "VPC\r\n2 0\r\n5\r\n6\r\n");
  const auto asked = ui.PromptsOf(Kind::SaveFile);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].file.title, "指定要保存的万能页配置文件名");
  EXPECT_EQ(asked[0].file.defaultExt, "VPC");
  EXPECT_EQ(asked[0].file.filter, "万能页配置文件 (*.vpc)|*.vpc|所有文件 (*.*)|*.*");
  // A successful save puts the file on the recent list.
  EXPECT_EQ(form->RecentFiles(), (std::vector<std::string>{path}));

  // A file that cannot be made: the program's message, naming the file and
  // the reason; nothing remembered.
  ui.fileAnswers.push_back(Path("missing-dir/x.vpc"));
  form->ButtonSaveClick();
  const auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(test::NamesWriteFailure(messages[0].text, "不能创建新文件!", Path("missing-dir/x.vpc"), ENOENT));
  EXPECT_EQ(messages[0].caption, "打开配置文件错误");
  // The failure box offers OK and Cancel, and the recent list stays at the one saved file.
  EXPECT_EQ(messages[0].buttons, platform::MsgButtons::OkCancel);
  EXPECT_EQ(form->RecentFiles().size(), 1u);
  // Cancelled: nothing at all.
  form->ButtonSaveClick();
  EXPECT_EQ(ui.PromptsOf(Kind::Message).size(), 1u);
}

TEST_F(FormPageTest, ReadingAFileFillsTheListsAndARefusedFileChangesNothing) {
  const std::string good = Path("good.vpc");
  // Three analog channels 1, 9, 0 and two switch channels 2, 1.
  std::ofstream(good, std::ios::binary) << "VPC\r\n3 2\r\n1\r\n9\r\n0\r\n2\r\n1\r\n";
  ui.fileAnswers.push_back(good);
  form->ButtonReadClick();
  // The row given 9 keeps the 6 it showed before the read.
  EXPECT_EQ(Column(form->GridAnalog, 2), (std::vector<std::string>{"1", "6", "0"}));  // 9 is no channel
  EXPECT_EQ(Column(form->GridBin, 2), (std::vector<std::string>{"2", "1"}));
  EXPECT_EQ(form->EditAnalogNum->text(), "3");
  EXPECT_EQ(ui.PromptsOf(Kind::OpenFile).at(0).file.title, "选定要读取的万能页配置文件");
  EXPECT_EQ(form->RecentFiles(), (std::vector<std::string>{good}));

  // Mended: a refused file was passed over without a word; the box says why
  // and names it.
  const struct {
    const char* bytes;  // nullptr: no file there
    const char* said;
  } refused[] = {
      {"VPC2\r\n1 0\r\n3\r\n", "文件头标志错误!"},
      {"VPC\r\n3 0\r\n1\r\n", "文件不完整!"},
      {"VPC\r\n-1 0\r\n", "文件中的通道数不对!"},
      {"VPC\r\n1 0\r\nx\r\n", "文件中的通道号不是整数!"},
      {nullptr, "不能读取文件!"},
  };
  // After each refused file the grids, the switch rows (heading plus two) and the recent list stay
  // as the good read left them. The one message is the reason, a line break, then the path.
  for (const auto& r : refused) {
    // A nullptr case writes nothing, so its path names a file that was never made.
    const std::string bad = Path(r.bytes != nullptr ? "bad.vpc" : "missing.vpc");
    if (r.bytes != nullptr) std::ofstream(bad, std::ios::binary) << r.bytes;
    ui.prompts.clear();
    ui.fileAnswers.push_back(bad);
    form->ButtonReadClick();
    EXPECT_EQ(Column(form->GridAnalog, 2), (std::vector<std::string>{"1", "6", "0"})) << r.said;
    EXPECT_EQ(form->GridBin->rowCount(), 3) << r.said;
    EXPECT_EQ(form->RecentFiles().size(), 1u) << r.said;
    const auto boxes = ui.PromptsOf(Kind::Message);
    ASSERT_EQ(boxes.size(), 1u) << r.said;
    EXPECT_EQ(boxes[0].text, std::string(r.said) + "\n" + bad);
  }

  // The recent list's double click reads the named file and leaves the list.
  form->ButtonRestoreClick();
  form->ComboBoxRecentFile->setCurrentIndex(0);
  form->ComboBoxRecentFileDblClick();
  EXPECT_EQ(Column(form->GridAnalog, 2), (std::vector<std::string>{"1", "6", "0"}));
  // Reading a file already on the list does not add it a second time.
  EXPECT_EQ(form->RecentFiles().size(), 1u);
}

TEST_F(FormPageTest, TheSixLastPageFilesComeBackAfterARestart) {
  // Seven saves of distinct files; the list keeps the six newest, so p1 falls off.
  for (int i = 1; i <= 7; ++i) {
    ui.fileAnswers.push_back(Path(("p" + std::to_string(i) + ".vpc").c_str()));
    form->ButtonSaveClick();
  }
  std::vector<std::string> expected;
  for (int i = 2; i <= 7; ++i) expected.push_back(Path(("p" + std::to_string(i) + ".vpc").c_str()));
  EXPECT_EQ(form->RecentFiles(), expected);
  // Destroying the dialog writes the list, the oldest entry p2 under RecentPageFile0.
  form.reset();
  EXPECT_EQ(registry.ReadString(kFormSizeKey, "RecentPageFile0"), expected[0]);
  // A new dialog on the same registry reads the six entries back in the same order.
  form = std::make_unique<TFormPage>(state, registry, ui);
  EXPECT_EQ(form->RecentFiles(), expected);
  // Index 5 is the last of the six entries.
  EXPECT_EQ(form->ComboBoxRecentFile->currentIndex(), 5);  // the newest
}

TEST_F(FormPageTest, TheAlgorithmButtonFillsTheListsFromThePickedAlgorithm) {
  // The button stays disabled until a chooser is set.
  EXPECT_FALSE(form->ButtonAlgorithm->isEnabled()) << "no picker yet";
  int asked = 0;
  std::optional<std::string> answer = "7";
  // The chooser counts its calls and returns answer; an empty optional stands for the picker
  // closed without a choice.
  form->SetAlgorithmChooser([&] {
    ++asked;
    return answer;
  });
  EXPECT_TRUE(form->ButtonAlgorithm->isEnabled());

  // With no algorithm defined, a message explains the refusal and the chooser is never called.
  state.config.Algorithm_Num = 0;
  form->ButtonAlgorithmClick();
  const auto messages = ui.PromptsOf(Kind::Message);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "因为未定义启动/触发算法");
  EXPECT_EQ(messages[0].caption, "不能选择算法");
  EXPECT_EQ(asked, 0);

  state.config.Algorithm_Num = 2;
  // Index 1 is the second and last algorithm: three used channels 0, 1, 2, associated analog
  // channels 7 and 4, and associated switch input 1.
  AlgorithmConfig& a = state.config.AlgorithmTable[1];  // "7" is limited to the last one
  a.UsedChn = 3;
  a.Channel[0] = 0;
  a.Channel[1] = 1;
  a.Channel[2] = 2;
  a.AssAnalogChnNum = 2;
  a.AssAnalogChn[0] = 7;
  a.AssAnalogChn[1] = 4;
  a.AssSWChnNum = 1;
  a.AssSWChn[0] = 1;
  form->ButtonAlgorithmClick();
  // The used channels come first, then the associated analog ones: 0, 1, 2, 7, 4.
  EXPECT_EQ(Column(form->GridAnalog, 2), (std::vector<std::string>{"0", "1", "2", "7", "4"}));
  EXPECT_EQ(Column(form->GridBin, 2), (std::vector<std::string>{"1"}));
  // Closed without OK: nothing changes.
  answer.reset();
  form->EditAnalogNum->setText("1");
  form->EditAnalogNumExit();
  form->ButtonAlgorithmClick();
  EXPECT_EQ(form->GridAnalog->rowCount(), 2);
}

TEST_F(FormPageTest, ThePopUpFillsConsecutiveChannels) {
  form->EditAnalogNum->setText("5");
  form->EditAnalogNumExit();
  Type(form->GridAnalog, 0, "6");
  form->menuIncChn->trigger();
  // From 6 the numbers count up and wrap at the 8 analog channels: 6, 7, then 8 wraps to 0, then
  // 1, 2.
  EXPECT_EQ(Column(form->GridAnalog, 2), (std::vector<std::string>{"6", "7", "0", "1", "2"}));
  form->EditBinNum->setText("3");
  form->EditBinNumExit();
  Type(form->GridBin, 0, "1");
  form->menuIncBinChn->trigger();
  // Switch inputs wrap at 3: 1, 2, then 3 wraps to 0.
  EXPECT_EQ(Column(form->GridBin, 2), (std::vector<std::string>{"1", "2", "0"}));
}

}  // namespace

// Fault: at its designed 486 x 325 each list cut its channel-number column,
// the one the page is made of.
TEST_F(FormPageTest, TheChannelColumnWasCutAtTheDesignedSizeNowBothListsShowItWhole) {
  // A long name at channel 7 to check that its cell's tooltip carries the whole name.
  state.config.AnalogChannelTable[7].ChnName = "A rather long channel name";
  // Eight analog rows, more than the list shows at this size, so the vertical bar appears and
  // takes width from the viewport.
  state.UniversalPage.AnalogCount = 8;  // more rows than the list shows: a vertical bar
  for (int k = 0; k < 8; ++k) state.UniversalPage.Channels[k] = k;
  // Restore loads the changed page into the grids before the window is shown.
  form->ButtonRestoreClick();
  form->show();
  QApplication::processEvents();
  // The window opens at its designed 486 x 325, the size at which the column widths are checked.
  ASSERT_EQ(form->size(), QSize(486, 325));
  for (const QTableWidget* grid : {form->GridAnalog, form->GridBin}) {
    const std::string which = grid->objectName().toStdString();
    // The right edge of column 2 lies within the viewport, so the channel number column is fully
    // in view.
    EXPECT_LE(grid->columnViewportPosition(2) + grid->columnWidth(2), grid->viewport()->width()) << which;
    // Columns 0 and 2 are each at least as wide as their heading text in the grid's font.
    EXPECT_GE(grid->columnWidth(2), grid->fontMetrics().horizontalAdvance(QStringLiteral("通道号"))) << which;
    EXPECT_GE(grid->columnWidth(0), grid->fontMetrics().horizontalAdvance(QStringLiteral("显示顺序"))) << which;
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << which;
  }
  EXPECT_TRUE(form->GridAnalog->verticalScrollBar()->isVisible());
  // A name cut by its column is whole in its tooltip.
  EXPECT_EQ(form->GridAnalog->item(8, 1)->toolTip().toStdString(), "A rather long channel name");
  // A column the user widens keeps its width, though a scroll bar comes.
  form->GridAnalog->setColumnWidth(1, 300);
  QApplication::processEvents();
  EXPECT_EQ(form->GridAnalog->columnWidth(1), 300);
}
