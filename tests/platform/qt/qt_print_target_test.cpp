#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/NotRegularFilesForTest.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtPrintTarget.h"

namespace quelvar::platform {
namespace {

int PdfPageCount(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return -1;
  const QString text = QString::fromLatin1(file.readAll());
  return static_cast<int>(text.count(QRegularExpression("/Type\\s*/Page(?![s\\w])")));
}

class QtPrintTargetTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QPrinter printer{QPrinter::HighResolution};
};

TEST_F(QtPrintTargetTest, AJobOfThreePagesBecomesAPdfOfThreePages) {
  QtPrintTarget target(printer, nullptr);
  const QString pdf = dir.filePath("job.pdf");
  target.ForcePdfFile(pdf.toStdString());
  ASSERT_TRUE(target.BeginDocument("记录示波器打印任务"));
  for (int page = 0; page < 3; ++page) {
    if (page > 0) target.NewPage();
    Canvas& c = target.PageCanvas();
    c.TextOut(100, 100, "第 " + std::to_string(page + 1) + " 页");
    c.MoveTo(0, 0);
    c.LineTo(c.Width() - 1, c.Height() - 1);
  }
  target.EndDocument();
  EXPECT_EQ(target.OutputFile(), pdf.toStdString());
  EXPECT_EQ(PdfPageCount(pdf), 3);
}

// A held job (a record's automatic printout) is made in memory: the same
// pages on the same page size, and nothing in the file's folder until the
// bytes are written elsewhere. Without holding, the next job goes to the file.
TEST_F(QtPrintTargetTest, AHeldJobIsMadeInMemoryWithThePrintersPageAndTouchesNoFile) {
  QtPrintTarget target(printer, nullptr);
  const QString pdf = dir.filePath("held.pdf");
  target.ForcePdfFile(pdf.toStdString());
  target.HoldFileOutput(true);
  ASSERT_TRUE(target.BeginDocument("held"));
  Canvas& c = target.PageCanvas();
  EXPECT_EQ(c.Width(), target.PageWidth());
  EXPECT_EQ(c.Height(), target.PageHeight());
  c.TextOut(100, 100, "1");
  target.NewPage();
  target.PageCanvas().TextOut(100, 100, "2");
  target.EndDocument();
  target.HoldFileOutput(false);
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  EXPECT_EQ(target.FailedFile(), "");
  std::optional<PrintTarget::HeldFile> held = target.TakeHeldFile();
  ASSERT_TRUE(held.has_value());
  EXPECT_FALSE(target.TakeHeldFile().has_value());  // once
  EXPECT_EQ(held->path, pdf.toStdString());
  EXPECT_FALSE(held->newName);
  QFile out(pdf);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(held->bytes.data(), static_cast<qint64>(held->bytes.size()));
  out.close();
  EXPECT_EQ(PdfPageCount(pdf), 2);
  ASSERT_TRUE(target.BeginDocument("not held"));
  target.EndDocument();
  EXPECT_FALSE(target.TakeHeldFile().has_value());
  EXPECT_EQ(PdfPageCount(pdf), 1);
}

TEST_F(QtPrintTargetTest, APrinterGivenOnDemandIsAskedForAtItsFirstUseOnly) {
  int asked = 0;
  QtPrintTarget target(
      [&]() -> QPrinter& {
        ++asked;
        return printer;
      },
      nullptr);
  EXPECT_EQ(asked, 0);
  target.ForcePdfFile(dir.filePath("d.pdf").toStdString());
  EXPECT_EQ(target.PixelsPerInchX(), printer.resolution());
  EXPECT_GT(asked, 0);
  ASSERT_TRUE(target.BeginDocument("d"));
  target.PageCanvas().TextOut(10, 10, "d");
  target.EndDocument();
  EXPECT_EQ(PdfPageCount(dir.filePath("d.pdf")), 1);
}

TEST_F(QtPrintTargetTest, PagesAndTextAreMeasuredInPrinterPixels) {
  QtPrintTarget target(printer, nullptr);
  target.ForcePdfFile(dir.filePath("m.pdf").toStdString());
  EXPECT_EQ(target.PrinterName(), "");  // file output: no printer selected
  const int dpi = target.PixelsPerInchX();
  EXPECT_GE(dpi, 300);
  // A printable area of A4 or Letter less the margins, at that resolution.
  EXPECT_GT(target.PageWidth(), dpi * 7);
  EXPECT_GT(target.PageHeight(), dpi * 9);
  ASSERT_TRUE(target.BeginDocument("m"));
  Canvas& c = target.PageCanvas();
  EXPECT_EQ(c.Width(), target.PageWidth());
  c.SetFont({"", 9, 0, kBlack});
  // Nine points at the printer's resolution, not at the screen's.
  EXPECT_GT(c.TextHeight("lg"), dpi * 9 / 72);
  target.EndDocument();
}

// At 1200 dpi the default one-pixel trace was 0.02 mm on paper.
TEST(PrintedLines, AreAtLeastAFifthOfAMillimetreWideAtEveryResolution) {
  const struct {
    int dpi;
    int pixels;
  } cases[] = {{0, 1}, {72, 1}, {96, 1}, {127, 1}, {300, 3}, {600, 5}, {1200, 10}, {2400, 19}};
  for (const auto& c : cases) {
    EXPECT_EQ(MinimumPrintedLineWidth(c.dpi), c.pixels) << c.dpi;
    if (c.dpi > 0) {
      EXPECT_GE(MinimumPrintedLineWidth(c.dpi) * 25.4 / c.dpi, 0.2 - 1e-12) << c.dpi;
    }
  }
}

TEST_F(QtPrintTargetTest, ThePageCanvasDrawsLinesAtLeastPointTwoMillimetresWide) {
  QtPrintTarget target(printer, nullptr);
  target.ForcePdfFile(dir.filePath("w.pdf").toStdString());
  ASSERT_TRUE(target.BeginDocument("w"));
  auto* canvas = dynamic_cast<QtCanvas*>(&target.PageCanvas());
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->MinimumLineWidth(), MinimumPrintedLineWidth(target.PixelsPerInchX()));
  EXPECT_GE(canvas->MinimumLineWidth() * 25.4 / target.PixelsPerInchX(), 0.2);
  target.EndDocument();
}

TEST_F(QtPrintTargetTest, OneJobAtATimeAndAFileThatCannotBeMadeRefusesTheJob) {
  QtPrintTarget target(printer, nullptr);
  target.ForcePdfFile(dir.filePath("a.pdf").toStdString());
  ASSERT_TRUE(target.BeginDocument("a"));
  EXPECT_FALSE(target.BeginDocument("b"));
  target.EndDocument();
  EXPECT_EQ(target.FailedFile(), "");
  // A file that cannot be made is named with the system's reason, also to
  // root (a path under a regular file).
  const std::string missing = dir.filePath("no/such/dir/b.pdf").toStdString();
  target.ForcePdfFile(missing);
  EXPECT_FALSE(target.BeginDocument("b"));
  EXPECT_EQ(target.FailedFile(), missing);
  EXPECT_EQ(target.FailureReason(), std::strerror(ENOENT));
  QFile regular(dir.filePath("afile"));
  ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
  regular.close();
  const std::string underFile = dir.filePath("afile/c.pdf").toStdString();
  target.ForcePdfFile(underFile);
  EXPECT_FALSE(target.BeginDocument("c"));
  EXPECT_EQ(target.FailedFile(), underFile);
  EXPECT_EQ(target.FailureReason(), std::strerror(ENOTDIR));
  // Outside a job the canvas paints nothing and does not fail.
  target.PageCanvas().TextOut(0, 0, "x");
  target.EndDocument();
}

// Mended: a file chosen as the printer-setup dialog's output was ignored;
// without a printer every job went to a file of its own instead.
TEST_F(QtPrintTargetTest, MendedTheOutputFileChosenInThePrinterSetupIsWrittenByEveryJob) {
  const QString chosen = dir.filePath("chosen.pdf");
  const QString own = dir.filePath("own.pdf");
  // As the dialog leaves the printer when its file output is chosen.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(chosen);
  QtPrintTarget target(printer, [&] { return own.toStdString(); });
  EXPECT_EQ(target.PrinterName(), "");
  for (int job = 1; job <= 2; ++job) {
    ASSERT_TRUE(target.BeginDocument("c"));
    for (int page = 0; page < job; ++page) {
      if (page > 0) target.NewPage();
      target.PageCanvas().TextOut(10, 10, "c");
    }
    target.EndDocument();
    EXPECT_EQ(target.OutputFile(), chosen.toStdString());
    EXPECT_EQ(target.FailedFile(), "");
    EXPECT_EQ(PdfPageCount(chosen), job);
    EXPECT_FALSE(QFile::exists(own));
    // The dialog shows the user's choice again next time.
    EXPECT_EQ(printer.outputFileName(), chosen);
  }
}

TEST_F(QtPrintTargetTest, AJobsOwnFileIsTakenOffThePrinterAfterTheJob) {
  QtPrintTarget target(printer, nullptr);
  target.ForcePdfFile(dir.filePath("own.pdf").toStdString());
  ASSERT_TRUE(target.BeginDocument("o"));
  target.PageCanvas().TextOut(10, 10, "o");
  target.EndDocument();
  EXPECT_EQ(PdfPageCount(dir.filePath("own.pdf")), 1);
  EXPECT_EQ(printer.outputFileName(), QString());
  // A refused one too.
  target.ForcePdfFile(dir.filePath("none/own.pdf").toStdString());
  EXPECT_FALSE(target.BeginDocument("o"));
  EXPECT_EQ(printer.outputFileName(), QString());
}

// Mended: a FIFO as the output file stopped the window in open() until a
// reader came; SIGTERM was not acted on.
TEST_F(QtPrintTargetTest, MendedAnOutputThatIsNotARegularFileIsRefusedByNameUnopened) {
  const quelvar::test::NotRegularFiles files(dir.filePath("nodes").toStdString());
  for (const bool chosenInTheDialog : {true, false}) {
    for (const auto& c : files.Cases()) {
      SCOPED_TRACE(c.kind + (chosenInTheDialog ? " chosen in the dialog" : " given by the program"));
      QPrinter fresh(QPrinter::HighResolution);
      QtPrintTarget target(fresh, nullptr);
      if (chosenInTheDialog) {
        fresh.setOutputFormat(QPrinter::PdfFormat);
        fresh.setOutputFileName(QString::fromStdString(c.path.string()));
      } else {
        target.ForcePdfFile(c.path.string());
      }
      EXPECT_FALSE(target.BeginDocument("n"));
      EXPECT_EQ(target.FailedFile(), c.path.string());
      EXPECT_EQ(target.FailureReason(), "不是普通文件");
      files.ExpectUntouched(c);
    }
  }
}

}  // namespace
}  // namespace quelvar::platform
