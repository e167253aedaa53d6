#pragma once

#include <chrono>
#include <cstdint>

#include "common/DisplayData.h"

namespace quelvar {

// Whether the data on show are live ones that change at every tick: the
// recorder's ring while it records, the oscilloscope's block while it runs
// unpaused. A record on show is stored data, also while the recorder runs.
bool LiveDataOnShow(const DisplayDescriptor& display, int32_t runState, int32_t oscilloscopePaused);

// The mark values are worked out on the GUI thread, which also takes the
// card's blocks. While live data run, the labels are refreshed at every
// repaint; values over long spans (a million points on many channels) would
// then keep the thread from the blocks and the acquisition would fall behind.
// So while live, the values are worked out again only once the thread has had
// kRestFactor times their last working-out to itself since it ended: they take
// at most a quarter of the thread, and a short working-out (the usual case)
// is due at every repaint. The labels keep their last values meanwhile. A
// mark moved or a kind chosen is worked out at once, whatever the pace.
// The labels belong to the data on show: stored data (a record shown while
// the recorder runs) are worked out at every refresh, and live data after
// stored ones at once, so no label keeps the other data's values.
class MarkValuePace {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kRestFactor = 3;

  // Whether a refresh of the labels of data that are `live` (LiveDataOnShow)
  // is due at `now`: always for stored data, before the first working-out and
  // after one of stored data, else once the rest after the last one has
  // passed.
  bool Due(Clock::time_point now, bool live) const;
  // A working-out of `live` or stored data from `start` to `end`, paced or
  // not.
  void WorkedOut(Clock::time_point start, Clock::time_point end, bool live);

 private:
  bool workedOut_ = false;
  bool live_ = false;
  Clock::time_point end_{};
  Clock::duration length_{};
};

}  // namespace quelvar
