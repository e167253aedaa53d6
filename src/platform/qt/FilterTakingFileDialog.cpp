#include "platform/qt/FilterTakingFileDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "platform/FileDialogText.h"

namespace quelvar::platform {

namespace {

// The dialog's own name field.
QLineEdit* NameEdit(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

}  // namespace

void FilterTakingFileDialog::accept() {
  QLineEdit* edit = NameEdit(*this);
  const QString typed = edit != nullptr ? edit->text().trimmed() : QString();
  const bool existingFile = !typed.isEmpty() && QFileInfo(directory().absoluteFilePath(typed)).isFile();
  if (typed.isEmpty() || !TypedNameIsFilter(typed.toStdString(), acceptMode() == AcceptSave, existingFile)) {
    QFileDialog::accept();
    return;
  }
  ListBy(typed);
}

void FilterTakingFileDialog::ListBy(const QString& typed) {
  const qsizetype slash = typed.lastIndexOf(QLatin1Char('/'));
  const QString pattern = typed.mid(slash + 1);
  if (slash >= 0) {
    const QString folder = directory().absoluteFilePath(typed.left(slash + 1));
    if (QFileInfo(folder).isDir()) setDirectory(folder);
  }
  // The typed filter goes first; the program's stay to be chosen again.
  if (programFilters_.isEmpty()) programFilters_ = nameFilters();
  setNameFilters(QStringList{pattern} + programFilters_);
  selectNameFilter(pattern);
  if (QLineEdit* edit = NameEdit(*this)) edit->clear();
}

}  // namespace quelvar::platform
