/*
 * Turns one channel of a sampled block of raw card codes into a reading, and fits calibration
 * coefficients (offset A, gain B) from measured and target values. ReadSnapshotChannel averages a
 * channel over the block's last rows and, by channel type, gives an AC amplitude, a counter rate,
 * the raw mean code or the mean volts, always with the mean volts beside it. FitACChannel makes a
 * one-point gain whose offset cancels the DC mean. FitTwoPointChannel first maps the targets or
 * the readings through a sensor curve, then solves the line through the two points.
 */
#include "setup/CalibrationFit.h"

#include <algorithm>
#include <cmath>

#include "units/EngineeringUnits.h"
#include "units/SensorCharacteristics.h"

namespace quelvar {

// No reading for a null block, an empty block, or a channel outside the row's words.
std::optional<SnapshotReading> ReadSnapshotChannel(const uint16_t* block, int32_t rows, int32_t wordsPerRow,
                                                   int32_t channel, int32_t points, int32_t type,
                                                   const LiveConfig& config) {
  if (block == nullptr || rows <= 0 || channel < 0 || channel >= wordsPerRow) return std::nullopt;
  // Only the last n rows are averaged: with 100 rows and 10 points, rows 90..99; 0 points still
  // reads one row.
  const int32_t n = std::clamp(points, 1, rows);
  const int64_t firstRow = rows - n;
  // The block is row after row of wordsPerRow words; the index is taken in 64 bits.
  auto sample = [&](int32_t k) { return block[(firstRow + k) * int64_t{wordsPerRow} + channel]; };
  int64_t sum = 0;
  for (int32_t k = 0; k < n; ++k) sum += sample(k);
  const double mean = static_cast<double>(sum) / n;
  SnapshotReading reading;
  reading.meanVolts = VoltsOfRaw(mean, config.VZero, config.ADMax);
  const double span = static_cast<double>(config.ADMax) - static_cast<double>(config.VZero);
  switch (type) {
    case kChannelAC: {
      // One cycle spans the n samples, so the mean drops out of both sums. A pure wave of
      // amplitude A codes gives c² + q² = (A·n/2)², so the value is A/√2 codes times 5/span.
      const double omega = 2.0 * (4.0 * std::atan(1.0)) / n;
      double c = 0.0, q = 0.0;
      for (int32_t k = 0; k < n; ++k) {
        c += static_cast<double>(sample(k)) * std::cos((n - k) * omega);
        q += static_cast<double>(sample(k)) * std::sin((n - k) * omega);
      }
      // A card without a span reads 0 V, as every voltage of it does.
      reading.value = span == 0.0 ? 0.0 : std::sqrt((c * c + q * q) / 2.0) * 5.0 * 2.0 / (span * n);
      break;
    }
    case kChannelCounter: {
      const int16_t divisor = static_cast<int16_t>(config.AmpGain);  // stored unsigned, meant signed
      // Mean code times rate over the divisor: mean 200, rate 1000 and divisor 100 give 2000.
      reading.value =
          divisor == 0 ? mean : static_cast<double>(sum) * static_cast<double>(config.ChannelRate) / n / divisor;
      break;
    }
    case kChannelRawCode:
      reading.value = mean;
      break;
    default:
      reading.value = reading.meanVolts;
      break;
  }
  return reading;
}

// Measured 2, target 10, mean 0.5 V: B 5, A -2.5. A zero reading keeps B at 1.
CalibrationCoefficients FitACChannel(double measured, double target, double meanVolts) {
  CalibrationCoefficients k;
  k.B = measured == 0.0 ? 1.0 : target / measured;
  k.A = -meanVolts * k.B;
  return k;
}

CalibrationCoefficients FitTwoPointChannel(int32_t type, double measured1, double target1, double measured2,
                                           double target2, double coldJunctionTemp, const TorqueTables& torque) {
  double v1 = measured1, v2 = measured2, t1 = target1, t2 = target2;
  // Temperature targets become sensor volts or ohms; the cold junction's volts are taken off only
  // where asked.
  auto targets = [&](double (*f)(double), bool lessColdJunction) {
    const double cold = lessColdJunction ? f(coldJunctionTemp) : 0.0;
    t1 = f(t1) - cold;
    t2 = f(t2) - cold;
  };
  auto readings = [&](double (*f)(const TorqueTables&, double)) {
    v1 = f(torque, v1);
    v2 = f(torque, v2);
  };
  switch (type) {
    case kChannelKType:
      targets(KTypeTempToVolts, true);
      break;
    case kChannelKTypeCompensated:
      targets(KTypeTempToVolts, false);
      break;
    case kChannelJType:
      targets(JTypeTempToVolts, true);
      break;
    case kChannelJTypeCompensated:
      targets(JTypeTempToVolts, false);
      break;
    case kChannelPlatinum:
      targets(PtTempToOhms, false);
      break;
    case kChannelTorque1:
      readings(TorqueCurve1);
      break;
    case kChannelTorque2:
      readings(TorqueCurve2);
      break;
    case kChannelTorque3:
      readings(TorqueCurve3);
      break;
    default:
      break;
  }
  // Equal readings have no line through them, so the coefficients keep their defaults.
  if (v1 == v2) return {};
  CalibrationCoefficients k;
  // Readings 1 and 5 with targets 0 and 100 give B 25 and A -25.
  k.B = (t1 - t2) / (v1 - v2);
  k.A = t1 - k.B * v1;
  return k;
}

}  // namespace quelvar
