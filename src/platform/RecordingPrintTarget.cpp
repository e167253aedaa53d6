/*
 * Carries out the test printer's job cycle. BeginDocument clears the last failure, then takes up a
 * pending refusal or a failure at the start of a job; otherwise it counts the job, opens it and
 * adds its first page. NewPage and EndDocument record an error when no job is open, and
 * EndDocument reports a failure left for the end. Pages pile up across all jobs.
 */
#include "platform/RecordingPrintTarget.h"

#include <utility>

namespace quelvar::platform {

RecordingPrintTarget::RecordingPrintTarget(int pageWidth, int pageHeight, int pixelsPerInchX, std::string printerName)
    : pageWidth_(pageWidth),
      pageHeight_(pageHeight),
      pixelsPerInchX_(pixelsPerInchX),
      printerName_(std::move(printerName)),
      scratch_(pageWidth, pageHeight) {}

void RecordingPrintTarget::AddPage() { pages_.push_back(std::make_unique<RecordingCanvas>(pageWidth_, pageHeight_)); }

bool RecordingPrintTarget::BeginDocument(const std::string& title) {
  // Cleared first so that FailedFile and FailureReason describe only the latest job.
  failedFile_.clear();
  failureReason_.clear();
  // The refusal comes before a pending file failure, which then stays for the next job.
  if (refuseNext_) {
    refuseNext_ = false;
    return false;
  }
  if (!failFile_.empty() && !failAtEnd_) {
    failedFile_ = std::exchange(failFile_, {});
    failureReason_ = failReason_;
    return false;
  }
  // The error is noted, but the new job still begins.
  if (open_) errors_.push_back("BeginDocument \"" + title + "\" while a document is open");
  ++begun_;
  open_ = true;
  titles_.push_back(title);
  AddPage();
  return true;
}

void RecordingPrintTarget::NewPage() {
  if (!open_) {
    errors_.push_back("NewPage without an open document");
    return;
  }
  AddPage();
}

void RecordingPrintTarget::EndDocument() {
  if (!open_) {
    errors_.push_back("EndDocument without an open document");
    return;
  }
  ++ended_;
  open_ = false;
  // A file failure still pending here is used up and reported at the end of this job.
  if (!failFile_.empty()) {
    failedFile_ = std::exchange(failFile_, {});
    failureReason_ = failReason_;
  }
}

Canvas& RecordingPrintTarget::PageCanvas() {
  // Drawing done outside a job goes to the scratch page and is never kept.
  if (!open_ || pages_.empty()) return scratch_;
  return *pages_.back();
}

}  // namespace quelvar::platform
