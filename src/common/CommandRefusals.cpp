/*
 * Gives the status-line text saying why a state-dependent command does nothing in the current run
 * state, or nothing when the command acts. ManualTriggerClickRefusal asks StateCommandRefusal
 * first, so the command's own refusals come before the click-only one about a record already being
 * collected.
 */
#include "common/CommandRefusals.h"

#include "common/ClickRefusals.h"

namespace quelvar {

std::optional<std::string> StateCommandRefusal(const AppState& state, StateCommand command) {
  // Any run state other than kRunIdle counts as running, so settings, history and network-role
  // changes are refused in every non-idle state.
  const bool running = state.RunState != kRunIdle;
  switch (command) {
    case StateCommand::ChangeSettings:
      if (running) return "提示:采样期间不许修改";
      break;
    case StateCommand::OpenHistory:
      if (running) return "提示:采样期间不能打开历史数据";
      break;
    case StateCommand::StartRecorder:
      if (state.RunState == kRunOscilloscope) return "提示:请先停止双踪示波器";
      break;
    case StateCommand::StartOscilloscope:
      if (state.RunState == kRunRecording) return "提示:请先停止" + state.startup.WindowWord;
      break;
    case StateCommand::ManualTrigger:
      if (state.RunState != kRunRecording) return "提示:" + state.startup.WindowWord + "未启动,不能手动触发记录";
      // A snapshot run keeps a one-block ring: no record fits into it.
      if (state.config.MaxBlock <= 1) return "提示:缓冲区仅1块,不能手动触发记录";
      break;
    case StateCommand::ChangeNetworkRole:
      if (running) return "提示:采样期间不能改变网络工作方式";
      break;
  }
  return std::nullopt;
}

std::optional<std::string> ManualTriggerClickRefusal(const AppState& state) {
  if (auto refusal = StateCommandRefusal(state, StateCommand::ManualTrigger)) return refusal;
  // Reached only while recording with more than one block; a nonzero Recording means a record is
  // still being collected.
  if (state.record.Recording != 0) return "提示:正在记录,本次手动触发无效";
  return std::nullopt;
}

}  // namespace quelvar
