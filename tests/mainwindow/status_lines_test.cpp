// The status lines of the main window and the second waveform window at the
// main window's designed 800 pixels: a long message keeps in view what
// happened and why, the whole text on the pointer, and no window widens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QStatusBar>
#include <QTest>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/ContinuousSaving.h"
#include "acquisition/RecorderController.h"
#include "auxwin/FormSecondDisp.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/qt/StatusLine.h"
#include "view/PostedText.h"

namespace quelvar {
namespace {

struct LongLine {
  const char* what;
  std::string text;
  std::vector<std::string> kept;  // what happened, why, the file's name
};

// The failures of the last rounds, as the program words them, with a long
// path of Chinese folders.
std::vector<LongLine> LongLines(const std::string& dir) {
  const std::string folder = dir + "/操作员/录波数据/一号机组/发电机出口/2026年十二月";
  const std::string file = folder + "/F20261213230000.DAT";
  return {
      {"a stored text GBK cannot hold",
       "警告：通道名: '温度m²' 中的字符 '²' 不能保存（GBK 字符集中没有）；设置中的 ChnName3 未读入，仍用 '通道3'",
       {"警告：通道名", "不能保存（GBK 字符集中没有）"}},
      {"a save directory that takes no file at the start",
       StartedStatusText("记录示波器", {"警告：目录" + folder + "中不能建立文件(只读文件系统)，记录将无法保存"}),
       {"记录示波器开始工作!", "2026年十二月中不能建立文件(只读文件系统)"}},
      {"a record that could not be written",
       RecordWriteFailureText(file, "无法建立临时文件 (只读文件系统): " + file + ".tmp-4711-0"),
       {"错误：波形文件", "F20261213230000.DAT保存失败!", "只读文件系统"}},
      // Mended: a record is named by its name alone before the reason; the
      // reason's path of the same file was kept and the reason gave way
      // ("保存失败!(…: …/F….DAT.tmp-4711-0)").
      {"a record that could not be written on a full disk",
       RecordWriteFailureText("F20261213230000.DAT", "无法写入 (设备上没有空间): " + file + ".tmp-4711-0"),
       {"错误：波形文件F20261213230000.DAT保存失败!", "无法写入 (设备上没有空间)"}},
      {"a record that could not be written, the system's reason untranslated",
       RecordWriteFailureText("F20261213230000.DAT", "无法建立临时文件 (Read-only file system): " + file),
       {"错误：波形文件F20261213230000.DAT保存失败!", "(Read-only file system)"}},
      {"continuous saving that cannot open its file",
       ContinuousOpenFailureText("记录示波器", "无法建立 (只读文件系统): " + folder + "/C20261213230000.DAT"),
       {"错误：打开连续保存文件失败", "只读文件系统", "C20261213230000.DAT"}},
      {"continuous saving that fails while running",
       ContinuousFailureStatusText(1234, "无法写入 (设备上没有空间): " + folder + "/C20261213230000.DAT"),
       {"错误：连续记录到 1234 块时失败！", "设备上没有空间", "C20261213230000.DAT"}},
      {"a full disk at the start",
       StartedStatusText("记录示波器", {"警告：目录" + folder +
                                        "/所在的磁盘空间不足(可用360KB，一个波形文件最多需1095KB)，"
                                        "记录将无法保存"}),
       {"记录示波器开始工作!", "2026年十二月/所在的磁盘空间不足(可用360KB"}},
  };
}

// The shown text fits the room it has and keeps what happened, why and the
// file's name.
void ExpectReadable(const QString& shown, const QFontMetrics& metrics, int room, const LongLine& line) {
  SCOPED_TRACE(line.what);
  EXPECT_LE(metrics.horizontalAdvance(shown), room) << shown.toStdString();
  for (const std::string& part : line.kept) {
    EXPECT_TRUE(shown.contains(QString::fromStdString(part))) << part << " in " << shown.toStdString();
  }
}

class StatusLines : public test::MainWindowFixture {};

// Mended: at 800 pixels the message panel showed "设置中的 ChnNam", "…记录将",
// "…/F001.D": the start of a long path, never why.
TEST_F(StatusLines, MendedALongMessageInTheMainWindowShowsWhatHappenedAndWhyAt800Pixels) {
  auto form = NewMainWindow();
  form->Timer2Timer();  // the deferred start-up
  form->resize(800, 600);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const int width = form->width();
  auto* panel = form->StatusBar1->findChildren<platform::StatusLineLabel*>().value(5);
  ASSERT_NE(panel, nullptr);
  for (const LongLine& line : LongLines(dir.string())) {
    form->PostStatusText(line.text);
    form->Timer2Timer();
    QApplication::processEvents();
    ASSERT_EQ(form->StatusPanelText(5), line.text);
    EXPECT_EQ(panel->toolTip().toStdString(), line.text);
    EXPECT_EQ(form->width(), width) << line.what;
    ExpectReadable(panel->ShownText(), panel->fontMetrics(), panel->contentsRect().width(), line);
  }
  form->hide();
}

TEST_F(StatusLines, MendedALongRefusalInTheSecondWindowShowsWhatHappenedAndWhy) {
  auto form = NewMainWindow();
  TFormSecondDisp second(state, registry, ui);
  form->SetSecondDisp(&second);
  second.resize(500, 360);
  second.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
  auto* bar = dynamic_cast<platform::StatusLineBar*>(second.StatusBar1);
  ASSERT_NE(bar, nullptr);
  for (const LongLine& line : LongLines(dir.string())) {
    second.ShowRefusal(line.text);
    QApplication::processEvents();
    ASSERT_EQ(bar->currentMessage().toStdString(), line.text);
    EXPECT_EQ(second.width(), 500) << line.what;
    ExpectReadable(bar->ShownMessage(), bar->fontMetrics(), bar->width(), line);
  }
  second.hide();
  form->SetSecondDisp(nullptr);
}

// Mended: a start-up refusal was held from before the window was on screen
// (seen 3.3 to 4.8 s). A window shown but not yet drawn holds nothing: the
// message waits, and its five seconds start when the window appears.
TEST_F(StatusLines, MendedAMessageIsHeldFromTheWindowsAppearance) {
  auto form = NewMainWindow();
  form->Timer2Timer();  // the deferred start-up
  // Shown, but not on screen.
  form->setAttribute(Qt::WA_DontShowOnScreen);
  form->show();
  ASSERT_TRUE(form->isVisible());
  ASSERT_TRUE(form->windowHandle() == nullptr || !form->windowHandle()->isExposed());
  const std::string refusal = "警告：设置中通道2系数B不是有效的数值";
  form->PostStatusText(refusal);
  for (int tick = 0; tick < 2 * PostedText::kMessageHoldTicks; ++tick) form->Timer2Timer();
  EXPECT_NE(form->StatusPanelText(5), refusal);
  form->PostReadoutText("读数", false);

  form->hide();
  form->setAttribute(Qt::WA_DontShowOnScreen, false);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Timer2Timer();  // the first tick on screen shows it
  for (int tick = 0; tick < PostedText::kMessageHoldTicks; ++tick) {
    EXPECT_EQ(form->StatusPanelText(5), refusal) << tick;
    form->Timer2Timer();
  }
  EXPECT_EQ(form->StatusPanelText(5), "读数");
  form->hide();
}

}  // namespace
}  // namespace quelvar
