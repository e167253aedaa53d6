#pragma once

#include <chrono>

namespace quelvar {

// The mark values are worked out on the GUI thread, which also takes the
// card's blocks. While live data run, the labels are refreshed at every
// repaint; values over long spans (a million points on many channels) would
// then keep the thread from the blocks and the acquisition would fall behind.
// So while live, the values are worked out again only once the thread has had
// kRestFactor times their last working-out to itself since it ended: they take
// at most a quarter of the thread, and a short working-out (the usual case)
// is due at every repaint. The labels keep their last values meanwhile. A
// mark moved or a kind chosen is worked out at once, whatever the pace.
class MarkValuePace {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kRestFactor = 3;

  // Whether a live refresh is due at `now`: always before the first
  // working-out, else once the rest after the last one has passed.
  bool Due(Clock::time_point now) const;
  // A working-out from `start` to `end`, paced or not.
  void WorkedOut(Clock::time_point start, Clock::time_point end);

 private:
  bool workedOut_ = false;
  Clock::time_point end_{};
  Clock::duration length_{};
};

}  // namespace quelvar
