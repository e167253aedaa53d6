#pragma once

#include "common/AppState.h"
#include "records/ConfigRecord.h"

namespace quelvar {

// The configuration record that leaves the program: in every fault record,
// manual save and continuous or scheduled file, to the station's viewers,
// and in answer to a remote console's fetch. Built from the configuration
// in force like BuildConfigRecord, but a value refused at load holds a
// stand-in that is no value of the user's, and the record cannot say so (a
// field that is no number makes every reader refuse the record). So what
// rests on a stand-in goes out in the form the record already has for it:
// - an algorithm that reads a refused value (the run leaves it out) goes
//   out as an empty algorithm (Type 0): no receiver arms it;
// - a channel whose values would be computed from a stand-in
//   (ValueFromStandIn) goes out as raw codes (原始量, A 0, B 1, no unit): a
//   receiver shows the card's codes, true as they are, and no value computed
//   from the stand-in.
// A foreign configuration in force (lent) has no refusals and goes out as it
// is.
void BuildOutgoingConfigRecord(const AppState& state, ConfigRecord& out);

}  // namespace quelvar
