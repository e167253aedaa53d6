/*
 * Turns a channel's raw AD code, or a voltage, into its engineering value according to the
 * channel's type. Code types go through CodeValue as a line in the code: counter, period, raw code
 * and any type number outside 0..12. Every other type becomes volts through VoltsOfRaw and goes
 * through VoltageValue. VoltageValue applies the coefficients A and B and, by type, a
 * thermocouple, platinum or torque characteristic from SensorCharacteristics. VoltsToEngineering
 * maps a voltage back to a code for the code types, so both entry points share one dispatch.
 */
#include "units/EngineeringUnits.h"

#include "units/SensorCharacteristics.h"

namespace quelvar {

namespace {

// Example: code 100, ChannelRate 1000 and divisor 10 give 100 x 1000 / 10 = 10000, then 10000 x B
// + A.
double CounterValue(const LiveConfig& config, double a, double b, double code) {
  // AmpGain is stored unsigned but means a signed divisor.
  const int16_t divisor = static_cast<int16_t>(config.AmpGain);
  if (divisor == 0) return a + b * code;
  return code * config.ChannelRate / divisor * b + a;
}

double PeriodValue(const LiveConfig& config, double a, double b, double code) {
  // The negated test also sends a NaN rate to A, not only a zero or negative one.
  if (!(config.ChannelRate > 0.0f)) return a;
  return code / config.ChannelRate * b + a;
}

// Types that scale the code itself rather than its voltage.
bool WorksOnCode(int32_t type) {
  // Negative types and those above kChannelTorque3, kChannelTorquePower among them, fall here.
  return type == kChannelCounter || type == kChannelPeriod || type < kChannelAC || type > kChannelTorque3 ||
         type == kChannelRawCode;
}

double CodeValue(const LiveConfig& config, int32_t type, double a, double b, double code) {
  if (type == kChannelCounter) return CounterValue(config, a, b, code);
  if (type == kChannelPeriod) return PeriodValue(config, a, b, code);
  return a + b * code;
}

// A thermocouple compensated here: its signal plus the cold junction's emf,
// through the type's characteristic.
double ThermocoupleValue(int32_t type, double a, double b, double volts, double coldJunctionVolts) {
  const double signal = a + b * volts;
  // Any type other than kChannelKType takes the J characteristic, so only types 4 and 6 belong
  // here.
  return type == kChannelKType ? KTypeVoltsToTemp(signal + coldJunctionVolts)
                               : JTypeVoltsToTemp(signal + coldJunctionVolts);
}

// Types that work on the voltage.
double VoltageValue(const TorqueTables& torque, int32_t type, double a, double b, double volts, float coldJunction) {
  if (ReadsColdJunction(type)) return ThermocoupleValue(type, a, b, volts, ColdJunctionVolts(type, coldJunction));
  const double signal = a + b * volts;
  switch (type) {
    case kChannelKTypeCompensated:
      return KTypeVoltsToTemp(signal);
    case kChannelJTypeCompensated:
      return JTypeVoltsToTemp(signal);
    case kChannelPlatinum:
      return PtOhmsToTemp(signal);
    case kChannelTorque1:
      // The torque curves take the bare volts; A and B scale the curve's output, not its input.
      return TorqueCurve1(torque, volts) * b + a;
    case kChannelTorque2:
      return TorqueCurve2(torque, volts) * b + a;
    case kChannelTorque3:
      return TorqueCurve3(torque, volts) * b + a;
    default:  // AC and DC
      return signal;
  }
}

}  // namespace

bool ReadsColdJunction(int32_t type) { return type == kChannelKType || type == kChannelJType; }

double ColdJunctionVolts(int32_t type, double degC) {
  if (type == kChannelKType) return KTypeTempToVolts(degC);
  if (type == kChannelJType) return JTypeTempToVolts(degC);
  return 0.0;
}

double CompensatedThermocoupleValue(const LiveConfig& config, const AnalogChannel& channel, float raw,
                                    double coldJunctionVolts) {
  return ThermocoupleValue(channel.ChnIDDC, channel.ChnCoeA, channel.ChnCoeB,
                           VoltsOfRaw(raw, config.VZero, config.ADMax), coldJunctionVolts);
}

bool IsTorqueChannelType(int32_t type) { return type >= kChannelTorque1 && type <= kChannelTorque3; }

bool ConvertsOnVoltsLine(int32_t type) { return type == kChannelAC || type == kChannelDC; }

bool ConvertsOnCodeLine(int32_t type) { return WorksOnCode(type) && type != kChannelTorquePower; }

double VoltsOfRaw(double raw, float vZero, float adMax) {
  const double span = static_cast<double>(adMax) - vZero;
  // Example: VZero 2048, ADMax 4095 and raw 3071.5 give 1023.5 / 2047 x 5 = 2.5 V.
  if (span == 0.0) return 0.0;
  return (raw - vZero) / span * 5.0;
}

double RawToEngineering(const LiveConfig& config, const TorqueTables& torque, const AnalogChannel& channel, float raw) {
  // Takes the cold-junction temperature from config.
  return RawToEngineering(config, torque, channel, raw, config.ColdJunctionTemp);
}

double RawToEngineering(const LiveConfig& config, const TorqueTables& torque, const AnalogChannel& channel, float raw,
                        float coldJunctionTemp) {
  const int32_t type = channel.ChnIDDC;
  if (WorksOnCode(type)) return CodeValue(config, type, channel.ChnCoeA, channel.ChnCoeB, raw);
  return VoltageValue(torque, type, channel.ChnCoeA, channel.ChnCoeB, VoltsOfRaw(raw, config.VZero, config.ADMax),
                      coldJunctionTemp);
}

double VoltsToEngineering(const LiveConfig& config, const TorqueTables& torque, const AnalogChannel& channel,
                          double volts) {
  const int32_t type = channel.ChnIDDC;
  if (WorksOnCode(type)) {
    // Example: ADMax 4095 and 0 V give 5 x 0.1 x 4095 = 2047.5.
    const double code = (volts + 5.0) * 0.1 * config.ADMax;
    return CodeValue(config, type, channel.ChnCoeA, channel.ChnCoeB, code);
  }
  return VoltageValue(torque, type, channel.ChnCoeA, channel.ChnCoeB, volts, config.ColdJunctionTemp);
}

}  // namespace quelvar
