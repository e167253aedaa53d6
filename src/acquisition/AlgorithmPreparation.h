#pragma once

#include <functional>
#include <string>

#include "common/AppState.h"

namespace quelvar {

// Turns the configured trigger algorithms into the engine's plan (state.plan):
// the quantities to compute per point, the composite three-phase signals,
// the channels whose frequency is tracked, each algorithm's operands and its
// set points in AD-code units. Peak and valley algorithms (types 1 and 2)
// get their threshold codes here too. A set point keeps its meaning in the
// channel's unit on either slope: where the code falls as the value rises
// (a coefficient B below zero) the prepared test turns round
// (PreparedThresholds::Mirrored, TriggerState::ThresholdMirrored). The outcome is in state.acq:
// AnalogTriggerActive (1 = plan complete), ThresholdTriggerActive and
// NeedsCycleSampling; every refusal is explained in the run log.
void PrepareTriggerAlgorithms(AppState& state, const std::function<void(const std::string&)>& runLog);

// Sample thresholds (types 1 to 4, 9 and the excitation voltage of 17) on a
// thermocouple the program compensates follow its cold junction: called
// before each block is tested, it refreshes config.ColdJunctionTemp from the
// room-temperature channel when EnvTemp names one (its value in the block's
// first row) and, when the temperature differs from the one the thresholds
// were found with, finds them again. Allocates nothing.
void FollowColdJunction(AppState& state);

// The first value algorithm `i` reads that was refused at load, by its
// dialog's name ("通道2系数B", "3号启动算法定值1"); empty when none. It reads
// its set points, the coefficients A and B of every channel it reads, and
// for a compensated thermocouple the cold junction: the temperature given,
// or the coefficients of the room-temperature channel named. Channels
// outside the table are left to the channel check.
std::string AlgorithmRefusedValue(const LiveConfig& live, const RefusedSettings& refused, int32_t i);

// The node of (source, kind) in the plan, or -1.
int32_t FindMeasurement(const TriggerPlan& plan, int32_t source, int32_t kind);

}  // namespace quelvar
