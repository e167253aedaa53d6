/*
 * A proxy over the dialog's file model that rewrites only the display text of the size and
 * modified-time columns. It formats them through the default QLocale. Every other role and column,
 * and a source that is not a file-system model, passes through unchanged.
 */
#include "platform/qt/FileDialogDetails.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>
#include <iterator>

namespace quelvar::platform {

QString FileDialogDetails::SizeText(qint64 bytes) {
  const QLocale locale;
  // Below 1024 bytes the exact count is shown, e.g. 512 gives "512 字节".
  if (bytes < 1024) return locale.toString(bytes) + QStringLiteral(" 字节");
  static const char* const kUnits[] = {" KB", " MB", " GB", " TB"};
  double value = static_cast<double>(bytes) / 1024.0;
  size_t unit = 0;
  // Divides by 1024 until the value is under 1024 or the unit is TB: 1,572,864 bytes is 1536 KB,
  // then 1.50 MB. Larger sizes stay in TB with a bigger number.
  while (value >= 1024.0 && unit + 1 < std::size(kUnits)) {
    value /= 1024.0;
    ++unit;
  }
  return locale.toString(value, 'f', 2) + QLatin1String(kUnits[unit]);
}

QString FileDialogDetails::TimeText(const QDateTime& time) {
  // An invalid time leaves the cell empty.
  if (!time.isValid()) return {};
  return QLocale().toString(time, QLocale::ShortFormat);
}

QVariant FileDialogDetails::data(const QModelIndex& index, int role) const {
  const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
  if (role != Qt::DisplayRole || files == nullptr || !index.isValid() ||
      (index.column() != kSizeColumn && index.column() != kTimeColumn)) {
    return QIdentityProxyModel::data(index, role);
  }
  const QModelIndex source = mapToSource(index);
  if (index.column() == kTimeColumn) return TimeText(files->lastModified(source));
  // A folder has no size shown, as the toolkit has it.
  if (files->isDir(source)) return QIdentityProxyModel::data(index, role);
  return SizeText(files->size(source));
}

}  // namespace quelvar::platform
