#include "platform/qt/QtUiHost.h"

#include <QClipboard>
#include <QColorDialog>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>

#include "platform/BoundedPathCheck.h"
#include "platform/FileDialogText.h"
#include "platform/RegularFileTarget.h"
#include "platform/WriteFailure.h"
#include "platform/qt/FileDialogDetails.h"
#include "platform/qt/FilterTakingFileDialog.h"
#include "platform/qt/NameOnlyFileIcons.h"
#include "platform/qt/NameOnlyFileLists.h"
#include "platform/qt/QtPicture.h"
#include "platform/qt/QtPrintTarget.h"
#include "platform/qt/QtText.h"
#include "platform/qt/QtVectorPicture.h"

namespace quelvar::platform {

namespace {

std::string S(const QString& s) { return s.toStdString(); }

QMessageBox::StandardButtons ToQt(MsgButtons b) {
  switch (b) {
    case MsgButtons::Ok:
      return QMessageBox::Ok;
    case MsgButtons::OkCancel:
      return QMessageBox::Ok | QMessageBox::Cancel;
    case MsgButtons::YesNo:
      return QMessageBox::Yes | QMessageBox::No;
    case MsgButtons::YesNoCancel:
      return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MsgButtons::RetryCancel:
      return QMessageBox::Retry | QMessageBox::Cancel;
    case MsgButtons::AbortRetryIgnore:
      return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

QMessageBox::Icon ToQt(MsgIcon i) {
  switch (i) {
    case MsgIcon::Information:
      return QMessageBox::Information;
    case MsgIcon::Warning:
      return QMessageBox::Warning;
    case MsgIcon::Error:
      return QMessageBox::Critical;
    case MsgIcon::Question:
      return QMessageBox::Question;
    case MsgIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

MsgResult FromQt(int button, MsgButtons shown) {
  switch (button) {
    case QMessageBox::Ok:
      return MsgResult::Ok;
    case QMessageBox::Yes:
      return MsgResult::Yes;
    case QMessageBox::No:
      return MsgResult::No;
    case QMessageBox::Retry:
      return MsgResult::Retry;
    case QMessageBox::Abort:
      return MsgResult::Abort;
    case QMessageBox::Ignore:
      return MsgResult::Ignore;
    case QMessageBox::Cancel:
      return MsgResult::Cancel;
  }
  // Closed with the window's close box or Escape.
  return shown == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
}

// Colours are kept as 0x00BBGGRR.
QColor ToQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
uint32_t FromQColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
         (static_cast<uint32_t>(c.blue()) << 16);
}

// Looked at on a thread of its own: a folder on a share that hangs would
// hold the window; one that does not answer in time is no folder to start in.
bool IsFolder(const std::string& path) {
  if (path.empty()) return false;
  return CheckPath<bool>(path,
                         [path] {
                           std::error_code ec;
                           return std::filesystem::is_directory(path, ec);
                         })
      .value_or(false);
}

// The toolkit sizes the detail columns for its own English texts ("10/29/81
// 02:02PM"); the program's dates, sizes and types are wider and would be cut
// ("2026/1… 07:48"). Each column gets room for them (one the user made wider
// stays so), and the dialog grows until every column is in sight at its first
// size (the toolkit keeps the columns' widths from one run to the next, not
// the dialog's).
void FitDetailColumns(QFileDialog& dialog) {
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return;
  QHeaderView* header = view->header();
  const QFontMetrics metrics(view->font());
  // Room for the cell's margins and the header's sort arrow.
  const int pad = metrics.horizontalAdvance(QLatin1Char('M')) * 2;
  const QString widest[] = {
      FileDialogDetails::SizeText(static_cast<qint64>(1023.99 * 1024 * 1024)),
      QStringLiteral("JPEG 文件"),
      FileDialogDetails::TimeText(QDateTime(QDate(2088, 12, 28), QTime(23, 58))),
  };
  const int columns[] = {FileDialogDetails::kSizeColumn, 2, FileDialogDetails::kTimeColumn};
  for (size_t i = 0; i < std::size(columns); ++i) {
    const int needed = metrics.horizontalAdvance(widest[i]) + pad;
    if (header->sectionSize(columns[i]) < needed) header->resizeSection(columns[i], needed);
  }
}

// Grows a file dialog, as it is shown (laid out, not yet on screen), until
// its list has room for every column.
class WidenToColumns : public QObject {
 public:
  explicit WidenToColumns(QFileDialog& dialog) : QObject(&dialog), dialog_(dialog) { dialog.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &dialog_ && event->type() == QEvent::Show && !done_) {
      done_ = true;
      Widen();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void Widen() {
    auto* view = dialog_.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr || !view->isVisible()) return;
    const int missing = view->header()->length() - view->viewport()->width();
    if (missing <= 0) return;
    int width = dialog_.width() + missing + view->verticalScrollBar()->sizeHint().width();
    if (const QScreen* screen = dialog_.screen()) width = std::min(width, screen->availableGeometry().width());
    dialog_.resize(width, dialog_.height());
  }

  QFileDialog& dialog_;
  bool done_ = false;
};

// The printer-setup dialog's file output. Its own check on OK opens the
// file named there to see that it is writable, and a FIFO would stop the
// window in that open: what is not a regular file is refused by name first.
// Without a printer on the system, an empty field means a file of its own
// for every job in the save directory, which is what printing does until a
// file is chosen; the field shows so instead of the toolkit's default name.
void GuardPrintOutputFile(QPrintDialog& dialog, bool& eachJobOwnFile) {
  // Its own OK and Cancel, not those of the printer-properties dialog inside it.
  auto* buttons = dialog.findChild<QDialogButtonBox*>(QString(), Qt::FindDirectChildrenOnly);
  if (buttons == nullptr) return;
  const bool noPrinter = !QtPrintTarget::SystemHasPrinter();
  if (noPrinter && dialog.printer()->outputFileName().isEmpty()) {
    // The toolkit fills the field as the dialog is shown; emptied after that.
    QTimer::singleShot(0, &dialog, [&dialog] {
      if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) field->clear();
    });
  }
  if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename")); field != nullptr && noPrinter) {
    field->setPlaceholderText(QStringLiteral("留空：存入存盘目录"));
    field->setToolTip(QStringLiteral("留空时，每次打印存为存盘目录中的 P<日期时间>.pdf"));
  }
  QObject::disconnect(buttons, &QDialogButtonBox::accepted, &dialog, nullptr);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&dialog, &eachJobOwnFile, noPrinter] {
    const QLineEdit* field = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (field != nullptr && field->isEnabled()) {
      QString file = field->text();
      if (file.isEmpty() && noPrinter) {
        // No file of the user's: each job names its own. The toolkit would
        // take the empty field for the home folder.
        eachJobOwnFile = true;
        dialog.accept();
        return;
      }
      // A relative name is taken in the home folder, as the toolkit takes it.
      if (QDir::isRelativePath(file)) file = QDir::homePath() + QDir::separator() + file;
      // The toolkit's own check below opens the file on the window's thread:
      // a file there that is no regular file, or a folder that does not
      // answer, is refused first.
      const std::string chosen = file.toStdString();
      const std::optional<bool> notRegular = CheckPath<bool>(chosen, [chosen] { return IsNotRegularFile(chosen); });
      if (notRegular.value_or(true)) {
        const std::string text =
            WriteFailureBoxText("输出文件不能使用!", chosen, notRegular ? kNotRegularFileReason : kPathNoAnswerReason);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"), Q(text), QMessageBox::Ok, &dialog);
        box.setObjectName(QStringLiteral("PrintOutputFileRefusal"));
        box.exec();
        return;
      }
    }
    AcceptPrintSetUp(dialog);
  });
}

}  // namespace

void AcceptPrintSetUp(QDialog& dialog, const char* toolkitCheck) {
  // The toolkit's own checks of the fields (a folder, a file it cannot
  // write, one it would overwrite), which accept when they pass; a slot it
  // does not have would leave OK doing nothing at all.
  if (!QMetaObject::invokeMethod(&dialog, toolkitCheck, Qt::DirectConnection)) dialog.accept();
}

QtUiHost::QtUiHost() = default;
QtUiHost::~QtUiHost() = default;

QPrinter& QtUiHost::Printer() {
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

MsgResult QtUiHost::MessageBox(const std::string& text, const std::string& caption, MsgButtons buttons, MsgIcon icon) {
  QMessageBox box(ToQt(icon), Q(caption), Q(text), ToQt(buttons), parent_);
  return FromQt(box.exec(), buttons);
}

int QtUiHost::ShowModal(ModalDialog& dialog) { return dialog.RunModal(); }

std::string QtUiHost::StartFolder(const FileDialogRequest& request) const {
  // Each folder looked at once: the save directory and the working
  // directory that follows it are often one, and one that does not answer
  // costs its wait once.
  std::vector<std::string> looked;
  const auto answers = [&looked](std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty() || std::find(looked.begin(), looked.end(), folder) != looked.end()) return false;
    looked.push_back(folder);
    return IsFolder(folder);
  };
  if (answers(request.initialDir)) return request.initialDir;
  if (defaultFolder_) {
    const std::string folder = defaultFolder_();
    if (answers(folder)) return folder;
  }
  const std::string working = S(QDir::currentPath());
  if (answers(working)) return working;
  // None answered (a share that hangs): the toolkit's dialog would hang
  // listing it too.
  return S(QDir::homePath());
}

std::optional<std::string> QtUiHost::FileDialog(const FileDialogRequest& request, bool save) {
  // Always a folder of the program's choosing: given none, the toolkit opens
  // where its last dialog was, in this run or one before (its own settings).
  // A typed name with a wildcard lists the folder by it, as a filter.
  FilterTakingFileDialog dialog(parent_, Q(request.title), Q(StartFolder(request)),
                                Q(ToolkitFileFilter(request.filter)));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save || !request.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // Qt's own dialog, whose captions the loaded Chinese catalogue covers; a
  // desktop's dialog would speak the system's language.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  // Its size and date columns in the program's language too; the dialog
  // owns the model it is given.
  dialog.setProxyModel(new FileDialogDetails(&dialog));
  // Listing a folder, browsed or typed into, never reads a file.
  dialog.setIconProvider(&SharedNameOnlyFileIcons());
  // Each filter shown as the program wrote it ("所有文件 (*.*)"); the
  // toolkit filters by the bracket of patterns after it, which is hidden.
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  FitDetailColumns(dialog);
  new WidenToColumns(dialog);
  if (!request.defaultExt.empty()) dialog.setDefaultSuffix(Q(request.defaultExt));
  if (!request.fileName.empty()) dialog.selectFile(Q(request.fileName));
  const QStringList filters = dialog.nameFilters();
  if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
    dialog.selectNameFilter(filters.at(request.filterIndex - 1));
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return WithDefaultExtension(S(dialog.selectedFiles().first()), request.defaultExt);
}

std::optional<std::string> QtUiHost::OpenFileName(const FileDialogRequest& request) {
  return FileDialog(request, false);
}

std::optional<std::string> QtUiHost::SaveFileName(const FileDialogRequest& request) {
  return FileDialog(request, true);
}

std::optional<std::string> QtUiHost::InputBox(const std::string& caption, const std::string& prompt,
                                              const std::string& initial) {
  bool ok = false;
  const QString text = QInputDialog::getText(parent_, Q(caption), Q(prompt), QLineEdit::Normal, Q(initial), &ok);
  if (!ok) return std::nullopt;
  return S(text);
}

std::optional<uint32_t> QtUiHost::ChooseColor(uint32_t initial) {
  const QColor c = QColorDialog::getColor(ToQColor(initial), parent_, QString(), QColorDialog::DontUseNativeDialog);
  if (!c.isValid()) return std::nullopt;
  return FromQColor(c);
}

std::optional<FontChoice> QtUiHost::ChooseFont(const FontChoice& initial) {
  QFont font(Q(initial.name), initial.size);
  font.setBold(initial.bold);
  font.setItalic(initial.italic);
  font.setUnderline(initial.underline);
  font.setStrikeOut(initial.strikeOut);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, parent_, QString(), QFontDialog::DontUseNativeDialog);
  if (!ok) return std::nullopt;
  FontChoice out = initial;
  out.name = S(chosen.family());
  out.size = chosen.pointSize() > 0 ? chosen.pointSize() : initial.size;
  out.bold = chosen.bold();
  out.italic = chosen.italic();
  out.underline = chosen.underline();
  out.strikeOut = chosen.strikeOut();
  return out;
}

bool QtUiHost::PrinterSetup() {
  QPrintDialog dialog(&Printer(), parent_);
  // Its output-file field completes from a folder list of its own; the
  // application's guard does the same as the dialog is shown, and for the
  // file chooser its "…" button opens.
  MakeFileListsNameOnly(dialog);
  bool eachJobOwnFile = false;
  GuardPrintOutputFile(dialog, eachJobOwnFile);
  const bool accepted = dialog.exec() == QDialog::Accepted;
  if (accepted && eachJobOwnFile) {
    Printer().setOutputFileName(QString());
    Printer().setOutputFormat(QPrinter::PdfFormat);
  }
  return accepted;
}

void QtUiHost::SetClipboardText(const std::string& text) { QGuiApplication::clipboard()->setText(Q(text)); }

void QtUiHost::SetClipboardPicture(const Picture& picture) {
  // Whatever goes wrong (no clipboard, no memory for the bitmap), the copy
  // is simply not made.
  try {
    auto data = std::make_unique<QMimeData>();
    if (const auto* vector = dynamic_cast<const QtVectorPicture*>(&picture)) {
      if (vector->Width() <= 0 || vector->Height() <= 0) return;
      data->setData(QStringLiteral("image/svg+xml"), vector->ToSvg());
      data->setImageData(vector->ToImage(kClipboardBitmapSide));
    } else if (const auto* raster = dynamic_cast<const QtPicture*>(&picture)) {
      QImage image = raster->Image();
      if (image.isNull()) return;
      if (std::max(image.width(), image.height()) > kClipboardBitmapSide) {
        image = image.scaled(kClipboardBitmapSide, kClipboardBitmapSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
      }
      data->setImageData(image);
    } else {
      return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setMimeData(data.release());
  } catch (const std::exception&) {
  }
}

bool QtUiHost::StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait) {
  QStringList args;
  for (const std::string& a : arguments) args << Q(a);
  if (wait) return QProcess::execute(Q(program), args) >= 0;
  return QProcess::startDetached(Q(program), args);
}

}  // namespace quelvar::platform
