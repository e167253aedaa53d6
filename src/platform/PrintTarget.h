#pragma once

#include <optional>
#include <string>

#include "platform/Canvas.h"

namespace quelvar::platform {

// The narrowest line a printed page may have, in printer pixels at `dpi`:
// 0.2 mm, so that a one-pixel trace (0.02 mm at 1200 dpi) stays visible on
// paper. At least 1.
constexpr int MinimumPrintedLineWidth(int dpi) {
  constexpr int kTenthsOfMicron = 2000;  // 0.2 mm
  constexpr int kTenthsOfMicronPerInch = 254000;
  const long long pixels =
      (static_cast<long long>(dpi) * kTenthsOfMicron + kTenthsOfMicronPerInch - 1) / kTenthsOfMicronPerInch;
  return pixels < 1 ? 1 : pixels > 1000 ? 1000 : static_cast<int>(pixels);
}

// A printer and its print jobs, in printer pixels. One job at a time:
// BeginDocument, pages drawn on PageCanvas with NewPage between them, then
// EndDocument. Text measured on PageCanvas has the printer's metrics.
class PrintTarget {
 public:
  virtual ~PrintTarget() = default;

  // The selected printer's name; empty when none is selected (the default
  // printer, or the file output where the system has no printer).
  virtual std::string PrinterName() const = 0;
  // The page in printer pixels and the horizontal resolution in dots per
  // inch (at least 1).
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  virtual int PixelsPerInchX() const = 0;

  // Starts a job titled `title` on its first page; false when it cannot be
  // started. The page canvas is valid until EndDocument.
  virtual bool BeginDocument(const std::string& title) = 0;
  virtual void NewPage() = 0;
  virtual void EndDocument() = 0;
  virtual Canvas& PageCanvas() = 0;
  // The file the last job was written into where it went to a file and not
  // to a printer; empty otherwise.
  virtual std::string OutputFile() const { return {}; }
  // The file the last job could not be written into (BeginDocument could
  // not open it, or EndDocument left it incomplete), and the system's
  // reason where one is known; empty when the job did not fail so.
  virtual std::string FailedFile() const { return {}; }
  virtual std::string FailureReason() const { return {}; }

  // A job that goes into a file may be held in memory instead of written:
  // its bytes are then taken after EndDocument and written elsewhere (off
  // the GUI thread, for a printout nobody waits for). A printer prints as
  // ever. The caller holds the jobs it starts between HoldFileOutput(true)
  // and HoldFileOutput(false).
  struct HeldFile {
    std::string path;      // the file the job is for
    bool newName = false;  // a job's own file: never replaces one, see WritePrintoutFile
    std::string bytes;     // the whole file
  };
  virtual void HoldFileOutput(bool /*hold*/) {}
  // The last job's held file, once: nothing when it went to a printer, was
  // not held or failed.
  virtual std::optional<HeldFile> TakeHeldFile() { return std::nullopt; }
};

}  // namespace quelvar::platform
