#pragma once

#include <QLabel>
#include <QStatusBar>

namespace quelvar::platform {

// A status panel's one line of text. The text stays whole (text() and the
// tooltip); what the panel shows gives way to its width as
// FitStatusLine says, so a long message keeps what happened and why in view.
// The panel never asks for its text's width: a long message does not widen
// the window that shows it.
class StatusLineLabel : public QLabel {
 public:
  explicit StatusLineLabel(QWidget* parent = nullptr);
  // The text as the panel shows it now.
  QString ShownText() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
};

// A status bar whose own messages (showMessage) give way to its width in the
// same way, the whole message on the pointer.
class StatusLineBar : public QStatusBar {
 public:
  explicit StatusLineBar(QWidget* parent = nullptr);
  QString ShownMessage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QRect MessageRect() const;
};

// A dialog's status bar "StatusBar1" holding one line of text across its
// width; the line is returned for the dialog's messages.
inline QLabel* AddStatusLine(QWidget* parent, QStatusBar*& bar) {
  bar = new QStatusBar(parent);
  bar->setObjectName("StatusBar1");
  bar->setSizeGripEnabled(false);
  auto* line = new StatusLineLabel(bar);
  bar->addWidget(line, 1);
  return line;
}

}  // namespace quelvar::platform
