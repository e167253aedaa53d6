#include "platform/qt/NameOnlyFileIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace quelvar::platform {

namespace {

bool IsRoot(const QFileInfo& info) { return info.absoluteFilePath() == QDir::rootPath(); }

}  // namespace

QIcon NameOnlyFileIcons::icon(const QFileInfo& info) const {
  if (IsRoot(info)) return icon(Drive);
  if (info.isDir()) return icon(Folder);
  // The icon theme's picture for the name's extension, where the theme has one.
  static const QMimeDatabase mimeTypes;
  const QIcon byName =
      QIcon::fromTheme(mimeTypes.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).iconName());
  return byName.isNull() ? icon(File) : byName;
}

QString NameOnlyFileIcons::type(const QFileInfo& info) const {
  if (IsRoot(info)) return QStringLiteral("驱动器");
  if (info.isDir()) return QStringLiteral("文件夹");
  if (info.isSymLink() && !info.exists()) return QStringLiteral("快捷方式");
  const QString suffix = info.suffix();
  if (suffix.isEmpty()) return QStringLiteral("文件");
  return suffix.toUpper() + QStringLiteral(" 文件");
}

}  // namespace quelvar::platform
