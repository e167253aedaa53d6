#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

namespace quelvar::test {

// Runs `open`, which shows a dialog modally, and gives the dialog to `act`
// once it is up; cancels it unless `act` closed it.
inline void WithNextModal(const std::function<void()>& open, const std::function<void(QDialog&)>& act) {
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll.stop();
    act(*dialog);
    if (dialog->isVisible()) dialog->reject();
  });
  poll.start();
  open();
}

// What a message box said, and which it was.
struct ShownBox {
  QString text;
  QString name;
};

// Runs `press` (a click or key in `over`) and closes the message box it
// shows; the box, or nothing when none came up.
inline std::optional<ShownBox> MessageBoxShownBy(const std::function<void()>& press, QDialog& over) {
  std::optional<ShownBox> shown;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box == &over) return;
    poll.stop();
    shown = ShownBox{box->text(), box->objectName()};
    box->done(QMessageBox::Ok);
  });
  poll.start();
  press();
  return shown;
}

}  // namespace quelvar::test
