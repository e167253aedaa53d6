// The station window and the station-address dialog.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTest>
#include <memory>
#include <string>

#include "net/FormClient.h"
#include "net/FormServer.h"
#include "net/QtStationServer.h"
#include "platform/MemoryRegistry.h"

namespace {

using namespace quelvar;

// Key holding ServerCompress and ServerDPCM.
const char* const kServerSettingsKey = "\\SOFTWARE\\QuelvarTorque\\Quelvar";
// Geometry key shared by the station window and the station-address dialog.
const char* const kSizeKey = "\\SOFTWARE\\QuelvarTorque\\FormSize";

// Each Make builds a fresh window on the same registry, so a second window reads what the first
// wrote when it was destroyed.
class FormServerTest : public ::testing::Test {
 protected:
  AppState state;
  platform::MemoryRegistry registry;

  std::unique_ptr<TFormServer> Make() { return std::make_unique<TFormServer>(state, registry); }
};

TEST_F(FormServerTest, DesignedWindowWithHeadingsAndDefaults) {
  auto form = Make();
  EXPECT_EQ(form->windowTitle().toStdString(), "采集站服务器状态");
  EXPECT_EQ(form->findChild<QTableWidget*>("GridServer"), form->GridServer);
  const char* headings[] = {"连接标志", "控制台名称", "状态", "发送块号", "被接收块号"};
  // Row 0 holds the headings, so connection rows start at row 1.
  for (int column = 0; column < 5; ++column) EXPECT_EQ(form->Cell(0, column), headings[column]);
  EXPECT_EQ(form->GridServer->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
  // Nothing stored: no compression, prediction on but only usable with it.
  EXPECT_EQ(form->ServerCompress, 0);
  // Prediction defaults to on but stays disabled while compression is off.
  EXPECT_EQ(form->ServerDPCM, 1);
  EXPECT_FALSE(form->CheckBoxCompress->isChecked());
  EXPECT_TRUE(form->CheckBoxDPCM->isChecked());
  EXPECT_FALSE(form->CheckBoxDPCM->isEnabled());
  EXPECT_EQ(form->ButtonTopmost->text().toStdString(), "成为顶层窗口");
}

TEST_F(FormServerTest, WithoutConnectionsTheGridSaysSo) {
  auto form = Make();
  // Fills row 1 by hand; with no server set, RefreshGrid shows a single row saying there is no
  // connection.
  form->SetGridText(1, 1, "10.0.0.9");
  form->SetGridText(1, 3, "17");
  form->RefreshGrid();
  // One heading row plus the no-connection row.
  EXPECT_EQ(form->RowCount(), 2);
  EXPECT_EQ(form->Cell(1, 1), "");
  EXPECT_EQ(form->Cell(1, 2), "无连接");
  EXPECT_EQ(form->Cell(1, 3), "17");  // the block columns keep what they had
}

TEST_F(FormServerTest, GridListsEveryConnectionWithHandleAndAddress) {
  auto form = Make();
  // Port 0 lets the system choose.
  QtStationServer server(0);
  ASSERT_TRUE(server.Open());
  form->SetServerSocket(&server);
  QTcpSocket first, second;
  for (QTcpSocket* s : {&first, &second}) {
    // Each connection is waited for before the next, so HandleAt(i) matches row i + 1.
    const int before = server.Count();
    s->connectToHost(QHostAddress::LocalHost, server.ServerPort());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.Count() == before + 1; }, 10000));
  }
  form->RefreshGrid();
  // The heading row plus one row for each of the two connections.
  ASSERT_EQ(form->RowCount(), 3);
  for (int i = 0; i < 2; ++i) {
    const std::string handle = form->Cell(i + 1, 0);
    // The handle is shown as eight upper-case hexadecimal digits that parse back to the server's
    // handle.
    EXPECT_EQ(handle.size(), 8u);
    EXPECT_EQ(std::stoul(handle, nullptr, 16), static_cast<unsigned long>(server.HandleAt(i)));
    EXPECT_EQ(handle.find_first_of("abcdef"), std::string::npos);  // upper case
    EXPECT_EQ(form->Cell(i + 1, 1), "127.0.0.1");
    EXPECT_EQ(form->Cell(i + 1, 2), "连接成功");
  }
}

TEST_F(FormServerTest, CompressBoxSwitchesPredictionAndClearsTheRatio) {
  auto form = Make();
  // Turning compression on enables the prediction box.
  form->CheckBoxCompress->click();
  EXPECT_EQ(form->ServerCompress, 1);
  EXPECT_TRUE(form->CheckBoxDPCM->isEnabled());
  form->CheckBoxDPCM->click();
  EXPECT_EQ(form->ServerDPCM, 0);
  // Turning compression off resets the ratio label to 0%.
  form->SetRatioText("压缩比：40%");
  form->CheckBoxCompress->click();
  EXPECT_EQ(form->ServerCompress, 0);
  EXPECT_FALSE(form->CheckBoxDPCM->isEnabled());
  EXPECT_EQ(form->LabelRatio->text().toStdString(), "压缩比：0%");
  // Settings() reflects both switches.
  EXPECT_EQ(form->Settings().ServerCompress, 0);
  EXPECT_EQ(form->Settings().ServerDPCM, 0);
}

TEST_F(FormServerTest, SwitchesGeometryAndColumnWidthsSurviveTheWindow) {
  {
    auto form = Make();
    form->CheckBoxCompress->click();
    form->CheckBoxDPCM->click();
    form->move(50, 60);
    form->resize(500, 300);
    // Widths 40 to 44 are all different, so each read-back shows which column it came from: column
    // 4 gives 44, column 2 gives 42.
    for (int column = 0; column < 5; ++column) form->GridServer->setColumnWidth(column, 40 + column);
  }
  EXPECT_EQ(registry.ReadInt32(kServerSettingsKey, "ServerCompress"), 1);
  EXPECT_EQ(registry.ReadInt32(kServerSettingsKey, "ServerDPCM"), 0);
  EXPECT_EQ(registry.ReadInt32(kSizeKey, "FormServer_Width"), 500);
  EXPECT_EQ(registry.ReadInt32(kSizeKey, "ServerGridWidth4"), 44);
  auto again = Make();
  EXPECT_TRUE(again->CheckBoxCompress->isChecked());
  EXPECT_TRUE(again->CheckBoxDPCM->isEnabled());
  EXPECT_FALSE(again->CheckBoxDPCM->isChecked());
  EXPECT_EQ(again->width(), 500);
  EXPECT_EQ(again->height(), 300);
  EXPECT_EQ(again->GridServer->columnWidth(2), 42);
}

TEST_F(FormServerTest, UnreadableValuesKeepTheirDefaults) {
  platform::MemoryRegistry empty;
  // A window built on an empty registry gives the designed width of column 1.
  const int designedWidth = TFormServer(state, empty).GridServer->columnWidth(1);
  // Text where integers are expected is ignored and the defaults stay, while the valid integer for
  // column 2 is taken.
  registry.WriteString(kServerSettingsKey, "ServerCompress", "on");
  registry.WriteString(kServerSettingsKey, "ServerDPCM", "yes");
  registry.WriteString(kSizeKey, "ServerGridWidth1", "wide");
  registry.WriteInt32(kSizeKey, "ServerGridWidth2", 33);
  auto form = Make();
  EXPECT_EQ(form->ServerCompress, 0);
  EXPECT_EQ(form->ServerDPCM, 1);
  EXPECT_EQ(form->GridServer->columnWidth(1), designedWidth);
  EXPECT_EQ(form->GridServer->columnWidth(2), 33);
}

TEST_F(FormServerTest, GridFollowsTheWindowAndClosingOnlyHides) {
  auto form = Make();
  form->show();
  const QSize grid = form->GridServer->size();
  const QSize window = form->size();
  form->resize(window.width() + 100, window.height() + 50);
  // The grid grows by the same amounts as the window.
  EXPECT_EQ(form->GridServer->size(), QSize(grid.width() + 100, grid.height() + 50));
  EXPECT_GE(form->minimumWidth(), 150);
  EXPECT_GE(form->minimumHeight(), 150);

  // close() returns false because the close is refused and the window is only hidden.
  EXPECT_FALSE(form->close());
  EXPECT_FALSE(form->isVisible());
  form->show();
  form->ButtonHide->click();
  EXPECT_FALSE(form->isVisible());
}

TEST_F(FormServerTest, TopmostButtonTogglesStayingOnTop) {
  auto form = Make();
  form->show();
  form->ButtonTopmost->click();
  // The top-most button toggles the stay-on-top flag and its own label, and the window stays
  // visible.
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(form->ButtonTopmost->text().toStdString(), "成为普通窗口");
  EXPECT_TRUE(form->isVisible());
  form->ButtonTopmost->click();
  EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(form->ButtonTopmost->text().toStdString(), "成为顶层窗口");
}

TEST(FormClientTest, OkStoresTheAddressCancelDoesNot) {
  AppState state;
  platform::MemoryRegistry registry;
  // The stored address before the dialog is used.
  state.config.ServerIP = "127.0.0.1";
  {
    TFormClient form(state, registry);
    EXPECT_EQ(form.windowTitle().toStdString(), "连接到远程采集站");
    EXPECT_EQ(form.Label1->text().toStdString(), "远程采集站地址:");
    form.Edit_Server->setText("10.1.2.3");
    // Cancel leaves the address unchanged; OK on the same dialog then stores the edited one.
    form.ButtonCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(state.config.ServerIP, "127.0.0.1");
    form.ButtonOK->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(state.config.ServerIP, "10.1.2.3");
    // The position is written when the dialog is destroyed and read back by the next one.
    form.move(70, 80);
  }
  EXPECT_EQ(registry.ReadInt32(kSizeKey, "FormClient_Left"), 70);
  TFormClient again(state, registry);
  EXPECT_EQ(again.x(), 70);
}

}  // namespace
