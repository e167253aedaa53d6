// The run log panel: bounded, newest lines kept, and its copy to the
// clipboard gives what it holds.
#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <string>

#include "mainwindow/MainWindowFixture.h"

namespace {

using namespace quelvar;

class FormMainRunLog : public test::MainWindowFixture {};

// A station that runs for months logs every record and every peer; the
// panel keeps the newest lines and lets the oldest go, so its memory stays
// bounded (mended: the log grew for as long as the program ran).
TEST_F(FormMainRunLog, KeepsTheNewestLinesAndDropsTheOldest_MendedUnboundedRunLog) {
  auto form = NewMainWindow();
  form->Timer2Timer();  // the start-up: the version heads the log
  ASSERT_EQ(form->RunLogText().rfind("网络录波器/示波器 ", 0), 0u);

  // Each record as the log's entries come: a break, then the entry (two lines).
  constexpr int kRecords = 100000;
  const std::string tail = " 触发类型为: 开关量触发 第7通道 由0变1, 保存记录/历史数据块数=12";
  size_t longest = 0;
  int largestBlocks = 0;
  for (int i = 0; i < kRecords; ++i) {
    const std::string entry = "记录 " + std::to_string(i) + tail;
    longest = std::max(longest, static_cast<size_t>(QString::fromStdString(entry).size()));
    form->AppendRunLog("\r\n" + entry);
    largestBlocks = std::max(largestBlocks, form->Memo1->document()->blockCount());
  }
  const QTextDocument& document = *form->Memo1->document();
  EXPECT_LE(largestBlocks, kRunLogMaxLines);
  EXPECT_EQ(document.blockCount(), kRunLogMaxLines);
  // What the panel holds: no more characters than its lines can carry.
  EXPECT_LE(static_cast<size_t>(document.characterCount()), static_cast<size_t>(kRunLogMaxLines) * (longest + 1));

  const std::string log = form->RunLogText();
  const size_t lastRecords = kRunLogMaxLines / 2;
  const std::string newest = "记录 " + std::to_string(kRecords - 1) + tail;
  EXPECT_EQ(log.substr(log.size() - newest.size()), newest);
  EXPECT_NE(log.find("记录 " + std::to_string(kRecords - lastRecords) + " "), std::string::npos);
  EXPECT_EQ(log.find("记录 " + std::to_string(kRecords - lastRecords - 1) + " "), std::string::npos);
  EXPECT_EQ(log.find("网络录波器/示波器 "), std::string::npos);  // the oldest line went first

  // The copy gives what the panel holds.
  form->menuCopyReport->trigger();
  EXPECT_EQ(ui.clipboardText, log);
  EXPECT_EQ(static_cast<int>(std::count(log.begin(), log.end(), '\n')) + 1, kRunLogMaxLines);
}

}  // namespace
