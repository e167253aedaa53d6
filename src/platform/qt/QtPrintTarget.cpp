#include "platform/qt/QtPrintTarget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/BoundedPathCheck.h"
#include "platform/RecordingCanvas.h"
#include "platform/RegularFileTarget.h"
#include "platform/qt/QtCanvas.h"

namespace quelvar::platform {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::mutex g_printersMutex;
std::optional<std::vector<std::string>> g_printersForTesting;

// What the page canvas is outside a job: nothing is painted.
RecordingCanvas& IdleCanvas() {
  static RecordingCanvas canvas(0, 0);
  canvas.Clear();
  return canvas;
}

// Why `file` cannot be opened for writing: the system's reason, found by
// opening it as the painter would (a file this makes is removed again).
std::string WhyNotWritable(const std::string& file) {
  struct stat st {};
  const bool existed = ::stat(file.c_str(), &st) == 0;
  // Not blocking on a FIFO in the file's place.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return std::strerror(errno);
  ::close(fd);
  if (!existed) ::unlink(file.c_str());
  return {};
}

// A PDF file ends with its end-of-file mark; one cut short (a full disk
// while the pages were written out) lacks it. Only a regular file is read:
// a device or pipe chosen as the output keeps what it was given.
bool PdfComplete(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return true;
  constexpr std::string_view kEnd = "%%EOF";
  constexpr size_t kTailBytes = 64;
  QFile pdf(QString::fromStdString(file));
  if (!pdf.open(QIODevice::ReadOnly) || pdf.size() < static_cast<qint64>(kEnd.size())) return false;
  pdf.seek(std::max<qint64>(pdf.size() - static_cast<qint64>(kTailBytes), 0));
  return pdf.readAll().toStdString().find(kEnd) != std::string::npos;
}

}  // namespace

QtPrintTarget::QtPrintTarget(QPrinter& printer, std::function<std::string()> pdfFileForJob)
    : QtPrintTarget([&printer]() -> QPrinter& { return printer; }, std::move(pdfFileForJob)) {}

QtPrintTarget::QtPrintTarget(std::function<QPrinter&()> printer, std::function<std::string()> pdfFileForJob)
    : printer_(std::move(printer)), pdfFileForJob_(std::move(pdfFileForJob)) {}

QtPrintTarget::~QtPrintTarget() = default;

bool QtPrintTarget::SystemHasPrinter() { return !SystemPrinterNames().empty(); }

std::vector<std::string> QtPrintTarget::SystemPrinterNames() {
  {
    const std::lock_guard lock(g_printersMutex);
    if (g_printersForTesting) return *g_printersForTesting;
  }
  std::vector<std::string> names;
  for (const QString& name : QPrinterInfo::availablePrinterNames()) names.push_back(name.toStdString());
  return names;
}

void QtPrintTarget::SetSystemPrintersForTesting(std::optional<std::vector<std::string>> names) {
  const std::lock_guard lock(g_printersMutex);
  g_printersForTesting = std::move(names);
}

std::string QtPrintTarget::ChosenOutputFile() const {
  // A file output the printer-setup dialog set; a job's own file is never
  // left on the printer.
  if (Printer().outputFormat() != QPrinter::PdfFormat) return {};
  return Printer().outputFileName().toStdString();
}

bool QtPrintTarget::ToFile() const { return !forcedPdf_.empty() || !ChosenOutputFile().empty() || !SystemHasPrinter(); }

std::string QtPrintTarget::PrinterName() const {
  if (ToFile()) return {};
  // The default printer counts as no printer chosen.
  const QString name = Printer().printerName();
  if (name == QPrinterInfo::defaultPrinterName()) return {};
  return name.toStdString();
}

int QtPrintTarget::PageWidth() const {
  return std::max(Printer().pageLayout().paintRectPixels(Printer().resolution()).width(), 1);
}

int QtPrintTarget::PageHeight() const {
  return std::max(Printer().pageLayout().paintRectPixels(Printer().resolution()).height(), 1);
}

int QtPrintTarget::PixelsPerInchX() const { return std::max(Printer().resolution(), 1); }

bool QtPrintTarget::BeginDocument(const std::string& title) {
  if (canvas_) return false;  // one job at a time
  held_.reset();
  outputFile_.clear();
  failedFile_.clear();
  failureReason_.clear();
  Printer().setDocName(Q(title));
  // The file the user chose in the printer-setup dialog is written by every
  // job; without one, and without a printer, each job gets a file of its own.
  std::string file = forcedPdf_;
  if (file.empty()) file = ChosenOutputFile();
  bool newName = false;
  if (file.empty() && !SystemHasPrinter()) {
    file = pdfFileForJob_ ? pdfFileForJob_() : std::string();
    if (file.empty()) return false;
    newName = true;
  }
  if (holdFiles_ && !file.empty()) {
    jobFile_ = file;
    return BeginHeldDocument(title, newName);
  }
  if (!file.empty() && file != ChosenOutputFile()) {
    // The job's own file, on the printer for this job only.
    previousFormat_ = static_cast<int>(Printer().outputFormat());
    previousFile_ = Printer().outputFileName().toStdString();
    Printer().setOutputFormat(QPrinter::PdfFormat);
    Printer().setOutputFileName(Q(file));
    jobNamedFile_ = true;
  }
  jobFile_ = file;
  outputFile_ = file;
  // Refused before the painter opens it: a FIFO would stop the window until
  // a reader came, and a device is no place for a PDF.
  // Looked at on a thread of its own: a folder on a share that hangs is
  // refused, never written into from the window's thread.
  if (!jobFile_.empty()) {
    const std::optional<bool> notRegular = CheckPath<bool>(jobFile_, [file] { return IsNotRegularFile(file); });
    if (notRegular.value_or(true)) {
      failedFile_ = jobFile_;
      failureReason_ = notRegular ? kNotRegularFileReason : kPathNoAnswerReason;
      EndJobFile();
      return false;
    }
  }
  canvas_ = std::make_unique<QtCanvas>(Printer());
  if (!canvas_->IsActive()) {
    // The painter could not begin on the printer (no file, no spooler).
    canvas_.reset();
    if (!jobFile_.empty()) {
      failedFile_ = jobFile_;
      failureReason_ =
          CheckPath<std::string>(jobFile_, [file] { return WhyNotWritable(file); }).value_or(kPathNoAnswerReason);
    }
    EndJobFile();
    return false;
  }
  canvas_->SetMinimumLineWidth(MinimumPrintedLineWidth(PixelsPerInchX()));
  return true;
}

void QtPrintTarget::EndJobFile() {
  if (!jobNamedFile_) return;
  // The printer goes back to what the printer-setup dialog made of it, so
  // that the dialog shows the user's choice and not the last job's file.
  Printer().setOutputFileName(Q(previousFile_));
  Printer().setOutputFormat(static_cast<QPrinter::OutputFormat>(previousFormat_));
  jobNamedFile_ = false;
}

bool QtPrintTarget::BeginHeldDocument(const std::string& title, bool newName) {
  outputFile_ = jobFile_;
  heldNewName_ = newName;
  heldBuffer_ = std::make_unique<QBuffer>();
  heldBuffer_->open(QIODevice::WriteOnly);
  heldWriter_ = std::make_unique<QPdfWriter>(heldBuffer_.get());
  heldWriter_->setPageLayout(Printer().pageLayout());
  heldWriter_->setResolution(Printer().resolution());
  heldWriter_->setTitle(Q(title));
  heldWriter_->setCreator(Printer().creator());
  canvas_ = std::make_unique<QtCanvas>(*heldWriter_);
  if (!canvas_->IsActive()) {
    canvas_.reset();
    heldWriter_.reset();
    heldBuffer_.reset();
    failedFile_ = jobFile_;
    return false;
  }
  canvas_->SetMinimumLineWidth(MinimumPrintedLineWidth(PixelsPerInchX()));
  return true;
}

std::optional<PrintTarget::HeldFile> QtPrintTarget::TakeHeldFile() { return std::exchange(held_, std::nullopt); }

void QtPrintTarget::NewPage() {
  if (!canvas_) return;
  if (heldWriter_) {
    heldWriter_->newPage();
  } else {
    Printer().newPage();
  }
}

void QtPrintTarget::EndDocument() {
  if (!canvas_) return;
  canvas_.reset();  // the painter ends: a PDF is written out now
  if (heldWriter_) {
    heldWriter_.reset();
    held_ = HeldFile{jobFile_, heldNewName_, heldBuffer_->data().toStdString()};
    heldBuffer_.reset();
    return;
  }
  if (!jobFile_.empty() && !PdfComplete(jobFile_)) {
    failedFile_ = jobFile_;
    failureReason_ = "文件不完整";
  }
  EndJobFile();
}

Canvas& QtPrintTarget::PageCanvas() {
  if (canvas_) return *canvas_;
  return IdleCanvas();
}

}  // namespace quelvar::platform
