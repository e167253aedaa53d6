#pragma once

#include <optional>
#include <string>

#include "analysis/HistoryOpen.h"
#include "common/ReportPort.h"

namespace quelvar {

// The main window as the history controller reaches it: the chooser of the
// record file, the settings menu, and the switch of the view (and the panels
// fed from it) to the history record; the run log and status texts through
// ReportPort. The main window implements it; a stand-in lets the controller
// run without one.
class HistoryPort : public virtual ReportPort {
 public:
  virtual ~HistoryPort() = default;

  // The file and range to open; nothing when the user gave none.
  virtual std::optional<RecordOpenChoice> ChooseRecordFile() = 0;
  // A refusal in a message box with OK and Cancel.
  virtual void ShowRefusal(const std::string& text, const std::string& caption) = 0;
  // A temporary configuration was put in force: the settings menu follows.
  virtual void ConfigurationLent() = 0;
  // The view switches to the history record now held.
  virtual void ShowHistoryRecord() = 0;
  // The trigger page of the record's trigger description.
  virtual void MakeTriggerPage() = 0;
  // The status panel, message and caption of the record on show.
  virtual void AnnounceHistoryRecord() = 0;
};

}  // namespace quelvar
