#pragma once

#include <QDialog>
#include <QImage>
#include <QPixmap>

#include "common/AppState.h"

class QLabel;
class QPushButton;
class QTimer;

namespace quelvar::platform {
class RegistryStore;
}

namespace quelvar {

// The about box's picture, stretched over the box. The default picture is
// drawn when first painted or asked for, not when the box is made: the box
// is made and shown before the main window, and this keeps the drawing out of
// the way until the windows are on screen.
class AboutPictureBox : public QWidget {
 public:
  explicit AboutPictureBox(QWidget* parent = nullptr);
  QPixmap pixmap() const;
  void setPixmap(const QPixmap& picture);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  mutable QPixmap picture_;
};

// The about box; created at start-up it shows itself as a splash over the
// starting program and hides itself about eight seconds after each
// activation.
class TFormAbout : public QDialog {
  Q_OBJECT
 public:
  TFormAbout(AppState& state, platform::RegistryStore& registry, QWidget* parent = nullptr);
  ~TFormAbout() override;

  AboutPictureBox* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QPushButton* Button1 = nullptr;
  QTimer* Timer1 = nullptr;  // 2000 ms

  void FormCreate();
  void FormActivate();
  void Timer1Timer();
  void Button1Click();
  void FormDestroy();
  // The maker's logo, where the branding file names one.
  void ShowLogo(const QImage& logo);
  // The menu command: shown again, and the eight seconds start anew.
  void ShowFromMenu();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  AppState& state_;
  platform::RegistryStore& registry_;
  bool destroyed_ = false;
};

}  // namespace quelvar
