#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QSettings>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "ProcessStateGuard.h"
#include "mainwindow/QuelvarApplication.h"

namespace {

using quelvar::test::ProcessStateGuard;

// The application's own state a window test may change: its font, its names
// (where QSettings keeps its files) and its default locale.
void GuardApplicationState(ProcessStateGuard& guard) {
  guard.Add("application font", [] {
    const QFont font = QApplication::font();
    return ProcessStateGuard::Snapshot{font.toString().toStdString(), [font] { QApplication::setFont(font); }};
  });
  guard.Add("application and organisation names", [] {
    const QString application = QCoreApplication::applicationName();
    const QString organisation = QCoreApplication::organizationName();
    const QString domain = QCoreApplication::organizationDomain();
    const QSettings::Format format = QSettings::defaultFormat();
    return ProcessStateGuard::Snapshot{
        (application + "\n" + organisation + "\n" + domain + "\n" + QString::number(format)).toStdString(),
        [application, organisation, domain, format] {
          QCoreApplication::setApplicationName(application);
          QCoreApplication::setOrganizationName(organisation);
          QCoreApplication::setOrganizationDomain(domain);
          QSettings::setDefaultFormat(format);
        }};
  });
  guard.Add("default locale", [] {
    const QLocale locale;
    return ProcessStateGuard::Snapshot{locale.name().toStdString(), [locale] { QLocale::setDefault(locale); }};
  });
}

}  // namespace

// Window tests need one application object for the whole run: the program's
// own, so that errors escaping handlers behave as in the program.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Without a session's runtime folder Qt makes one in TMPDIR and leaves it
  // there; the run gets one of its own and removes it.
  std::string runtime;
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    runtime = testing::TempDir() + "quelvar-gui-tests-runtime-XXXXXX";
    if (mkdtemp(runtime.data()) != nullptr) {
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    } else {
      runtime.clear();
    }
  }
  // Qt's network and printing code set SIGPIPE to be ignored, once for the
  // process, at their first use; ignored from the start, no test is taken
  // for having changed it, and none can put it back under Qt's feet.
  std::signal(SIGPIPE, SIG_IGN);
  int result = 0;
  {
    quelvar::QuelvarApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    GuardApplicationState(quelvar::test::InstallProcessStateGuard());
    result = RUN_ALL_TESTS();
  }
  if (!runtime.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored);
  }
  return result;
}
