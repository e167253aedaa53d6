#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/BinaryLayouts.h"

namespace quelvar {

// Numbers that come from files, the settings tree or a peer (configuration
// files and records, algorithm files, the settings tree) and feed the
// conversions and the trigger thresholds must be finite: the dialogs never
// take "nan" or "inf", and the readers refuse such a value as the dialogs
// refuse the text, naming where it sits: "通道3系数B: 'nan' 不是有效的浮点数值".

// "nan", "inf" or "-inf": how a value that is no finite number is quoted.
std::string NonFiniteText(double value);

// The refusal of `field` holding `value`; empty when the value is finite.
std::string NonFiniteRefusal(std::string_view field, double value);

// "通道3" + "系数B": a channel's field as the channel grid names it.
std::string ChannelFieldName(int32_t channel, std::string_view field);
inline constexpr const char* kCoeAField = "系数A";
inline constexpr const char* kCoeBField = "系数B";
inline constexpr const char* kPreAmpField = "显示放大倍数";

// The fields of the configuration beside the channels and algorithms that
// feed a conversion or the controller, as the dialogs name them.
inline constexpr const char* kEnvTempField = "环境温度";
inline constexpr const char* kPidSVField = "被控量定值SV";
inline constexpr const char* kPidMField = "控制量初值M";
inline constexpr const char* kPidKpField = "PID比例系数Kp";
inline constexpr const char* kPidTiField = "积分时间常数Ti";
inline constexpr const char* kPidTdField = "微分时间常数Td";

struct NamedNumber {
  std::string_view field;
  double value;
};
// The refusal of the first of `numbers` that is not finite; empty when all are.
std::string FirstNonFinite(std::initializer_list<NamedNumber> numbers);

// The first of an analog channel's coefficients (A, B, display gain) that is
// not finite, as its refusal; empty when all are.
std::string ChannelCoefficientsProblem(int32_t channel, float coeA, float coeB, float preAmp);

// "3号启动算法" + the name of set point `setPoint` of `type` in the type table.
std::string AlgorithmSetPointName(int32_t index, int32_t type, int setPoint);

// The first set point of algorithm `index` that is not finite, among those
// its type reads (the slots beyond them hold prepared thresholds as raw
// bits, no set point), as its refusal ("3号启动算法" + the set point's name);
// empty when all are.
std::string AlgorithmSetPointsProblem(int32_t index, const AlgorithmConfig& algorithm);

}  // namespace quelvar
