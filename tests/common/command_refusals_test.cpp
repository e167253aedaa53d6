// Commands that do nothing in some state say why.
#include <gtest/gtest.h>

#include <string>

#include "common/ClickRefusals.h"
#include "common/CommandRefusals.h"

namespace {

using namespace quelvar;

// Every command is tried in every run state. A null `said` means StateCommandRefusal must return
// nothing; otherwise it must return exactly that text.
TEST(StateCommandRefusal, EachCommandSaysWhyInEachStateItDoesNothingIn) {
  struct Case {
    const char* what;
    int32_t runState;
    int32_t recording;  // a record under way
    // Every row uses 200 except the snapshot row, where a MaxBlock of 1 makes ManualTrigger refuse
    // even while recording.
    int32_t maxBlock;
    StateCommand command;
    const char* said;  // nullptr: the command acts
  };
  const Case cases[] = {
      {"settings, idle", kRunIdle, 0, 200, StateCommand::ChangeSettings, nullptr},
      {"settings, recording", kRunRecording, 0, 200, StateCommand::ChangeSettings, "提示:采样期间不许修改"},
      {"settings, oscilloscope", kRunOscilloscope, 0, 200, StateCommand::ChangeSettings, "提示:采样期间不许修改"},
      {"history, idle", kRunIdle, 0, 200, StateCommand::OpenHistory, nullptr},
      {"history, recording", kRunRecording, 0, 200, StateCommand::OpenHistory, "提示:采样期间不能打开历史数据"},
      {"history, oscilloscope", kRunOscilloscope, 0, 200, StateCommand::OpenHistory, "提示:采样期间不能打开历史数据"},
      {"recorder, idle", kRunIdle, 0, 200, StateCommand::StartRecorder, nullptr},
      {"recorder, recording (its stop)", kRunRecording, 0, 200, StateCommand::StartRecorder, nullptr},
      {"recorder, oscilloscope", kRunOscilloscope, 0, 200, StateCommand::StartRecorder, "提示:请先停止双踪示波器"},
      {"oscilloscope, idle", kRunIdle, 0, 200, StateCommand::StartOscilloscope, nullptr},
      {"oscilloscope, its stop", kRunOscilloscope, 0, 200, StateCommand::StartOscilloscope, nullptr},
      {"oscilloscope, recording", kRunRecording, 0, 200, StateCommand::StartOscilloscope, "提示:请先停止记录示波器"},
      {"trigger, recording", kRunRecording, 0, 200, StateCommand::ManualTrigger, nullptr},
      {"trigger, idle", kRunIdle, 0, 200, StateCommand::ManualTrigger, "提示:记录示波器未启动,不能手动触发记录"},
      {"trigger, oscilloscope", kRunOscilloscope, 0, 200, StateCommand::ManualTrigger,
       "提示:记录示波器未启动,不能手动触发记录"},
      {"trigger, a snapshot run", kRunRecording, 0, 1, StateCommand::ManualTrigger,
       "提示:缓冲区仅1块,不能手动触发记录"},
      {"trigger, a record under way", kRunRecording, 1, 200, StateCommand::ManualTrigger, nullptr},
      {"role, idle", kRunIdle, 0, 200, StateCommand::ChangeNetworkRole, nullptr},
      {"role, recording", kRunRecording, 0, 200, StateCommand::ChangeNetworkRole, "提示:采样期间不能改变网络工作方式"},
      {"role, oscilloscope", kRunOscilloscope, 0, 200, StateCommand::ChangeNetworkRole,
       "提示:采样期间不能改变网络工作方式"},
  };
  // Each case starts from a default AppState and sets only these three fields, so any other field
  // the refusal reads keeps its default.
  for (const Case& c : cases) {
    AppState state;
    state.RunState = c.runState;
    state.record.Recording = c.recording;
    state.config.MaxBlock = c.maxBlock;
    const std::optional<std::string> said = StateCommandRefusal(state, c.command);
    if (c.said == nullptr) {
      // gtest streams the message only when the expectation fails, that is, when `said` holds a
      // value, so `*said` is never read from an empty optional.
      EXPECT_FALSE(said.has_value()) << c.what << ": " << *said;
    } else {
      // value_or turns a missing refusal into a readable mismatch instead of a thrown
      // bad_optional_access.
      EXPECT_EQ(said.value_or("(nothing)"), c.said) << c.what;
    }
  }
}

// The click's refusals: the command's, and a record being collected, which
// the command itself leaves unsaid.
TEST(ManualTriggerClickRefusal, SaysTheCommandsRefusalsAndARecordUnderWay) {
  // The click adds one refusal the command lacks. With Recording 1 and MaxBlock 200,
  // StateCommandRefusal returns nothing for ManualTrigger, but the click returns the
  // record-under-way message.
  const struct {
    const char* what;
    int32_t runState, recording, maxBlock;
    const char* said;
  } cases[] = {
      {"recording", kRunRecording, 0, 200, nullptr},
      {"idle", kRunIdle, 0, 200, "提示:记录示波器未启动,不能手动触发记录"},
      {"a snapshot run", kRunRecording, 0, 1, "提示:缓冲区仅1块,不能手动触发记录"},
      {"a record under way", kRunRecording, 1, 200, "提示:正在记录,本次手动触发无效"},
  };
  for (const auto& c : cases) {
    AppState state;
    state.RunState = c.runState;
    state.record.Recording = c.recording;
    state.config.MaxBlock = c.maxBlock;
    const std::optional<std::string> said = ManualTriggerClickRefusal(state);
    if (c.said == nullptr) {
      EXPECT_FALSE(said.has_value()) << c.what << ": " << *said;
    } else {
      EXPECT_EQ(said.value_or("(nothing)"), c.said) << c.what;
    }
  }
}

// startup.WindowWord supplies the recorder's name inside both refusals that mention it: starting
// the oscilloscope while recording, and a manual trigger while idle.
TEST(StateCommandRefusal, TheRecorderIsNamedAsTheWindowNamesIt) {
  AppState state;
  state.startup.WindowWord = "录波器";
  state.RunState = kRunRecording;
  EXPECT_EQ(StateCommandRefusal(state, StateCommand::StartOscilloscope).value_or(""), "提示:请先停止录波器");
  state.RunState = kRunIdle;
  EXPECT_EQ(StateCommandRefusal(state, StateCommand::ManualTrigger).value_or(""), "提示:录波器未启动,不能手动触发记录");
}

}  // namespace
