// The run-log lines a peer can make the program repeat: a few in full each
// minute, the rest counted in one summary a minute.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "common/RateLimitedLog.h"

namespace {

using namespace quelvar;
using namespace std::chrono_literals;
using Clock = RateLimitedLog::Clock;

// The count a summary gives, or 0 for an event's own line.
uint64_t HeldBackCount(const std::string& line) {
  std::smatch m;
  if (!std::regex_search(line, m, std::regex("另有 (\\d+) 次未逐条记录"))) return 0;
  return std::stoull(m[1].str());
}

TEST(RateLimitedLog, TheFirstLinesOfAWindowPassTheRestAreToldInOneSummaryWhenItIsOver) {
  RateLimitedLog limit("遥控方连接或脱离", 2);
  const Clock::time_point t0{};
  EXPECT_EQ(limit.Note(t0, "\r\n受控于 A"), "\r\n受控于 A");
  EXPECT_EQ(limit.Note(t0 + 1s, "\r\n脱离遥控方 A"), "\r\n脱离遥控方 A");
  EXPECT_EQ(limit.Note(t0 + 2s, "\r\n受控于 B"), std::nullopt);
  EXPECT_EQ(limit.Note(t0 + 3s, "\r\n脱离遥控方 B"), std::nullopt);
  EXPECT_EQ(limit.HeldBack(), 2u);
  EXPECT_EQ(limit.Due(t0 + 59s), std::nullopt);  // its minute is not over
  EXPECT_EQ(limit.Due(t0 + 60s), "\r\n遥控方连接或脱离另有 2 次未逐条记录,最后一次:脱离遥控方 B");
  EXPECT_EQ(limit.Due(t0 + 200s), std::nullopt);  // told once
  // After a quiet minute the next events are logged in full again.
  EXPECT_EQ(limit.Note(t0 + 200s, "\r\n受控于 C"), "\r\n受控于 C");
}

TEST(RateLimitedLog, AnEventAfterTheWindowCarriesTheSummaryWhenNothingAskedForIt) {
  RateLimitedLog limit("x", 1);
  const Clock::time_point t0{};
  ASSERT_TRUE(limit.Note(t0, "a"));
  ASSERT_FALSE(limit.Note(t0 + 10s, "b"));
  EXPECT_EQ(limit.Note(t0 + 61s, "c"), "\r\nx另有 2 次未逐条记录,最后一次:c");
  // The window that began with that summary holds back from its start.
  EXPECT_EQ(limit.Note(t0 + 62s, "d"), std::nullopt);
}

// A peer that attaches and leaves every 50 ms for an hour: a summary a
// minute is all that is logged, and every event is counted exactly once.
TEST(RateLimitedLog, AnEventLoopLogsAboutOnceAMinuteAndCountsEveryEvent_MendedUnboundedRunLog) {
  struct Case {
    const char* what;
    bool housekeeping;  // the one-second summaries are asked for
  } cases[] = {{"with the housekeeping", true}, {"events alone", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RateLimitedLog limit("遥控方连接或脱离", 4);
    const Clock::time_point t0{};
    std::vector<std::string> logged;
    uint64_t events = 0;
    Clock::time_point nextSecond = t0;
    for (Clock::time_point now = t0; now < t0 + 1h; now += 50ms) {
      ++events;
      if (auto line = limit.Note(now, "\r\n受控于 10.0.0.9 #" + std::to_string(events))) logged.push_back(*line);
      if (c.housekeeping && now >= nextSecond) {
        if (auto line = limit.Due(now)) logged.push_back(*line);
        nextSecond += 1s;
      }
    }
    if (auto line = limit.Due(t0 + 2h)) logged.push_back(*line);
    EXPECT_LE(logged.size(), 4u + 61u);
    EXPECT_GE(logged.size(), 4u + 59u);
    uint64_t counted = 0;
    for (const std::string& line : logged) counted += HeldBackCount(line) == 0 ? 1 : HeldBackCount(line);
    EXPECT_EQ(counted, events);
    EXPECT_NE(logged.back().find("最后一次:受控于 10.0.0.9 #" + std::to_string(events)), std::string::npos);
  }
}

}  // namespace
