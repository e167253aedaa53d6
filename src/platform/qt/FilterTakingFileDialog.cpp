#include "platform/qt/FilterTakingFileDialog.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/BoundedPathCheck.h"
#include "platform/FileDialogText.h"
#include "platform/WriteFailure.h"

namespace quelvar::platform {

namespace {

// The dialog's own name field.
QLineEdit* NameEdit(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

// Whether `path` is a regular file (or a folder), looked at on a thread of
// its own; nothing when it did not answer in time (a share that hangs).
std::optional<bool> IsOfKind(const QString& path, bool folder) {
  const std::string name = path.toStdString();
  return CheckPath<bool>(name, [name, folder] {
    std::error_code ec;
    return folder ? std::filesystem::is_directory(name, ec) : std::filesystem::is_regular_file(name, ec);
  });
}

}  // namespace

void FilterTakingFileDialog::accept() {
  QLineEdit* edit = NameEdit(*this);
  const QString typed = edit != nullptr ? edit->text().trimmed() : QString();
  if (typed.isEmpty()) {
    QFileDialog::accept();
    return;
  }
  // The toolkit's accept looks at the name again on the window's thread; a
  // path that does not answer is refused before it.
  const QString path = directory().absoluteFilePath(typed);
  const std::optional<bool> existingFile = IsOfKind(path, false);
  if (!existingFile) {
    RefuseNoAnswer(path);
    return;
  }
  if (!TypedNameIsFilter(typed.toStdString(), acceptMode() == AcceptSave, *existingFile)) {
    QFileDialog::accept();
    return;
  }
  ListBy(typed);
}

void FilterTakingFileDialog::RefuseNoAnswer(const QString& path) {
  const std::string text = WriteFailureBoxText("文件名不能使用!", path.toStdString(), kPathNoAnswerReason);
  QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"), QString::fromStdString(text), QMessageBox::Ok, this);
  box.setObjectName(QStringLiteral("FileNameNoAnswer"));
  box.exec();
}

void FilterTakingFileDialog::ListBy(const QString& typed) {
  const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
  const QString pattern = typed.mid(slash + 1);
  if (slash >= 0) {
    const QString folder = directory().absoluteFilePath(typed.left(slash + 1));
    const std::optional<bool> isFolder = IsOfKind(folder, true);
    if (!isFolder) {
      RefuseNoAnswer(folder);
      return;
    }
    if (*isFolder) setDirectory(folder);
  }
  // The typed filter goes first; the program's stay to be chosen again.
  if (programFilters_.isEmpty()) programFilters_ = nameFilters();
  setNameFilters(QStringList{pattern} + programFilters_);
  selectNameFilter(pattern);
  if (QLineEdit* edit = NameEdit(*this)) edit->clear();
}

}  // namespace quelvar::platform
