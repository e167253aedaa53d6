#pragma once

#include <QFileIconProvider>

namespace quelvar::platform {

// Icons and type texts of listed files from their names and kinds alone. The
// toolkit's provider reads a file's first bytes to tell its type; on the GUI
// thread that blocks on a file whose read never returns (/proc/kmsg as root)
// and is slow on a network folder. Every file list of the program (the file
// dialogs, the save-path tree) uses this one, so browsing or typing into any
// folder only lists and stats.
class NameOnlyFileIcons : public QFileIconProvider {
 public:
  QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
};

}  // namespace quelvar::platform
