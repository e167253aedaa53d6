#pragma once

#include <string>

#include "common/LiveConfig.h"
#include "platform/AdDriverAbi.h"

namespace quelvar {

// The PID dialog's fields as texts and check marks, filled from and read
// back into the live settings.
struct PidEdits {
  std::string PIDMode;
  std::string IOBaseDA;  // hexadecimal digits
  std::string DABit;
  std::string DANumChn;
  std::string ADiChn;
  std::string DAiChn;
  std::string SV;
  std::string M;
  std::string Kp;
  std::string Ti;
  std::string Td;
  std::string T;  // the controller's sample interval, shown only
  bool DAEnable = false;
  bool PIDEnable = false;
};

// The controller's sample interval in ms: 1000 over the per-channel rate the
// driver gives for the channels the DA outputs leave to the AD side (divided
// by the resampling factor when resampling on line), or over FrqSamp without
// that entry. A rate that is negative or not a number counts as 1; so does
// a rate of 0, which would give no interval at all.
float PidPeriodMsOf(const LiveConfig& config, AdChannelFrqFn channelFrq);

// The captions of the dialog's edits, which also name a refused field.
inline constexpr const char* kPidModeCaption = "PID控制方式(0/1)";
inline constexpr const char* kIOBaseDACaption = "DA板基地址(Hex)";
inline constexpr const char* kDABitCaption = "DA芯片的位数";
inline constexpr const char* kDANumChnCaption = "DA通道数";
inline constexpr const char* kADiChnCaption = "被控量在AD通道";
inline constexpr const char* kDAiChnCaption = "控制量是DA通道";
inline constexpr const char* kSVCaption = "被控量定值SV (V)";
inline constexpr const char* kMCaption = "控制量初值M (V)";
inline constexpr const char* kKpCaption = "PID比例系数Kp";
inline constexpr const char* kTiCaption = "积分时间常数Ti (ms)";
inline constexpr const char* kTdCaption = "微分时间常数Td (ms)";
inline constexpr const char* kPidPeriodCaption = "采样间隔T (ms)";

// Integers in decimal, the DA base address as at least 3 hexadecimal digits,
// the interval with four decimals, and the real values with four decimals
// when those read back as the stored value, else as the shortest text that
// does (a gain of 4E-5 must not come back as 0).
PidEdits PidEditsOf(const LiveConfig& config, float periodMs);

// Reads the fields in their order; a text that is no number takes its
// default (the base address 0x110, the bits 8, the channel count 1, the set
// value and the gains and times 1.0, the initial output and the channels 0).
// The DA channel count is at least 1 and the DA channel lies within it. The
// base address and the bits keep the low 16 bits of what was typed. A real
// field whose text is still the one `shown` at opening keeps its stored value.
// A real number beyond a float's range refuses OK: the message naming the
// field is returned and nothing is stored; empty when everything was stored.
std::string ApplyPidEdits(const PidEdits& edits, const PidEdits& shown, LiveConfig& config);

}  // namespace quelvar
