#include "platform/qt/NameOnlyFileIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QMutexLocker>

namespace quelvar::platform {

namespace {

bool IsRoot(const QFileInfo& info) { return info.absoluteFilePath() == QDir::rootPath(); }

}  // namespace

QIcon NameOnlyFileIcons::icon(const QFileInfo& info) const {
  if (IsRoot(info)) return icon(Drive);
  if (info.isDir()) return icon(Folder);
  // The icon theme's picture for the name's extension, where the theme has one,
  // looked up once per extension: the type database matches a name against
  // every pattern it knows, and the file model asks on the GUI thread for each
  // listed file (a folder of 20,000 records held the window for a second).
  const QString extension = info.suffix().toLower();
  if (extension.isEmpty()) return icon(File);
  static QMutex lock;
  static QHash<QString, QIcon> byExtension;
  QMutexLocker locked(&lock);
  if (const auto known = byExtension.constFind(extension); known != byExtension.constEnd()) return *known;
  static const QMimeDatabase mimeTypes;
  const QIcon byName = QIcon::fromTheme(
      mimeTypes.mimeTypeForFile(QStringLiteral("a.") + extension, QMimeDatabase::MatchExtension).iconName());
  return *byExtension.insert(extension, byName.isNull() ? icon(File) : byName);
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
