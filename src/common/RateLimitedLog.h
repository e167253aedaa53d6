#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quelvar {

// A summary of held-back lines is due at most this often.
inline constexpr std::chrono::steady_clock::duration kRateLimitedLogWindow = std::chrono::minutes(1);

// The run-log lines of one kind of event that a peer on the network can
// repeat at will (a controller that attaches and leaves in a loop, viewers
// refused or dropped): the first `burst` of a window are logged as they
// come, the rest are counted and told in one summary line when the window
// is over. While the events keep coming, a summary a window is all that is
// logged; after a quiet window the next events are logged in full again.
// Time is given by the caller, so it is never read here.
class RateLimitedLog {
 public:
  using Clock = std::chrono::steady_clock;

  // `what` names the events in the summary ("遥控方连接或脱离").
  RateLimitedLog(std::string what, int burst, Clock::duration window = kRateLimitedLogWindow);

  // One event at `now` whose line is `line`: what to log for it (its own
  // line, or a summary that counts it), nothing when it is held back.
  std::optional<std::string> Note(Clock::time_point now, const std::string& line);
  // The summary of what was held back once its window is over; none before,
  // or when nothing was.
  std::optional<std::string> Due(Clock::time_point now);

  uint64_t HeldBack() const { return heldBack_; }

 private:
  std::string Summary();

  std::string what_;
  int burst_;
  Clock::duration window_;
  std::optional<Clock::time_point> windowStart_;
  int logged_ = 0;
  uint64_t heldBack_ = 0;
  std::string lastHeldBack_;
};

}  // namespace quelvar
