#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/AppState.h"
#include "net/FormServer.h"
#include "net/NetworkPort.h"
#include "platform/MemoryRegistry.h"

namespace quelvar::test {

// Plays the main window: a role menu, texts kept as lists, run commands
// that toggle the run state as the real ones do when nothing refuses.
class StandInNetworkPort : public NetworkPort {
 public:
  explicit StandInNetworkPort(AppState& state) : state_(state) {}

  int32_t checkedRole = kRoleAlone;
  bool addressAnswer = true;
  int addressQuestions = 0;
  int recordingToggles = 0;
  int oscilloscopeToggles = 0;
  std::vector<std::string> statuses;
  std::vector<std::string> log;
  platform::MemoryRegistry registry;  // outlives the window, which saves into it
  std::unique_ptr<TFormServer> stationWindow;
  bool remoteEnabled = true;
  // The start preparation a viewer's configuration asks for.
  std::function<bool(bool recorderRun)> prepareRunBuffers = [](bool) { return true; };

  int32_t NetworkRoleChecked() override { return checkedRole; }
  void ShowNetworkRole(int32_t role) override { checkedRole = role; }
  bool StartStopUnderWay() override { return false; }
  bool AskStationAddress() override {
    ++addressQuestions;
    return addressAnswer;
  }
  TFormServer* MakeStationWindow() override {
    stationWindow = std::make_unique<TFormServer>(state_, registry);
    return stationWindow.get();
  }
  void PostStatusText(const std::string& text) override { statuses.push_back(text); }
  void AppendRunLog(const std::string& line) override { log.push_back(line); }
  void ToggleRecording() override {
    ++recordingToggles;
    state_.RunState = state_.RunState == kRunIdle ? kRunRecording : kRunIdle;
  }
  void ToggleOscilloscope() override {
    ++oscilloscopeToggles;
    state_.RunState = state_.RunState == kRunIdle ? kRunOscilloscope : kRunIdle;
  }
  void ConfigurationLent() override {}
  void ConfigurationReplaced() override {}
  bool PrepareRunBuffers(bool recorderRun) override { return prepareRunBuffers(recorderRun); }
  bool RemoteControlEnabled() override { return remoteEnabled; }
  void SetRemoteControlEnabled(bool enabled) override { remoteEnabled = enabled; }

  int Count(const std::string& status) const {
    return static_cast<int>(std::count(statuses.begin(), statuses.end(), status));
  }
  // Run-log lines that hold `text`.
  int LogCount(const std::string& text) const {
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != line.npos; }));
  }

 private:
  AppState& state_;
};

}  // namespace quelvar::test
