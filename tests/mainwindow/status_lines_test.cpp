// The status lines of the main window and the second waveform window at the
// main window's designed 800 pixels: a long message keeps in view what
// happened and why, the whole text on the pointer, and no window widens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QStatusBar>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/RecorderController.h"
#include "auxwin/FormSecondDisp.h"
#include "mainwindow/FormMain.h"
#include "mainwindow/MainWindowFixture.h"
#include "platform/qt/StatusLine.h"

namespace quelvar {
namespace {

struct LongLine {
  const char* what;
  std::string text;
  std::string start;  // what happened
  std::string end;    // why, or what follows from it
};

// The failures of the last round, as the program words them.
std::vector<LongLine> LongLines(const std::string& dir) {
  const std::string file = dir + "/records/2026/december/F001.DAT";
  return {
      {"a stored text GBK cannot hold",
       "警告：通道名: '温度m²' 中的字符 '²' 不能保存（GBK 字符集中没有）；设置中的 ChnName3 未读入，仍用 '通道3'",
       "警告：通道名", "仍用 '通道3'"},
      {"a save directory that takes no file at the start",
       StartedStatusText("记录示波器",
                         {"警告：目录" + dir + "/records/2026/december/中不能建立文件(只读文件系统)，记录将无法保存"}),
       "记录示波器开始工作!", "记录将无法保存"},
      {"a record that could not be written",
       RecordWriteFailureText(file, "无法建立临时文件 (只读文件系统): " + file + ".tmp-4711-0"), "错误：波形文件",
       "(只读文件系统): …)"},
  };
}

// The shown text fits the room it has, starts with what happened and ends
// with why.
void ExpectReadable(const QString& shown, const QFontMetrics& metrics, int room, const LongLine& line) {
  SCOPED_TRACE(line.what);
  EXPECT_LE(metrics.horizontalAdvance(shown), room) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QString::fromStdString(line.start))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QString::fromStdString(line.end))) << shown.toStdString();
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

}  // namespace
}  // namespace quelvar
