#include "common/RateLimitedLog.h"

#include <utility>

namespace quelvar {

RateLimitedLog::RateLimitedLog(std::string what, int burst, Clock::duration window)
    : what_(std::move(what)), burst_(burst), window_(window) {}

std::optional<std::string> RateLimitedLog::Note(Clock::time_point now, const std::string& line) {
  if (windowStart_ && now - *windowStart_ >= window_) {
    if (heldBack_ > 0) {
      // Still coming: this one is told with those held back, and the new
      // window holds back from its start.
      ++heldBack_;
      lastHeldBack_ = line;
      windowStart_ = now;
      logged_ = burst_;
      return Summary();
    }
    windowStart_.reset();
  }
  if (!windowStart_) {
    windowStart_ = now;
    logged_ = 0;
  }
  if (logged_ < burst_) {
    ++logged_;
    return line;
  }
  ++heldBack_;
  lastHeldBack_ = line;
  return std::nullopt;
}

std::optional<std::string> RateLimitedLog::Due(Clock::time_point now) {
  if (heldBack_ == 0 || !windowStart_ || now - *windowStart_ < window_) return std::nullopt;
  windowStart_ = now;
  logged_ = burst_;
  return Summary();
}

std::string RateLimitedLog::Summary() {
  // The last line names the peer and the time; its own break is dropped.
  std::string last = lastHeldBack_;
  while (!last.empty() && (last.front() == '\r' || last.front() == '\n')) last.erase(0, 1);
  std::string text = "\r\n" + what_ + "另有 " + std::to_string(heldBack_) + " 次未逐条记录,最后一次:" + last;
  heldBack_ = 0;
  lastHeldBack_.clear();
  return text;
}

}  // namespace quelvar
