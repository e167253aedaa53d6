#pragma once

#include <optional>
#include <string>

#include "common/AppState.h"

namespace quelvar {

// Why a click on a command does nothing in a state where the command itself,
// also called by the program, stays quiet (CommandRefusals: the network
// roles, said at their items' clicks through StateCommand::ChangeNetworkRole).

// 手动触发记录 (menu item or tool button): StateCommand::ManualTrigger's
// refusals, and a record being collected. The command leaves that one
// unsaid: records made one after another by its callers must not cover a
// failure the user has to read.
std::optional<std::string> ManualTriggerClickRefusal(const AppState& state);

}  // namespace quelvar
