#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFont>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QSettings>
#include <QTest>
#include <QWidget>
#include <csignal>
#include <string>

#include "PrivateHome.h"
#include "ProcessStateGuard.h"
#include "mainwindow/QuelvarApplication.h"
#include "platform/UserInputForTest.h"

namespace {

using quelvar::test::ProcessStateGuard;
using quelvar::test::SendAsTheWindowSystem;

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

std::string Named(const QObject* object) {
  if (object == nullptr) return "none";
  return std::string(object->metaObject()->className()) + " \"" + object->objectName().toStdString() + "\"";
}

// The input state a window test may leave behind: a button the application
// takes for held (a QTest double click is a press without its release), keys
// held, a grab, a popup or modal window left open, an override cursor, the
// pointer moved. Each makes a later test's clicks and moves mean something
// else: with the left button "held" a move drags a selection, and a popup
// left open swallows other windows' wheel events.
void GuardInputState(ProcessStateGuard& guard) {
  guard.Add("mouse buttons held", [] {
    const Qt::MouseButtons application = QApplication::mouseButtons();
    const Qt::MouseButtons testLibrary = QTestPrivate::qtestMouseButtons;
    return ProcessStateGuard::Snapshot{
        "application " + std::to_string(application.toInt()) + ", QTest " + std::to_string(testLibrary.toInt()),
        [application, testLibrary] {
          const Qt::MouseButtons now = QApplication::mouseButtons();
          for (int bit = 0; bit < 32; ++bit) {
            const auto button = static_cast<Qt::MouseButton>(1u << bit);
            if (now.testFlag(button) == application.testFlag(button)) continue;
            QMouseEvent event(application.testFlag(button) ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease,
                              QPointF(), QPointF(), button, application, QApplication::keyboardModifiers());
            SendAsTheWindowSystem(event);
          }
          QTestPrivate::qtestMouseButtons = testLibrary;
        }};
  });
  guard.Add("keyboard modifiers held", [] {
    // The keypad "modifier" is no key held: it says where the last key was.
    const Qt::KeyboardModifiers modifiers = QApplication::keyboardModifiers() & ~Qt::KeypadModifier;
    return ProcessStateGuard::Snapshot{std::to_string(modifiers.toInt()), [modifiers] {
                                         QKeyEvent event(QEvent::KeyRelease, Qt::Key_unknown, modifiers);
                                         SendAsTheWindowSystem(event);
                                       }};
  });
  guard.Add("mouse grab", [] {
    const QWidget* grabber = QWidget::mouseGrabber();
    return ProcessStateGuard::Snapshot{Named(grabber), [grabber] {
                                         QWidget* now = QWidget::mouseGrabber();
                                         if (now != nullptr && now != grabber) now->releaseMouse();
                                       }};
  });
  guard.Add("keyboard grab", [] {
    const QWidget* grabber = QWidget::keyboardGrabber();
    return ProcessStateGuard::Snapshot{Named(grabber), [grabber] {
                                         QWidget* now = QWidget::keyboardGrabber();
                                         if (now != nullptr && now != grabber) now->releaseKeyboard();
                                       }};
  });
  // A window left open over the others: closed, hidden if it refuses.
  const auto closeUntil = [](QWidget* (*active)(), const QWidget* before) {
    for (int i = 0; i < 64; ++i) {
      QWidget* now = active();
      if (now == nullptr || now == before) return;
      if (!now->close()) now->hide();
    }
  };
  guard.Add("popup open", [closeUntil] {
    const QWidget* popup = QApplication::activePopupWidget();
    return ProcessStateGuard::Snapshot{Named(popup),
                                       [closeUntil, popup] { closeUntil(&QApplication::activePopupWidget, popup); }};
  });
  guard.Add("modal window open", [closeUntil] {
    const QWidget* modal = QApplication::activeModalWidget();
    return ProcessStateGuard::Snapshot{Named(modal),
                                       [closeUntil, modal] { closeUntil(&QApplication::activeModalWidget, modal); }};
  });
  guard.Add("override cursor", [] {
    const QCursor* cursor = QApplication::overrideCursor();
    const int shape = cursor != nullptr ? cursor->shape() : -1;
    return ProcessStateGuard::Snapshot{shape < 0 ? "none" : "shape " + std::to_string(shape), [shape] {
                                         while (QApplication::overrideCursor() != nullptr) {
                                           QApplication::restoreOverrideCursor();
                                         }
                                         if (shape >= 0)
                                           QApplication::setOverrideCursor(static_cast<Qt::CursorShape>(shape));
                                       }};
  });
  guard.Add("pointer position", [] {
    const QPoint position = QCursor::pos();
    return ProcessStateGuard::Snapshot{std::to_string(position.x()) + "," + std::to_string(position.y()),
                                       [position] { QCursor::setPos(position); }};
  });
}

}  // namespace

// Window tests need one application object for the whole run: the program's
// own, so that errors escaping handlers behave as in the program.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's network and printing code set SIGPIPE to be ignored, once for the
  // process, at their first use; ignored from the start, no test is taken
  // for having changed it, and none can put it back under Qt's feet.
  std::signal(SIGPIPE, SIG_IGN);
  int result = 0;
  {
    // Before the application, which reads where its files go.
    const quelvar::test::PrivateHome home("quelvar-gui-tests-home");
    quelvar::QuelvarApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ProcessStateGuard& guard = quelvar::test::InstallProcessStateGuard();
    GuardApplicationState(guard);
    GuardInputState(guard);
    result = RUN_ALL_TESTS();
  }
  return result;
}
