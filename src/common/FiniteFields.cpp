/*
 * Builds refusal texts for non-finite numbers read from files or peers, naming the field the way
 * the dialogs do. NonFiniteRefusal returns an empty string for a finite value. The checkers return
 * the first non-empty refusal, so callers test for emptiness rather than for an optional.
 */
#include "common/FiniteFields.h"

#include <cmath>

#include "common/AlgorithmTypeTable.h"
#include "common/DialogNumbers.h"

namespace quelvar {

std::string NonFiniteText(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

std::string NonFiniteRefusal(std::string_view field, double value) {
  if (std::isfinite(value)) return {};
  return FieldNotANumberMessage(field, NonFiniteText(value));
}

std::string FirstNonFinite(std::initializer_list<NamedNumber> numbers) {
  for (const NamedNumber& n : numbers) {
    std::string refusal = NonFiniteRefusal(n.field, n.value);
    if (!refusal.empty()) return refusal;
  }
  return {};
}

std::string ChannelFieldName(int32_t channel, std::string_view field) {
  return "通道" + std::to_string(channel) + std::string(field);
}

std::string ChannelCoefficientsProblem(int32_t channel, float coeA, float coeB, float preAmp) {
  return FirstNonFinite({{ChannelFieldName(channel, kCoeAField), coeA},
                         {ChannelFieldName(channel, kCoeBField), coeB},
                         {ChannelFieldName(channel, kPreAmpField), preAmp}});
}

std::string AlgorithmSetPointName(int32_t index, int32_t type, int setPoint) {
  std::string name = std::to_string(index) + "号启动算法";
  // An out-of-range type or set point leaves only the algorithm number in the name, so a bad value
  // never indexes the table.
  if (type >= 0 && type < kAlgorithmTypeCount && setPoint >= 0 && setPoint < 4) {
    name += AlgorithmTypeTable[static_cast<size_t>(type)].SetPointName[static_cast<size_t>(setPoint)];
  }
  return name;
}

std::string AlgorithmSetPointsProblem(int32_t index, const AlgorithmConfig& algorithm) {
  const int32_t type = algorithm.Type;
  // An unknown type has no known set points, so nothing is checked and the result is empty.
  if (type < 0 || type >= kAlgorithmTypeCount) return {};
  const AlgorithmTypeInfo& info = AlgorithmTypeTable[static_cast<size_t>(type)];
  // The loop is also bounded by kAlgorithmSetPoints, so a table entry with a larger SetPointNum
  // cannot read past SetPoint.
  for (int j = 0; j < info.SetPointNum && j < kAlgorithmSetPoints; ++j) {
    std::string refusal = NonFiniteRefusal(AlgorithmSetPointName(index, type, j), algorithm.SetPoint[j]);
    if (!refusal.empty()) return refusal;
  }
  return {};
}

}  // namespace quelvar
