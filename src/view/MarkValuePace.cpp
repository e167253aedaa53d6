#include "view/MarkValuePace.h"

#include <algorithm>

namespace quelvar {

bool MarkValuePace::Due(Clock::time_point now) const { return !workedOut_ || now - end_ >= length_ * kRestFactor; }

void MarkValuePace::WorkedOut(Clock::time_point start, Clock::time_point end) {
  workedOut_ = true;
  end_ = end;
  length_ = std::max(end - start, Clock::duration::zero());
}

}  // namespace quelvar
