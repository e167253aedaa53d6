#pragma once

#include "analysis/HistoryPort.h"
#include "common/AppState.h"

namespace quelvar {

// History review's open command: a record file, whole or a range of blocks,
// becomes the history record, its configuration is lent as the temporary
// one, and the view is handed over to it. Reports through a HistoryPort.
class HistoryController {
 public:
  HistoryController(AppState& state, HistoryPort& port) : state_(state), port_(port) {}

  // Refused while acquiring. The file is checked again and taken before
  // anything changes (it may have changed since the chooser's check): a
  // refusal leaves the record on show, the configuration and the settings
  // as they were.
  void OpenRecordFile();

 private:
  AppState& state_;
  HistoryPort& port_;
};

}  // namespace quelvar
