// The device data panel as a window: filled from the settings, edited,
// sent through the simulated driver, kept with OK; the main window's
// command and the automatic send at start-up.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/qt/StringGrid.h"
#include "setup/FormIOCtl.h"
#include "shell/DriverBinding.h"

namespace {

using namespace quelvar;
namespace fs = std::filesystem;

// Tests TFormIOCtl on the fixture's shared state and registry. SetUp seeds LiveConfig with two
// data bytes and a three-byte reply size. Each test calls ShowSettings to fill the widgets, then
// edits and clicks, and checks the grids, the status text and the config. Sends go through the
// simulated card library that BindCard loads, and each sent buffer ends up as one line of hex
// bytes in the file named by SIMCARD_IOCTL_LOG. The last tests reach the panel through the main
// window's menu command and through the Timer1Timer start-up path.
const std::string kDrivers = QUELVAR_DRIVER_DIR;

// One environment variable of the simulated card, unset again afterwards.
class ScopedEnv {
 public:
  // setenv with overwrite 1 replaces any value already set. The destructor unsets the variable
  // rather than restoring an earlier value, and name_ keeps the pointer, so the name must outlive
  // this object.
  ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
  ~ScopedEnv() { unsetenv(name_); }

 private:
  const char* name_;
};

// A file that was never created gives an empty vector, because getline fails at once. The tests
// that expect nothing to be sent rely on this.
std::vector<std::string> LogLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Returns the four columns of one grid row: position label, hex, decimal and character. Row 0 is
// the header, so byte n sits at row n+1.
std::vector<std::string> Row(const StringGrid& g, int row) {
  const platform::CellGrid& c = g.Cells();
  return {c.Cell(0, row), c.Cell(1, row), c.Cell(2, row), c.Cell(3, row)};
}

class FormIOCtlTest : public test::MainWindowFixture {
 protected:
  fs::path log;
  std::unique_ptr<ScopedEnv> logEnv;

  // The log variable is set before any form or driver call, so the simulated card writes into this
  // test's own dir. Num_IOCtl 2 matches the two IOCtlData bytes, and IOCtl_OutSize 3 asks for a
  // three-byte reply.
  void SetUp() override {
    MainWindowFixture::SetUp();
    log = dir / "ioctl.log";
    logEnv = std::make_unique<ScopedEnv>("SIMCARD_IOCTL_LOG", log.string());
    LiveConfig& c = state.config;
    c.Num_IOCtl = 2;
    c.IOCtlData = {0x0A, 0x41};
    c.IOCtl_OutSize = 3;
  }
  // An ASSERT inside a void helper returns only from the helper, so a failed load still lets the
  // calling test go on.
  void BindCard(const std::string& file = "ADCard.DLL") {
    ASSERT_TRUE(state.driver.DriverModule.Load(kDrivers + "/" + file));
    BindEntries(state.driver.DriverModule, state.driver.Entries);
    state.driver.DriverUsable = 1;
  }
};

TEST_F(FormIOCtlTest, ShowsTheStoredDataAndSaysNothingWasSentYet) {
  state.config.AutoSendIOCtl = 1;
  TFormIOCtl form(state, registry);
  form.ShowSettings();
  EXPECT_TRUE(form.CheckBoxAutoSend->isChecked());
  EXPECT_EQ(form.Edit_Num_IOCtl->text().toStdString(), "2");
  EXPECT_EQ(form.Edit_OutSize->text().toStdString(), "3");
  // Three rows: the header plus one row for each of the Num_IOCtl = 2 bytes.
  ASSERT_EQ(form.Grid_IOCtlData->Cells().RowCount(), 3);
  EXPECT_EQ(Row(*form.Grid_IOCtlData, 0), (std::vector<std::string>{"字节位置", "十六进制", "十进制", "字符"}));
  EXPECT_EQ(Row(*form.Grid_IOCtlData, 2), (std::vector<std::string>{"字节1", "41", "65", "A"}));
  EXPECT_EQ(form.StatusText(), "还未送设备数据到AD驱动程序!");
  EXPECT_FALSE(form.Grid_IOCtlData->isHidden());
  EXPECT_TRUE(form.GridOutBuf->isHidden());
}

TEST_F(FormIOCtlTest, TypingACellSetsTheOthersAndTheCountResizesTheGrid) {
  TFormIOCtl form(state, registry);
  form.ShowSettings();
  // EditCell changes only the cell itself; the Grid_IOCtlDataSetEditText calls that follow update
  // the rest of the row. Decimal 300 does not fit a byte, and the row shows FF, i.e. 255, with ÿ
  // as its character.
  form.Grid_IOCtlData->Cells().EditCell(2, 1, "300");
  form.Grid_IOCtlData->Cells().EditCell(3, 2, "A");
  form.Grid_IOCtlDataSetEditText(2, 1, "300");
  form.Grid_IOCtlDataSetEditText(3, 2, "A");
  EXPECT_EQ(Row(*form.Grid_IOCtlData, 1), (std::vector<std::string>{"字节0", "FF", "300", "ÿ"}));
  EXPECT_EQ(Row(*form.Grid_IOCtlData, 2), (std::vector<std::string>{"字节1", "41", "65", "A"}));
  form.Edit_Num_IOCtl->setText("4");
  EXPECT_EQ(form.Grid_IOCtlData->Cells().RowCount(), 5);
  EXPECT_EQ(form.Grid_IOCtlData->Cells().Cell(0, 4), "字节3");
  // A count that is no number leaves only the header row.
  form.Edit_Num_IOCtl->setText("nonsense");
  EXPECT_EQ(form.Grid_IOCtlData->Cells().RowCount(), 1);
}

TEST_F(FormIOCtlTest, ASuccessfulSendShowsTheReturnedBytes) {
  BindCard();
  TFormIOCtl form(state, registry);
  form.ShowSettings();
  form.ButtonIOCtl->click();
  EXPECT_EQ(form.StatusText(), "发送设备数据成功!");
  // Exactly the two seeded bytes go out, as the single line "0a 41".
  EXPECT_EQ(LogLines(log), (std::vector<std::string>{"0a 41"}));
  // OutSize 3 gives the header plus three reply rows. The reply's third byte is zero, shown as 00
  // with an empty character cell.
  ASSERT_EQ(form.GridOutBuf->Cells().RowCount(), 4);
  EXPECT_EQ(Row(*form.GridOutBuf, 2), (std::vector<std::string>{"字节1", "41", "65", "A"}));
  EXPECT_EQ(Row(*form.GridOutBuf, 3), (std::vector<std::string>{"字节2", "00", "0", ""}));
  EXPECT_FALSE(form.GridOutBuf->isHidden());
  EXPECT_TRUE(form.Grid_IOCtlData->isHidden());
  EXPECT_EQ(form.LabelContent->text().toStdString(), "返回专用数据内容(按字节排列)");
  // A new count brings the send grid back.
  form.Edit_Num_IOCtl->setText("1");
  EXPECT_FALSE(form.Grid_IOCtlData->isHidden());
  EXPECT_EQ(form.LabelContent->text().toStdString(), "发送专用数据内容(按字节排列)");
}

TEST_F(FormIOCtlTest, NoReplyAskedKeepsTheSendGridShown) {
  BindCard();
  TFormIOCtl form(state, registry);
  form.ShowSettings();
  // With a reply size of 0, only the grid header remains and the send grid stays up. The send
  // itself writes the typed 0 into config, without OK.
  form.Edit_OutSize->setText("0");
  form.ButtonIOCtlClick();
  EXPECT_EQ(form.StatusText(), "发送设备数据成功!");
  EXPECT_EQ(form.GridOutBuf->Cells().RowCount(), 1);
  EXPECT_FALSE(form.Grid_IOCtlData->isHidden());
  EXPECT_EQ(state.config.IOCtl_OutSize, 0);
}

TEST_F(FormIOCtlTest, AFailedSendChangesNoSetting) {
  BindCard();
  // SIMCARD_FAIL_IOCTL makes the card's call fail. The 77 typed below never reaches IOCtlData, and
  // the result grid stays hidden.
  ScopedEnv fail("SIMCARD_FAIL_IOCTL", "1");
  TFormIOCtl form(state, registry);
  form.ShowSettings();
  form.Grid_IOCtlData->Cells().EditCell(1, 1, "77");
  form.ButtonIOCtlClick();
  EXPECT_EQ(form.StatusText(), "发送设备数据失败,原因:IOCtl的参数不支持");
  EXPECT_EQ(state.config.IOCtlData, (std::vector<uint8_t>{0x0A, 0x41}));
  EXPECT_TRUE(form.GridOutBuf->isHidden());
}

// With no card bound, the driver check answers first. Once both counts are 0, the empty-data
// message wins even without a driver, so the empty check runs before the driver check.
TEST_F(FormIOCtlTest, WithoutADriverTheInterfaceIsSaidToBeMissing) {
  TFormIOCtl form(state, registry);
  form.ShowSettings();
  form.ButtonIOCtlClick();
  EXPECT_EQ(form.StatusText(), "不能使用此接口,低层驱动程序不存在!");
  form.Edit_Num_IOCtl->setText("0");
  form.Edit_OutSize->setText("0");
  form.ButtonIOCtlClick();
  EXPECT_EQ(form.StatusText(), "没有设备数据!");
}

TEST_F(FormIOCtlTest, OkKeepsTheBytesAndTheCheckBoxActsAtOnce) {
  TFormIOCtl form(state, registry);
  form.ShowSettings();
  form.Edit_Num_IOCtl->setText("3");
  form.Grid_IOCtlData->Cells().EditCell(2, 3, "7");
  form.Edit_OutSize->setText("5");
  // The click writes AutoSendIOCtl into config at once, before OK.
  form.CheckBoxAutoSend->click();
  EXPECT_EQ(state.config.AutoSendIOCtl, 1);
  form.ButtonOKClick();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(state.config.Num_IOCtl, 3);
  // OK reads the grown grid: the third byte is the decimal 7 typed at row 3.
  EXPECT_EQ(state.config.IOCtlData, (std::vector<uint8_t>{0x0A, 0x41, 7}));
  EXPECT_EQ(state.config.IOCtl_OutSize, 5);
}

TEST_F(FormIOCtlTest, TheNumberBaseButtonsConvertBetweenTheFields) {
  TFormIOCtl form(state, registry);
  // 1.0f has the IEEE 754 bits 0x3F800000, shown lowest byte first as 00 00 80 3F; the four upper
  // fields stay empty. Reading FE FF back as a short gives 0xFFFE, which is -2 as a signed 16-bit
  // value.
  form.Edit_Data->setText("1");
  form.Button_FloatTo->click();
  std::vector<std::string> bytes;
  for (QLineEdit* e : form.Edit_BYTE) bytes.push_back(e->text().toStdString());
  EXPECT_EQ(bytes, (std::vector<std::string>{"00", "00", "80", "3F", "", "", "", ""}));
  form.Edit_BYTE[0]->setText("FE");
  form.Edit_BYTE[1]->setText("FF");
  form.Button_ShortFrom->click();
  EXPECT_EQ(form.Edit_Data->text().toStdString(), "-2");
}

TEST_F(FormIOCtlTest, TheMainWindowsCommandShowsThePanelModally) {
  auto main = NewMainWindow();
  auto* panel = new TFormIOCtl(state, registry, main.get());
  main->SetDeviceDataPanel(panel);
  std::string shownStatus;
  // The scripted UI host calls this lambda when the panel is shown modally. It reads the status
  // while the panel is up and then answers with cancel.
  ui.modalAnswers.push_back([&shownStatus](platform::ModalDialog& d) {
    shownStatus = dynamic_cast<TFormIOCtl&>(d).StatusText();
    return platform::kModalCancel;
  });
  ASSERT_TRUE(main->menuIOCtl->isEnabled());
  main->menuIOCtl->trigger();
  ASSERT_EQ(ui.PromptsOf(platform::ScriptedUiHost::Kind::Modal).size(), 1u);
  // The modal prompt is recorded under the dialog's name.
  EXPECT_EQ(ui.prompts.back().text, "FormIOCtl");
}

class AutoSendAtStart : public FormIOCtlTest {
 protected:
  // The card's library where the main window looks for it.
  void PutCard() {
    // Copies the card library into the fixture's dir, where the main window looks for it.
    // Overwriting lets the same dir be used again.
    fs::copy_file(fs::path(kDrivers) / "ADCard.DLL", dir / "ADCard.DLL", fs::copy_options::overwrite_existing);
  }
};

TEST_F(AutoSendAtStart, TheStoredDataGoOutWithoutThePanelShowing) {
  PutCard();
  auto main = NewMainWindow();
  // The main window loaded the card when it was built, so the driver is usable before the timer
  // fires.
  ASSERT_EQ(state.driver.DriverUsable, 1);
  auto* panel = new TFormIOCtl(state, registry, main.get());
  main->SetDeviceDataPanel(panel);
  LiveConfig& c = state.config;
  c.AutoSendIOCtl = 1;
  c.Num_IOCtl = 2;
  c.IOCtlData = {0x0A, 0x41};
  c.IOCtl_OutSize = 1;
  // Calls the start-up tick directly instead of waiting for it. The stored bytes go out because
  // AutoSendIOCtl is 1 and the driver is usable.
  main->Timer1Timer();
  EXPECT_EQ(LogLines(log), (std::vector<std::string>{"0a 41"}));
  EXPECT_EQ(panel->StatusText(), "发送设备数据成功!");
  // The panel stays hidden, so the run log tells the outcome.
  EXPECT_NE(main->RunLogText().find("自动发送设备专用数据：发送设备数据成功!"), std::string::npos)
      << main->RunLogText();
  EXPECT_FALSE(panel->isVisible());
  EXPECT_TRUE(ui.PromptsOf(platform::ScriptedUiHost::Kind::Modal).empty());
}

TEST_F(AutoSendAtStart, NothingGoesOutUnlessAsked) {
  PutCard();
  auto main = NewMainWindow();
  state.config.AutoSendIOCtl = 0;
  state.config.Num_IOCtl = 1;
  state.config.IOCtlData = {1};
  // With AutoSendIOCtl 0 the tick sends nothing, so the log file is never written.
  main->Timer1Timer();
  EXPECT_TRUE(LogLines(log).empty());
}

TEST_F(AutoSendAtStart, NothingGoesOutWithoutAUsableDriver) {
  auto main = NewMainWindow();
  // Its entries bound, but the driver not usable.
  BindCard();
  // The card is bound after the main window was built, so only DriverUsable = 0 keeps the tick
  // from sending.
  state.driver.DriverUsable = 0;
  state.config.AutoSendIOCtl = 1;
  state.config.Num_IOCtl = 1;
  state.config.IOCtlData = {1};
  main->Timer1Timer();
  EXPECT_TRUE(LogLines(log).empty());
}

}  // namespace
