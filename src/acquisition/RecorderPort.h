#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "common/ReportPort.h"
#include "platform/DriverNotify.h"

namespace quelvar {

// The main window as the recorder reaches it: where the run reports (run
// log and status texts through ReportPort, readouts, status panels, the
// composite panel) and what it asks the window to show. The main window
// implements it; a recorder holding only this is built and tested without a
// window. The network's side of a block is no part of it (BlockPorts.h).
class RecorderPort : public virtual ReportPort {
 public:
  virtual ~RecorderPort() = default;

  virtual size_t RunLogLength() = 0;
  virtual void ClearRunLog() = 0;
  // A readout for the message panel (never in place of a message shown
  // there): at once, or at the next interface tick.
  virtual void PostReadoutText(const std::string& text, bool atOnce) = 0;
  virtual void PostElapsedTimeText(const std::string& text) = 0;
  virtual void SetStatusPanelText(int panel, const std::string& text) = 0;
  // A state that lasts (the record writer behind the records): `text` stays
  // at the head of the message panel, whatever else is posted meanwhile,
  // until the next call; an empty text ends it.
  virtual void HoldStatusText(const std::string& text) = 0;
  // Whether the live display is on (menuMonitor checked).
  virtual bool LiveDisplayOn() = 0;
  // A block (sequence word first) for the composite value panel, which
  // draws it only while it is shown.
  virtual void ShowCompositeValues(const uint16_t* block) = 0;
  // Blocks were taken: the second waveform window redraws at the next
  // interface tick.
  virtual void RequestSecondDisplayRepaint() = 0;

  // A completed record has been copied into the history: show it as the
  // history on display.
  virtual void ShowRecordAsHistory() = 0;
  // The record that started at `startTime` is not on disk (its data was
  // incomplete or its file could not be written): while it is the history on
  // show, the window says it was not saved rather than that it is stored.
  virtual void RecordNotSaved(double startTime) = 0;
  // A triggered record: its trigger page, and the whole record on screen.
  virtual void ShowTriggerPage() = 0;
  // Automatic printing of a completed record.
  virtual void PrintRecord() = 0;

  // How the process's working directory follows the save directory (the
  // file dialogs' last resort and the relative names the program reads):
  // the function returns why `directory` (absolute) could not be entered,
  // empty when it was. The save directory's check calls it on its own
  // thread once the directory has answered, so a hung share holds that
  // thread, never the window's; that thread may outlive the window, so the
  // function holds nothing of it.
  virtual std::function<std::string(const std::string& directory)> SaveDirectoryEnterer() = 0;
  // Runs `task` later on the window's thread; called from any thread.
  virtual void PostToWindowThread(std::function<void()> task) = 0;

  // The run's block source beside the card: where the driver posts a
  // finished block (calls the recorder's TakeBlocks on the window's thread),
  // and the timer whose ticks pace the virtual card and fetch snapshots.
  virtual platform::DriverNotifyTarget* DriverNotifyTarget() = 0;
  virtual void StartBlockTimer(int intervalMs) = 0;
  virtual void StopBlockTimer() = 0;
  // The run's own end (the block limit, the end of a replayed file): the
  // start/stop command, as its menu item gives it.
  virtual void ToggleRecording() = 0;
  virtual void ToggleOscilloscope() = 0;

  // A start's preparation: the configuration in force was lent or put back
  // (the menus that name it follow), and the views' layout is re-derived
  // for the new ring.
  virtual void ConfigurationLent() = 0;
  virtual void RebuildDisplayLayout() = 0;
};

}  // namespace quelvar
