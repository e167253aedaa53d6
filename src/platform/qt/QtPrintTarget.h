#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/PrintTarget.h"

class QBuffer;
class QPdfWriter;
class QPrinter;

namespace quelvar::platform {

class QtCanvas;

// Printing over QPrinter: to the printer the printer-setup dialog chose (or
// the system's default printer), or into the PDF file chosen there as its
// file output; where the system has no printer at all and no file was
// chosen, into a PDF file whose name the owner gives for each job. A file
// output that is not a regular file (a FIFO, a device, a directory) is
// refused before it is opened. The page is the printable area in device
// pixels at the printer's resolution.
class QtPrintTarget : public PrintTarget {
 public:
  // `pdfFileForJob` names the PDF file of a job when no printer exists.
  QtPrintTarget(QPrinter& printer, std::function<std::string()> pdfFileForJob);
  // The printer asked for at its first use: making one loads the system's
  // print support, which a session that never prints need not pay for.
  QtPrintTarget(std::function<QPrinter&()> printer, std::function<std::string()> pdfFileForJob);
  ~QtPrintTarget() override;
  QtPrintTarget(const QtPrintTarget&) = delete;
  QtPrintTarget& operator=(const QtPrintTarget&) = delete;

  // Every job into this PDF file, printer or not (tests).
  void ForcePdfFile(const std::string& path) { forcedPdf_ = path; }
  // The PDF file the last job went into; empty when it went to a printer.
  std::string OutputFile() const override { return outputFile_; }
  std::string FailedFile() const override { return failedFile_; }
  std::string FailureReason() const override { return failureReason_; }
  // True when the system knows a printer.
  static bool SystemHasPrinter();
  // The system's printers: the toolkit's list, or the one a test put in its
  // place (SetSystemPrintersForTesting; nullopt gives the toolkit's back).
  static std::vector<std::string> SystemPrinterNames();
  static void SetSystemPrintersForTesting(std::optional<std::vector<std::string>> names);

  std::string PrinterName() const override;
  int PageWidth() const override;
  int PageHeight() const override;
  int PixelsPerInchX() const override;
  bool BeginDocument(const std::string& title) override;
  void NewPage() override;
  void EndDocument() override;
  Canvas& PageCanvas() override;
  // A held job goes to a file in memory with the printer's page, size and
  // resolution; nothing touches the file or its directory meanwhile.
  void HoldFileOutput(bool hold) override { holdFiles_ = hold; }
  std::optional<HeldFile> TakeHeldFile() override;

 private:
  bool BeginHeldDocument(const std::string& title, bool newName);
  bool ToFile() const;
  // The file output the printer-setup dialog left on the printer; empty
  // when it chose a printer or nothing.
  std::string ChosenOutputFile() const;
  // Takes a job's own file off the printer again.
  void EndJobFile();

  QPrinter& Printer() const { return printer_(); }

  std::function<QPrinter&()> printer_;
  std::function<std::string()> pdfFileForJob_;
  std::string forcedPdf_;
  std::string outputFile_;
  // The file output of the job in progress, whoever chose it.
  std::string jobFile_;
  std::string failedFile_;
  std::string failureReason_;
  bool jobNamedFile_ = false;  // the job put its own file on the printer
  // What the printer had before, given back after the job.
  std::string previousFile_;
  int previousFormat_ = 0;
  std::unique_ptr<QtCanvas> canvas_;
  bool holdFiles_ = false;
  // The held job in progress, and the last one's file until taken.
  std::unique_ptr<QBuffer> heldBuffer_;
  std::unique_ptr<QPdfWriter> heldWriter_;
  bool heldNewName_ = false;
  std::optional<HeldFile> held_;
};

}  // namespace quelvar::platform
