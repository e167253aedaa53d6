#pragma once

#include <cstdint>

#include "common/LiveConfig.h"
#include "common/TorqueTables.h"

namespace quelvar {

// Where a channel's conversion crosses an engineering value, in the codes a
// sample can take (0 .. 65535), for a conversion that is monotonic in the
// code: every sensor table rises, the torque tables are checked rising, and a
// straight line in the code rises or falls with its coefficient. The codes
// are split at the value on the code axis: with the conversion rising, a
// code x reads more than the value exactly when x > UpTo and less exactly
// when x < From; with it falling (a negative coefficient) the same tests
// mean less and more, as a straight line's code threshold does.
struct CodeCrossing {
  int32_t UpTo = -1;     // the last code on the low-code side of the value or at it; -1: none
  int32_t From = 65536;  // the first code on the high-code side of the value or at it; 65536: none
};

// Searches the codes with RawToEngineering (so a thermocouple compensated by
// the program crosses where config.ColdJunctionTemp puts it). A NaN value is
// crossed by no code either way: UpTo 65535, From 0. Not for a torque-power
// channel, whose value is no function of its own code.
CodeCrossing CodesWhereValueCrosses(const LiveConfig& config, const TorqueTables& torque, const AnalogChannel& channel,
                                    double value);

}  // namespace quelvar
