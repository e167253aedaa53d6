#pragma once

#include <QApplication>
#include <QInputEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPoint>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QWidget>

namespace quelvar::test {

// A double click as the window system delivers it: press, release, the
// double-click event in place of the second press, release. QTest's
// mouseDClick alone is the third without the fourth, and leaves the button
// held for the rest of the process (QApplication::mouseButtons()): a later
// test's moves then drag and its clicks start from a held button.
inline void UserDoubleClick(QWidget* widget, QPoint at = QPoint()) {
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// Sends `event` as the window system would, to no widget in particular, so
// that the application takes in the buttons and keys it says are down, as it
// does from a QTest event.
inline void SendAsTheWindowSystem(QInputEvent& event) {
  QWidget nowhere;
  QSpontaneKeyEvent::setSpontaneous(&event);
  QApplication::instance()->notify(&nowhere, &event);
}

// Every mouse button the application or QTest takes for held is released,
// and every key: a test that clicks starts from the pointer at rest,
// whatever ran before it.
inline void ReleaseHeldInput() {
  const Qt::MouseButtons held = QApplication::mouseButtons();
  for (int bit = 0; bit < 32; ++bit) {
    const auto button = static_cast<Qt::MouseButton>(1u << bit);
    if (!held.testFlag(button)) continue;
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), button,
                        QApplication::mouseButtons() & ~Qt::MouseButtons(button), Qt::NoModifier);
    SendAsTheWindowSystem(release);
  }
  QTestPrivate::qtestMouseButtons = Qt::NoButton;
  QKeyEvent keys(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier);
  SendAsTheWindowSystem(keys);
}

}  // namespace quelvar::test
