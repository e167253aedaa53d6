// The main window's side of the record-file manager: shows it for the open
// command of history review.
#include "acquisition/RecorderController.h"
#include "analysis/FormFault.h"
#include "mainwindow/FormMain.h"
#include "platform/UiHost.h"

namespace quelvar {

TFormFault* TFormMain::FaultManager() {
  if (faultManager_ == nullptr) {
    faultManager_ = new TFormFault(state_, services_.registry, services_.ui, Recorder().SaveDirectoryPath(), this);
  }
  return faultManager_;
}

int TFormMain::RunRecordFileManager() {
  TFormFault& manager = *FaultManager();
  manager.OfferWholeRange();
  return services_.ui.ShowModal(manager);
}

}  // namespace quelvar
