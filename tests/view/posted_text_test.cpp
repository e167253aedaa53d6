// The status bar's message panel: a refusal or error stays readable while
// the running display posts its readout at every redraw.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "view/PostedText.h"

namespace quelvar {
namespace {

// What the panel shows after each of `ticks` ticks ("" where it is unchanged).
std::vector<std::string> Ticks(PostedText& posted, int ticks) {
  std::vector<std::string> shown;
  for (int i = 0; i < ticks; ++i) {
    std::string text;
    shown.push_back(posted.Take(text) ? text : "");
  }
  return shown;
}

TEST(PostedText, ReadoutsAreShownAtTheNextTickAndOnlyTheLast) {
  PostedText posted;
  posted.PostReadout("M1 1");
  posted.PostReadout("M1 2");
  EXPECT_EQ(Ticks(posted, 2), (std::vector<std::string>{"M1 2", ""}));
  posted.PostReadout("M1 3");
  EXPECT_EQ(Ticks(posted, 1), std::vector<std::string>{"M1 3"});
}

// The readout of the next 100 ms redraw once replaced a refusal at once.
TEST(PostedText, AMessageHoldsThePanelAgainstReadoutsForFiveSeconds) {
  PostedText posted;
  posted.Post("提示：不能缩放");
  posted.PostReadout("M1 1");  // posted in the same tick, after the message
  std::vector<std::string> expected(PostedText::kMessageHoldTicks + 2, "");
  expected[0] = "提示：不能缩放";
  expected[PostedText::kMessageHoldTicks] = "M1 9";  // the latest readout, as the hold ends
  std::vector<std::string> shown;
  for (size_t i = 0; i < expected.size(); ++i) {
    std::string text;
    shown.push_back(posted.Take(text) ? text : "");
    posted.PostReadout(i + 1 < PostedText::kMessageHoldTicks ? "M1 " + std::to_string(i % 9 + 1) : "M1 9");
  }
  // Each tick posted a readout, so after the hold every tick shows one.
  expected[PostedText::kMessageHoldTicks + 1] = "M1 9";
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(posted.Text, "M1 9");  // the last text posted
}

TEST(PostedText, TheUsersNextCommandEndsTheHold) {
  PostedText posted;
  posted.Post("存盘失败");
  EXPECT_EQ(Ticks(posted, 1), std::vector<std::string>{"存盘失败"});
  posted.PostReadout("M1 1");
  EXPECT_EQ(Ticks(posted, 3), (std::vector<std::string>{"", "", ""}));
  posted.Release();
  EXPECT_EQ(Ticks(posted, 1), std::vector<std::string>{"M1 1"});
  posted.PostReadout("M1 2");
  EXPECT_EQ(Ticks(posted, 1), std::vector<std::string>{"M1 2"});
}

TEST(PostedText, AMessageAlwaysReplacesWhateverIsShownOrWaiting) {
  PostedText posted;
  posted.Post("第一");
  Ticks(posted, 1);
  posted.PostReadout("M1 1");
  posted.Post("第二");  // a newer message: the waiting readout is older than it
  EXPECT_EQ(Ticks(posted, 1), std::vector<std::string>{"第二"});
  posted.Release();
  EXPECT_EQ(Ticks(posted, 2), (std::vector<std::string>{"", ""}));
}

// The status bar's message panel as the window drives it: posted texts at
// each tick, the block's sequence number at once while recording without
// the live display.
struct MessagePanel {
  PostedText posted;
  std::string shown;
  void Tick() {
    std::string text;
    if (posted.Take(text)) shown = text;
  }
  void SequenceAtOnce(const std::string& text) {
    std::string now;
    if (posted.ShowReadoutNow(text, now)) shown = now;
  }
};

// While recording, every block posted its sequence number as a message, so
// a refusal was replaced before the next tick could show it.
TEST(PostedText, AMessageFollowedWithinOneTickStaysReadableForFiveSecondsWhileRunning) {
  const std::string refusal = "提示：采集过程中不能存盘！";
  struct Case {
    const char* what;
    std::function<void(MessagePanel&)> follows;
  } cases[] = {
      {"a readout", [](MessagePanel& p) { p.posted.PostReadout("M1 1"); }},
      {"the next block's sequence number", [](MessagePanel& p) { p.posted.PostReadout("SeqNo=8"); }},
      {"the next block's sequence number, shown at once", [](MessagePanel& p) { p.SequenceAtOnce("SeqNo=8"); }},
      {"a user command", [](MessagePanel& p) { p.posted.Release(); }},
  };
  for (const Case& c : cases) {
    MessagePanel panel;
    panel.SequenceAtOnce("SeqNo=6");
    panel.posted.PostReadout("SeqNo=7");
    panel.posted.Post(refusal);
    c.follows(panel);
    panel.Tick();
    EXPECT_EQ(panel.shown, refusal) << c.what;
    // The run goes on: blocks and redraws between every two ticks.
    int ticksShown = 1;
    for (int tick = 1; tick <= PostedText::kMessageHoldTicks; ++tick) {
      panel.SequenceAtOnce("SeqNo=" + std::to_string(100 + tick));
      panel.posted.PostReadout("SeqNo=" + std::to_string(200 + tick));
      panel.Tick();
      if (panel.shown == refusal) ++ticksShown;
    }
    EXPECT_EQ(ticksShown, PostedText::kMessageHoldTicks) << c.what;
    // Then the latest readout, and at once from then on.
    EXPECT_EQ(panel.shown, "SeqNo=" + std::to_string(200 + PostedText::kMessageHoldTicks)) << c.what;
    panel.SequenceAtOnce("SeqNo=999");
    EXPECT_EQ(panel.shown, "SeqNo=999") << c.what;
  }
}

TEST(PostedText, ASequenceNumberShownAtOnceSupersedesAnOlderReadoutWaitingForTheTick) {
  MessagePanel panel;
  panel.posted.PostReadout("M1 1");
  panel.SequenceAtOnce("SeqNo=3");
  EXPECT_EQ(panel.shown, "SeqNo=3");
  panel.Tick();
  EXPECT_EQ(panel.shown, "SeqNo=3");  // the older readout does not come back
  EXPECT_EQ(panel.posted.Text, "SeqNo=3");
}

// Mended: records following each other each posted "显示历史数据:" as a
// message, which replaced a refusal (扭矩调零 refused) within the tick. A
// notice of the run waits behind a message being read, then is held itself.
TEST(PostedText, MendedANoticeOfTheRunWaitsBehindAMessageThenIsHeldInItsTurn) {
  const std::string refusal = "提示：没有实时数据，不能调零!";
  MessagePanel panel;
  panel.posted.Post(refusal);
  panel.posted.PostNotice("显示历史数据:1");  // the next record, within the tick
  panel.Tick();
  EXPECT_EQ(panel.shown, refusal);
  int ticksShown = 1;
  for (int tick = 1; tick < PostedText::kMessageHoldTicks; ++tick) {
    panel.posted.PostNotice("显示历史数据:" + std::to_string(tick + 1));  // records keep coming
    panel.SequenceAtOnce("SeqNo=" + std::to_string(tick));
    panel.posted.PostReadout("M1 " + std::to_string(tick));
    panel.Tick();
    if (panel.shown == refusal) ++ticksShown;
  }
  EXPECT_EQ(ticksShown, PostedText::kMessageHoldTicks);
  // Then the latest notice, held against readouts but not against a message.
  panel.Tick();
  const std::string notice = "显示历史数据:" + std::to_string(PostedText::kMessageHoldTicks);
  EXPECT_EQ(panel.shown, notice);
  for (int tick = 0; tick + 1 < PostedText::kMessageHoldTicks; ++tick) {
    panel.SequenceAtOnce("SeqNo=x");
    panel.posted.PostReadout("M1 x");
    panel.Tick();
    ASSERT_EQ(panel.shown, notice) << tick;
  }
  panel.Tick();
  EXPECT_EQ(panel.shown, "M1 x");
  // A notice replaces a notice or a readout at once, a message a notice.
  panel.posted.PostNotice("显示历史数据:a");
  panel.posted.PostNotice("显示历史数据:b");
  panel.Tick();
  EXPECT_EQ(panel.shown, "显示历史数据:b");
  panel.posted.Post(refusal);
  panel.Tick();
  EXPECT_EQ(panel.shown, refusal);
  // The user's next command lets a waiting notice through at once.
  panel.posted.PostNotice("显示历史数据:c");
  panel.Tick();
  EXPECT_EQ(panel.shown, refusal);
  panel.posted.Release();
  panel.Tick();
  EXPECT_EQ(panel.shown, "显示历史数据:c");
}

// Mended: a notice waiting behind a refusal was dropped by the next
// refusal, and a notice posted but not yet shown by a refusal in the same
// tick; the record on show was then said nowhere. Each waits through the
// refusals after it and is shown, held, when the last one's hold ends or
// the user's next command releases it.
TEST(PostedText, MendedANoticeWaitingBehindARefusalIsNotLostToTheNextRefusal) {
  const std::string first = "提示：采集过程中不能存盘！";
  const std::string second = "提示：没有实时数据，不能调零!";
  const std::string notice = "显示历史数据:7";
  struct Case {
    const char* what;
    std::function<void(MessagePanel&)> arrive;  // the refusals and the notice
    bool release;                               // ended by the user's command
  } cases[] = {
      {"a second refusal while the notice waits",
       [&](MessagePanel& p) {
         p.posted.Post(first);
         p.Tick();
         p.posted.PostNotice(notice);
         p.Tick();
         p.posted.Post(second);
         p.Tick();
       },
       false},
      {"a refusal in the tick the notice was posted",
       [&](MessagePanel& p) {
         p.posted.PostNotice(notice);
         p.posted.Post(second);
         p.Tick();
       },
       false},
      {"three refusals in turn, then the user's command",
       [&](MessagePanel& p) {
         p.posted.Post(first);
         p.posted.PostNotice(notice);
         p.Tick();
         p.posted.Post(first);
         p.Tick();
         p.posted.Post(second);
         p.Tick();
       },
       true},
      {"a menu command: its key lets the notice through, its item brings the refusal a tick later",
       [&](MessagePanel& p) {
         p.posted.Post(first);
         p.posted.PostNotice(notice);
         p.Tick();
         p.posted.Release();  // the menu's key
         p.Tick();
         EXPECT_EQ(p.shown, notice);
         p.posted.Release();  // the item's key, then its refusal
         p.posted.Post(second);
         p.Tick();
       },
       false},
      {"the item's refusal after blocks shown at once and a tick",
       [&](MessagePanel& p) {
         p.posted.PostNotice(notice);
         p.Tick();
         p.posted.Release();
         p.SequenceAtOnce("SeqNo=1");
         p.Tick();
         p.SequenceAtOnce("SeqNo=2");
         p.posted.Post(second);
         p.Tick();
       },
       false},
      {"a refusal while the notice is on show",
       [&](MessagePanel& p) {
         p.posted.PostNotice(notice);
         p.Tick();
         p.posted.PostReadout("M1 0");
         p.Tick();
         p.posted.Post(second);
         p.Tick();
       },
       false},
      {"a refusal and the user's command in the same tick",
       [&](MessagePanel& p) {
         p.posted.Post(first);
         p.posted.PostNotice(notice);
         p.Tick();
         p.posted.Post(second);
         p.posted.Release();  // the refusal is newer than the command: it shows first
         p.Tick();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessagePanel panel;
    c.arrive(panel);
    // The last refusal is read for its whole hold, readouts coming meanwhile.
    ASSERT_EQ(panel.shown, second);
    int held = 1;
    if (c.release) {
      panel.posted.Release();
    } else {
      for (; held < PostedText::kMessageHoldTicks; ++held) {
        panel.posted.PostReadout("M1 1");
        panel.Tick();
        ASSERT_EQ(panel.shown, second) << held;
      }
    }
    panel.Tick();
    EXPECT_EQ(panel.shown, notice);
    // The notice is held in its turn against readouts.
    panel.posted.PostReadout("M1 2");
    panel.Tick();
    EXPECT_EQ(panel.shown, notice);
  }
  // A notice read whole (its hold run out) is not brought back by a later refusal.
  MessagePanel panel;
  panel.posted.PostNotice(notice);
  for (int i = 0; i <= PostedText::kMessageHoldTicks; ++i) panel.Tick();
  panel.posted.Post(first);
  for (int i = 0; i <= PostedText::kMessageHoldTicks + 1; ++i) panel.Tick();
  EXPECT_EQ(panel.shown, first);
}

// Mended: while the start-up's refusals were held, the automatic start's
// texts waited as notices, and a record completed meanwhile replaced the
// start's warning of what it left out ("显示历史数据:" came instead of it).
// The refusals are a firm message: later messages wait after it, the newest
// kept ("初始化AD板..." gives way to the start's text), and are read held in
// their turn, the record's notice after them.
TEST(PostedText, MendedAMessageAfterAFirmRefusalIsReadBeforeANoticeOfARecordCompletedMeanwhile) {
  const std::string refusal = "警告：通道2系数B: 'nan' 不是有效的数值";
  const std::string started = "记录示波器开始工作!  警告：未投入启动算法0(通道2系数B未读入)";
  const std::string record = "显示历史数据:2026-12-13 23:00:00";
  struct Case {
    const char* what;
    bool shownFirst;        // the refusal shown before the start's texts
    bool noticeAfterStart;  // the record completes after the start's text is shown
    bool userEndsHold;      // the user's command ends the refusal's hold
  } cases[] = {
      {"all before the window appears", false, false, false},
      {"the start within the refusal's hold", true, false, false},
      {"the record within the start text's hold", true, true, false},
      {"the user's command ends the refusal's hold", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessagePanel panel;
    panel.posted.PostFirm(refusal);
    if (c.shownFirst) panel.Tick();
    for (const char* text : {"初始化AD板...", "AD板准备工作...", started.c_str()}) panel.posted.Post(text);
    if (!c.noticeAfterStart) panel.posted.PostNotice(record);
    panel.posted.PostReadout("SeqNo=1");
    if (!c.shownFirst) panel.Tick();
    ASSERT_EQ(panel.shown, refusal);
    if (c.userEndsHold) {
      panel.posted.Release();
    } else {
      for (int tick = 1; tick < PostedText::kMessageHoldTicks; ++tick) {
        panel.SequenceAtOnce("SeqNo=x");
        panel.Tick();
        ASSERT_EQ(panel.shown, refusal) << tick;
      }
    }
    panel.Tick();
    ASSERT_EQ(panel.shown, started);
    if (c.noticeAfterStart) panel.posted.PostNotice(record);
    for (int tick = 1; tick < PostedText::kMessageHoldTicks; ++tick) {
      panel.SequenceAtOnce("SeqNo=y");
      panel.posted.PostReadout("M1 1");
      panel.Tick();
      ASSERT_EQ(panel.shown, started) << tick;
    }
    panel.Tick();
    EXPECT_EQ(panel.shown, record);
  }
}

TEST(PostedText, AFirmMessageGivesWayAsAnyMessageOnceItsHoldEnds) {
  // Not yet shown, the user's command keeps it: it has not been read.
  MessagePanel panel;
  panel.posted.PostFirm("警告：甲");
  panel.posted.Post("提示：乙");
  panel.posted.Release();
  panel.Tick();
  EXPECT_EQ(panel.shown, "警告：甲");
  // Read whole with nothing after it, the next message replaces as usual,
  // and a message of its own is not held against messages.
  for (int tick = 0; tick < PostedText::kMessageHoldTicks; ++tick) panel.Tick();
  EXPECT_EQ(panel.shown, "提示：乙");
  for (int tick = 0; tick < PostedText::kMessageHoldTicks; ++tick) panel.Tick();
  panel.posted.Post("提示：丙");
  panel.Tick();
  panel.posted.Post("提示：丁");
  panel.Tick();
  EXPECT_EQ(panel.shown, "提示：丁");
  // The user's command on a firm message brings the one after it at once.
  panel.posted.PostFirm("警告：甲");
  panel.Tick();
  panel.posted.Post("提示：乙");
  panel.Tick();
  EXPECT_EQ(panel.shown, "警告：甲");
  panel.posted.Release();
  panel.Tick();
  EXPECT_EQ(panel.shown, "提示：乙");
  panel.posted.Post("提示：丙");
  panel.Tick();
  EXPECT_EQ(panel.shown, "提示：丙");
}

}  // namespace
}  // namespace quelvar
