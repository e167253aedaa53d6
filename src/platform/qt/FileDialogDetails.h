#pragma once

#include <QIdentityProxyModel>

namespace quelvar::platform {

// The file dialog's size and date columns in the program's language. The
// toolkit writes them in the system's ("13 Dec 2026", "1.50 KiB" under an
// English or C locale) whatever the program speaks; this model over the
// dialog's file model writes them in the default locale, the program's.
class FileDialogDetails : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override;

  // The texts of the two columns, for a file of `bytes` and a time.
  static QString SizeText(qint64 bytes);
  static QString TimeText(const QDateTime& time);

  // The file model's columns.
  static constexpr int kSizeColumn = 1;
  static constexpr int kTimeColumn = 3;
};

}  // namespace quelvar::platform
