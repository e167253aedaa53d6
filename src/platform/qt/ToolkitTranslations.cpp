#include "platform/qt/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QString>
#include <QTranslator>

namespace quelvar::platform {

bool InstallToolkitTranslations(QCoreApplication& app, const char* directory) {
  const QString dir = (directory != nullptr && *directory != '\0') ? QString::fromUtf8(directory)
                                                                   : QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // The program speaks Chinese whatever the system's language, so the
  // catalogue is named, not chosen by the locale. Only the base module's:
  // the program uses no other module that has texts of its own.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), dir) || !QCoreApplication::installTranslator(translator)) {
    delete translator;
    return false;
  }
  return true;
}

void UseProgramLocale() { QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China)); }

}  // namespace quelvar::platform
