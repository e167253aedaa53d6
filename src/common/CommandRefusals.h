#pragma once

#include <optional>
#include <string>

#include "common/AppState.h"

namespace quelvar {

// Commands that do nothing in some state of the program. A command that does
// nothing says why on the status line, in the program's words, so that a
// click is never lost without a trace.
enum class StateCommand {
  ChangeSettings,     // a settings dialog or configuration file: only while idle
  OpenHistory,        // 打开历史数据 (选历史数据): only while idle
  StartRecorder,      // the recorder's start/stop: not while the oscilloscope runs
  StartOscilloscope,  // the oscilloscope's start/stop: not while the recorder runs
  ManualTrigger,      // 手动触发记录: only while the recorder runs and takes no record
  ChangeNetworkRole,  // 脱机工作, 作为现场采集站, 作为远程控制台: only while idle
};

// Why `command` does nothing in `state`, or nothing when it acts.
std::optional<std::string> StateCommandRefusal(const AppState& state, StateCommand command);

}  // namespace quelvar
