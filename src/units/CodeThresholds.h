#pragma once

#include <cstdint>

#include "common/LiveConfig.h"
#include "common/TorqueTables.h"

namespace quelvar {

// Where a channel's conversion crosses an engineering value, in the codes a
// sample can take (0 .. 65535), for a conversion that is monotonic in the
// code: every sensor table rises, the torque tables are checked rising, and a
// coefficient B below zero (a sensor mounted the other way) turns any of
// them round. The codes are split at the value on the code axis: with the
// conversion rising, a code x reads more than the value exactly when
// x > UpTo and less exactly when x < From; with it falling the same tests
// mean less and more.
struct CodeCrossing {
  int32_t UpTo = -1;     // the last code on the low-code side of the value or at it; -1: none
  int32_t From = 65536;  // the first code on the high-code side of the value or at it; 65536: none
  bool Rising = true;    // whether the value grows with the code
};

// Searches the codes with RawToEngineering (so a thermocouple compensated by
// the program crosses where config.ColdJunctionTemp puts it). A NaN value,
// or a conversion that gives no finite value at the ends of the codes (a
// coefficient that is no number), is crossed by no code either way: UpTo
// 65535, From 0. Not for a torque-power channel, whose value is no function
// of its own code.
CodeCrossing CodesWhereValueCrosses(const LiveConfig& config, const TorqueTables& torque, const AnalogChannel& channel,
                                    double value);

// A comparison of a sample's value with a set point as a test of its code:
// the code lies beyond Code on the side CodeAbove names.
struct CodeTest {
  int64_t Code = 0;
  bool CodeAbove = true;  // hits on codes above Code, else on codes below it
};

// The code test for "value above `value`" (valueAbove) or "value below it",
// on either slope: on a falling conversion a value above is a code below.
CodeTest CodesBeyondValue(const CodeCrossing& crossing, bool valueAbove);

}  // namespace quelvar
