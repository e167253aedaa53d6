// Printing the shown view: waveform, text and run-log pages, with preview.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/RecorderController.h"
#include "mainwindow/FormMain.h"
#include "platform/BoundedPathCheck.h"
#include "platform/DayTime.h"
#include "platform/PrintTarget.h"
#include "platform/PrintoutFile.h"
#include "platform/UiHost.h"
#include "platform/WriteFailure.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPicture.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtVectorPicture.h"
#include "view/ChannelScopes.h"
#include "view/DisplayLayout.h"
#include "view/FormPrintProp.h"
#include "view/PaintBox.h"
#include "view/PreviewRect.h"
#include "view/WavePrinting.h"

namespace quelvar {

namespace {
// A print that takes longer than this shows its progress.
constexpr int kProgressDelayMs = 1000;
// Automatic printouts waiting for the disk at most (some 25 kB each): a
// flood's minutes on a slow disk, never the records' memory.
constexpr size_t kPrintoutsWaitingMax = 256;

// The run log's lines as the log widget holds them (LF breaks).
std::vector<std::string> SplitRunLogLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  return lines;
}
}  // namespace

void TFormMain::BuildPrintCommands() {
  connect(menuPrint, &QAction::triggered, this, [this] { menuPrintClick(); });
  connect(ToolButtonPrint, &QAction::triggered, this, [this] { ToolButtonPrintClick(); });
  connect(menuPrinterSetup, &QAction::triggered, this, [this] { menuPrinterSetupClick(); });
}

void TFormMain::SetPrintTarget(platform::PrintTarget* target) {
  printTarget_ = target;
  if (printPropDialog_ != nullptr) printPropDialog_->SetPrintTarget(target);
}

void TFormMain::SetPrintPropDialog(TFormPrintProp* dialog) {
  printPropDialog_ = dialog;
  if (dialog == nullptr) return;
  dialog->SetPrintTarget(printTarget_);
  dialog->SetPreviewCommand([this] { PrintWaveforms(0, 1, state_.print.PreviewPage); });
  dialog->SetPictureLabelWidthSource([this] { return PrintedLabelWidth(); });
}

int32_t TFormMain::PrintedLabelWidth() {
  const LiveConfig& c = state_.config;
  const int dpi = printTarget_ != nullptr ? printTarget_->PixelsPerInchX() : logicalDpiX();
  platform::QtVectorPicture scratch(1, 1, dpi);
  std::unique_ptr<platform::QtCanvas> canvas = scratch.OpenCanvas();
  canvas->SetFont({c.WMFFontName, c.WMFFontSize, c.WMFFontStyle, platform::kBlack});
  return WidestLabel(ScaleLabelTexts(c, state_.startup.PresentationMode),
                     [&](const std::string& t) { return canvas->TextWidth(t); });
}

std::string TFormMain::NewPrintFileName() {
  // Two jobs in one second (records printed as they complete) each get a
  // file of their own. The save directory is the recorder's, by its path:
  // the working directory may not have followed it.
  const std::filesystem::path directory = Recorder().SaveDirectoryPath();
  const std::string stem = "P" + platform::FormatDayCount(platform::NowDayCount(), "yyyymmddhhnnss");
  const std::string first = (directory / (stem + ".pdf")).string();
  // A held job's file is named where it is written, off this thread.
  if (holdingPrintFile_) return first;
  // Looked for on a thread of its own: a save directory on a share that
  // hangs gives the first name, which the job then refuses as not answering.
  return platform::CheckPath<std::string>(directory.string(),
                                          [directory, stem, first] {
                                            std::filesystem::path name = first;
                                            std::error_code error;
                                            for (int n = 2; std::filesystem::exists(name, error) && n < 1000; ++n) {
                                              name = directory / (stem + "-" + std::to_string(n) + ".pdf");
                                            }
                                            return name.string();
                                          })
      .value_or(first);
}

PrintContext TFormMain::MakePrintContext() {
  PrintContext context;
  context.MarkCaptions = {markCaptions_[0], markCaptions_[1]};
  // The labels' tops in the paint box, as the picture copy takes them.
  context.MarkLabelTops = {Label_Mark1->y() - Image1->y(), Label_Mark2->y() - Image1->y()};
  context.ImageHeight = Image1->height();
  context.ViewTrace = menuViewTrace->isChecked();
  context.ScaleOut = menuScaleOut->isChecked();
  context.BGTrans = menuBGTrans->isChecked();
  context.SelectFault = menuSelectFault->isChecked();
  context.DateTime = platform::FormatDayCount(platform::NowDayCount(), "yyyy-mm-dd hh:nn:ss");
  context.RunLog = [this](const std::string& line) { AppendRunLog(line); };
  // Progress is shown only while nothing is acquired: then the window keeps
  // painting between pages, while user input, sockets, repaints and
  // playback wait for the job. While acquiring the job holds the message
  // loop until it is done, so no block is taken between its pages.
  if (state_.RunState == kRunIdle) {
    context.Progress = [this](int32_t done, int32_t total) {
      if (printProgress_ == nullptr) {
        printProgress_ = new QProgressDialog(QString(), QString(), 0, 1, this);
        printProgress_->setObjectName("PrintProgress");
        printProgress_->setWindowTitle(Q(state_.startup.WindowWord + "打印任务"));
        printProgress_->setWindowModality(Qt::NonModal);
        printProgress_->setMinimumDuration(kProgressDelayMs);
        printProgress_->setCancelButton(nullptr);
        printProgress_->setAutoClose(false);
        printProgress_->setAutoReset(false);
      }
      printProgress_->setMaximum(std::max(total, 1));
      printProgress_->setValue(std::clamp(done, 0, std::max(total, 1)));
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    };
  }
  return context;
}

void TFormMain::menuPrinterSetupClick() { services_.ui.PrinterSetup(); }

// A job may run inside a stop (the record it cuts short is printed), so the
// start-stop guard goes back to what it was.
TFormMain::PrintJobScope::PrintJobScope(TFormMain& form) : form_(form), startStopWasBusy_(form.startStopBusy_) {
  form_.printJobOpen_ = true;
  form_.startStopBusy_ = true;
}

TFormMain::PrintJobScope::~PrintJobScope() {
  form_.printJobOpen_ = false;
  form_.startStopBusy_ = startStopWasBusy_;
  // Reset alone leaves a progress window that was shown on screen, blank.
  if (form_.printProgress_ != nullptr) {
    form_.printProgress_->reset();
    form_.printProgress_->hide();
  }
}

void TFormMain::menuPrintClick() {
  if (printTarget_ == nullptr || printJobOpen_) return;
  if (printPropDialog_ == nullptr) MakeWindow(LateWindow::PrintProp);
  if (printPropDialog_ == nullptr) return;
  TFormPrintProp& dialog = *printPropDialog_;
  const int32_t view = state_.wave.ViewMode;
  dialog.ShowForView(view);
  printDialogOpen_ = true;
  const bool ok = services_.ui.ShowModal(dialog) == platform::kModalOk;
  printDialogOpen_ = false;
  printPreviewShown_ = false;
  if (ok) {
    if (view == 0) {
      PrintWaveforms(0, 0, 0);
    } else {
      const std::string text = view == 1 ? TextTableOfView() : RunLogText();
      std::vector<std::string> lines;
      if (!text.empty()) lines = view == 1 ? SplitCrLfLines(text) : SplitRunLogLines(text);
      const std::string title = view == 1 ? state_.history.Comment : std::string("运行日志:");
      const PrintContext context = MakePrintContext();
      const PrintJobScope job(*this);
      ReportPrintJob(PrintTextPages(state_, *printTarget_, context, lines, title));
    }
  }
  state_.wave.RepaintRequested = 1;
}

void TFormMain::PrintWaveforms(int32_t automatic, int32_t preview, int32_t page) {
  if (printTarget_ == nullptr || printJobOpen_) return;
  const PrintContext context = MakePrintContext();
  if (preview == 0) {
    const PrintJobScope job(*this);
    const int32_t pages = quelvar::PrintWaveforms(state_, *printTarget_, context, automatic, nullptr, 0);
    if (std::optional<platform::PrintTarget::HeldFile> held = printTarget_->TakeHeldFile()) {
      WritePrintoutLater(std::move(*held));
      return;
    }
    ReportPrintJob(pages);
    return;
  }
  if (const std::optional<std::string> refusal = NoWaveformRefusal(state_.display)) {
    PostStatusText(*refusal);
    return;
  }
  // One printer page drawn at the printer's size and resolution, then
  // shown grey-framed over the waveform until the view is drawn again.
  platform::QtVectorPicture& picture = PreviewPicture();
  picture.Reset(printTarget_->PageWidth(), printTarget_->PageHeight(), printTarget_->PixelsPerInchX());
  {
    std::unique_ptr<platform::QtCanvas> canvas = picture.OpenCanvas();
    quelvar::PrintWaveforms(state_, *printTarget_, context, automatic, canvas.get(), page);
  }
  ShowPrintPreview(picture);
}

void TFormMain::PrintRecordAutomatically() {
  if (printTarget_ == nullptr || printJobOpen_) return;
  // Nobody waits for this printout, and a record may follow at once: its
  // file must not hold the window on a slow disk or a hung share.
  printTarget_->HoldFileOutput(true);
  holdingPrintFile_ = true;
  PrintWaveforms(1, 0, 0);
  holdingPrintFile_ = false;
  printTarget_->HoldFileOutput(false);
}

void TFormMain::WritePrintoutLater(platform::PrintTarget::HeldFile held) {
  platform::FileTaskThread& tasks = Recorder().WindowFileTasks();
  if (tasks.Pending() >= kPrintoutsWaitingMax) {
    // The disk has not taken the printouts for a long while: memory is kept
    // for the records. Said once until the printouts have caught up.
    if (!printoutsDroppedSaid_) {
      printoutsDroppedSaid_ = true;
      const std::string text = "警告：打印输出文件写盘跟不上，此后的记录打印输出未存盘，直至写盘跟上";
      AppendRunLog("\r\n " + text);
      PostStatusText(text);
    }
    return;
  }
  auto file = std::make_shared<const platform::PrintTarget::HeldFile>(std::move(held));
  tasks.Start([this, file]() -> std::function<void()> {
    const platform::PrintoutWritten written = platform::WritePrintoutFile(*file);
    return [this, written] {
      if (Recorder().WindowFileTasks().Pending() == 0) printoutsDroppedSaid_ = false;
      if (written.ok) {
        ReportPrintFileStored(written.file);
      } else {
        ReportPrintFileFailed(written.file, written.reason);
      }
    };
  });
}

void TFormMain::ShowPrintPreview(const platform::QtVectorPicture& picture) {
  QImage shown(std::max(Image1->width(), 1), std::max(Image1->height(), 1), QImage::Format_RGB32);
  {
    platform::QtCanvas canvas(shown);
    constexpr platform::Color kGrey{128, 128, 128};
    canvas.SetBrush({kGrey, platform::BrushStyle::Solid});
    canvas.SetPen({kGrey, 1, platform::PenStyle::Solid});
    canvas.Rectangle({0, 0, shown.width(), shown.height()});
    const platform::Rect page = PreviewRect(picture.Width(), picture.Height(), shown.width(), shown.height(),
                                            state_.print.WavePrintPreviewScale != 0);
    canvas.SetBrush({platform::kWhite, platform::BrushStyle::Solid});
    canvas.SetPen({platform::kWhite, 1, platform::PenStyle::Solid});
    canvas.Rectangle(page);
    canvas.StretchDraw(page, picture);
  }
  ShowPictureOverImage1(platform::QtPicture(std::move(shown)));
  printPreviewShown_ = printDialogOpen_;
}

void TFormMain::ReportPrintJob(int32_t pages) {
  const std::string failedFile = printTarget_->FailedFile();
  if (pages < 0) {
    // A file output that could not be opened is named, with the reason.
    const std::string text = failedFile.empty() ? std::string("打印任务无法开始!")
                                                : platform::WriteFailureBoxText("打印任务无法开始!", failedFile,
                                                                                printTarget_->FailureReason());
    services_.ui.MessageBox(text, "打印", platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  } else if (!failedFile.empty()) {
    ReportPrintFileFailed(failedFile, printTarget_->FailureReason());
  } else if (pages > 0 && !printTarget_->OutputFile().empty()) {
    ReportPrintFileStored(printTarget_->OutputFile());
  }
}

void TFormMain::ReportPrintFileFailed(const std::string& file, const std::string& reason) {
  // The pages did not all reach the file: it must not pass for the printout.
  services_.ui.MessageBox(platform::WriteFailureBoxText("打印输出文件写入失败!", file, reason), "打印",
                          platform::MsgButtons::Ok, platform::MsgIcon::Warning);
  PostStatusText(platform::WriteFailureLine("错误：打印输出文件写入失败!", file, reason));
  AppendRunLog("\r\n 错误：打印输出文件写入失败:" + file + (reason.empty() ? "" : "(" + reason + ")"));
}

void TFormMain::ReportPrintFileStored(const std::string& stored) {
  // No printer on this system: the pages went into a PDF file. The run
  // log keeps its name; the status text shows it until the next readout.
  // A file in the save directory goes by its name, any other by its path.
  const std::filesystem::path file(stored);
  const bool inSaveDirectory = file.parent_path() == std::filesystem::path(Recorder().SaveDirectoryPath());
  const std::string shown = inSaveDirectory ? file.filename().string() : file.string();
  PostStatusText("提示：打印输出已存入文件 " + shown);
  AppendRunLog("\r\n 打印输出已存入文件:" + shown);
}

}  // namespace quelvar
