#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/BlockPorts.h"
#include "acquisition/RecorderPort.h"

namespace quelvar::test {

// The window as the recorder sees it: what it was told, and the tasks it was
// asked to run on its thread (run when the test says so).
class FakeRecorderPort : public RecorderPort {
 public:
  std::vector<std::string> log;
  std::vector<std::string> statusTexts;
  // The text held at the head of the message panel now, and every one held.
  std::string held;
  std::vector<std::string> heldTexts;
  std::vector<std::string> elapsedTexts;
  std::vector<std::pair<int, std::string>> panels;
  std::vector<std::pair<std::string, bool>> readouts;  // text, shown at once
  std::vector<std::string> enteredDirectories;
  std::string enterRefusal;  // why the next directory cannot be entered; empty: it can
  std::vector<std::function<void()>> posted;
  int historyShown = 0;
  std::vector<double> notSaved;  // start times of records said not saved
  int triggerPagesShown = 0;
  int printed = 0;
  int compositeBlocks = 0;
  bool liveDisplay = true;
  // The run's other calls, in order: "timer 20", "timer off", "toggle
  // recording", "toggle oscilloscope"; and, from the network's block port
  // beside it, "station", "station raw", "frame 3".
  std::vector<std::string> events;
  platform::DriverNotifyTarget notifyTarget{};
  int notifyTargetsAsked = 0;
  int configMenusRefreshed = 0;
  int layoutsRebuilt = 0;
  int secondDisplayRepaints = 0;

  void AppendRunLog(const std::string& line) override { log.push_back(line); }
  size_t RunLogLength() override { return 0; }
  void ClearRunLog() override { log.clear(); }
  void PostStatusText(const std::string& text) override { statusTexts.push_back(text); }
  void PostReadoutText(const std::string& text, bool atOnce) override { readouts.emplace_back(text, atOnce); }
  void PostElapsedTimeText(const std::string& text) override { elapsedTexts.push_back(text); }
  void SetStatusPanelText(int panel, const std::string& text) override { panels.emplace_back(panel, text); }
  void HoldStatusText(const std::string& text) override {
    held = text;
    heldTexts.push_back(text);
  }
  bool LiveDisplayOn() override { return liveDisplay; }
  void ShowCompositeValues(const uint16_t*) override { ++compositeBlocks; }
  void ShowRecordAsHistory() override { ++historyShown; }
  void RecordNotSaved(double startTime) override { notSaved.push_back(startTime); }
  void ShowTriggerPage() override { ++triggerPagesShown; }
  void PrintRecord() override { ++printed; }
  // Called on the save directory's check thread: read what it recorded once
  // the check answered (or was waited for).
  std::function<std::string(const std::string&)> SaveDirectoryEnterer() override {
    return [this](const std::string& directory) {
      std::lock_guard lock(postedMutex_.mutex);
      enteredDirectories.push_back(directory);
      return enterRefusal;
    };
  }
  // Called from the writer threads too.
  void PostToWindowThread(std::function<void()> task) override {
    std::lock_guard lock(postedMutex_.mutex);
    posted.push_back(std::move(task));
  }
  platform::DriverNotifyTarget* DriverNotifyTarget() override {
    ++notifyTargetsAsked;
    return &notifyTarget;
  }
  void StartBlockTimer(int intervalMs) override { events.push_back("timer " + std::to_string(intervalMs)); }
  void StopBlockTimer() override { events.push_back("timer off"); }
  void ConfigurationLent() override { ++configMenusRefreshed; }
  void RebuildDisplayLayout() override { ++layoutsRebuilt; }
  void ToggleRecording() override { events.push_back("toggle recording"); }
  void ToggleOscilloscope() override { events.push_back("toggle oscilloscope"); }
  void RequestSecondDisplayRepaint() override { ++secondDisplayRepaints; }

  void RunPosted() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(postedMutex_.mutex);
      tasks.swap(posted);
    }
    for (auto& task : tasks) task();
  }
  bool Logged(const std::string& part) const {
    for (const std::string& line : log) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  // A port assigned afresh keeps its own lock.
  struct PostedMutex {
    std::mutex mutex;
    PostedMutex() = default;
    PostedMutex(const PostedMutex&) {}
    PostedMutex& operator=(const PostedMutex&) { return *this; }
  };
  PostedMutex postedMutex_;
};

// The network as the recorder hands it blocks: each call is told in the
// window's list of events, so their order against the window's shows.
class FakeNetworkBlocks : public NetworkBlockPort {
 public:
  explicit FakeNetworkBlocks(std::vector<std::string>& events) : events_(events) {}
  void SendStationBlock() override { events_.push_back("station"); }
  void SendStationRawBlock() override { events_.push_back("station raw"); }
  void SendControllerBlockFrame(uint16_t sequenceWord) override {
    events_.push_back("frame " + std::to_string(sequenceWord));
  }

 private:
  std::vector<std::string>& events_;
};

}  // namespace quelvar::test
