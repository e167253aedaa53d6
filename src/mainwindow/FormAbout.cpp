/*
 * Shows the about box as a start-up splash and again on demand. The constructor puts the picture,
 * label and button in one column, connects the 2000 ms timer and the button, then FormCreate
 * restores the stored placement and shows the box on top. Each activation (FormActivate, reached
 * from changeEvent or ShowFromMenu) zeroes the shared SplashTicks and restarts the timer.
 * Timer1Timer hides the box once the count passes its limit. FormDestroy saves the placement and
 * clears AboutBoxReady.
 */
#include "mainwindow/FormAbout.h"

#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "common/Version.h"
#include "shell/WindowPlace.h"

namespace quelvar {

namespace {
constexpr int kSplashTimerMs = 2000;
constexpr int kDesignedWidth = 380;
constexpr int kDesignedHeight = 260;
// The default picture's size, which is also the box's own wish for it.
constexpr int kPictureWidth = 360;
constexpr int kPictureHeight = 150;

// The box's own picture until a branding file brings a logo.
QPixmap DefaultPicture() {
  QPixmap picture(kPictureWidth, kPictureHeight);
  QPainter painter(&picture);
  QLinearGradient sky(0, 0, 0, picture.height());
  sky.setColorAt(0, QColor(10, 30, 70));
  sky.setColorAt(1, QColor(0, 0, 0));
  painter.fillRect(picture.rect(), sky);
  painter.setPen(QPen(QColor(0, 200, 0), 2));
  // Draws the trace in 4-pixel segments of y = 105 + 25 sin(x/28), so it stays between rows 80 and
  // 130 of the 150-row picture. The last segment runs from x 352 to 356, the last one that ends
  // short of the width.
  for (int x = 0; x + 4 < picture.width(); x += 4) {
    const double t0 = x / 28.0, t1 = (x + 4) / 28.0;
    painter.drawLine(x, 105 + static_cast<int>(25 * std::sin(t0)), x + 4, 105 + static_cast<int>(25 * std::sin(t1)));
  }
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPointSize(22);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(0, 10, picture.width(), 60), Qt::AlignCenter, QStringLiteral("Quelvar"));
  return picture;
}
// The box hides on the tick after this many: about eight seconds.
constexpr int kSplashTicksShown = 2;
}  // namespace

AboutPictureBox::AboutPictureBox(QWidget* parent) : QWidget(parent) {}

QPixmap AboutPictureBox::pixmap() const {
  // Draws the default picture at first need, so a null pixmap given to setPixmap brings it back at
  // the next paint.
  if (picture_.isNull()) picture_ = DefaultPicture();
  return picture_;
}

void AboutPictureBox::setPixmap(const QPixmap& picture) {
  picture_ = picture;
  update();
}

QSize AboutPictureBox::sizeHint() const { return {kPictureWidth, kPictureHeight}; }

void AboutPictureBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Stretches the picture over the whole widget, whatever its aspect.
  painter.drawPixmap(rect(), pixmap());
}

TFormAbout::TFormAbout(AppState& state, platform::RegistryStore& registry, QWidget* parent)
    : QDialog(parent), state_(state), registry_(registry) {
  setObjectName("FormAbout");
  setWindowTitle(QStringLiteral("关于本软件"));
  setWindowFlag(Qt::Tool);
  resize(kDesignedWidth, kDesignedHeight);
  Image1 = new AboutPictureBox(this);
  Image1->setObjectName("Image1");
  Image1->setMinimumSize(240, 120);
  Label1 = new QLabel(this);
  Label1->setObjectName("Label1");
  Button1 = new QPushButton(QStringLiteral("确定"), this);
  Button1->setObjectName("Button1");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Image1);
  layout->addWidget(Label1);
  layout->addWidget(Button1);
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(kSplashTimerMs);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  Timer1->start();
  FormCreate();
}

TFormAbout::~TFormAbout() { FormDestroy(); }

void TFormAbout::FormCreate() {
  RestoreWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormAbout");
  Label1->setText(QString::fromStdString("网络录波器/示波器 " + VersionText() + "版本"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  state_.startup.AboutBoxReady = 1;
  show();
  FormActivate();
}

void TFormAbout::FormActivate() {
  state_.startup.SplashTicks = 0;
  Timer1->start();
}

void TFormAbout::Timer1Timer() {
  // SplashTicks is zeroed at activation and the limit is 2, so ticks one to three raise it to 3
  // and the fourth hides the box: about eight seconds at 2000 ms.
  if (state_.startup.SplashTicks <= kSplashTicksShown) {
    ++state_.startup.SplashTicks;
    return;
  }
  state_.startup.SplashTicks = 0;
  if (isVisible()) {
    hide();
    // A visible box hides and stops the timer here, and drops the stay-on-top that FormCreate set.
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    Timer1->stop();
  }
}

void TFormAbout::Button1Click() {
  Timer1->stop();
  hide();
}

void TFormAbout::ShowFromMenu() {
  show();
  raise();
  activateWindow();
  FormActivate();
}

void TFormAbout::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFormAbout::FormDestroy() {
  // The destructor calls this too, so the guard saves the placement only once.
  if (destroyed_) return;
  destroyed_ = true;
  SaveWindowPlace(*this, registry_, state_.startup.AppKeyName, "FormAbout");
  state_.startup.AboutBoxReady = 0;
}

void TFormAbout::ShowLogo(const QImage& logo) { Image1->setPixmap(QPixmap::fromImage(logo)); }

}  // namespace quelvar
