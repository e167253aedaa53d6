#include "shell/WindowPlace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "shell/WindowGeometry.h"

namespace quelvar {

namespace {

DesktopRect RectOf(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }

// Zero on every side until the window system has framed the window.
FrameMargins MarginsOf(const QWidget& window) {
  const QRect frame = window.frameGeometry(), client = window.geometry();
  return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
          frame.bottom() - client.bottom()};
}

int HeightOf(const QWidget& w) { return std::max(w.height(), w.sizeHint().height()); }

// The main window's client area below its menu and tool bars; nothing when
// there is no main window yet, or `window` is the main window itself.
std::optional<DesktopRect> MainWorkArea(const QWidget& window) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    const auto* main = qobject_cast<const QMainWindow*>(top);
    if (main == nullptr || main == &window || main->objectName() != QLatin1String(kMainWindowName)) continue;
    // Until the main window is first shown its bars have no height of their
    // own yet; their size hints stand in.
    int bars = main->menuWidget() != nullptr ? HeightOf(*main->menuWidget()) : 0;
    for (const QToolBar* bar : main->findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (!bar->isHidden() && main->toolBarArea(bar) == Qt::TopToolBarArea) bars += HeightOf(*bar);
    }
    const QRect client = main->geometry();
    return DesktopRect{client.x(), client.y() + bars, client.width(), std::max(client.height() - bars, 0)};
  }
  return std::nullopt;
}

}  // namespace

std::vector<DesktopScreen> DesktopScreens() {
  std::vector<DesktopScreen> screens;
  const QScreen* primary = QGuiApplication::primaryScreen();
  if (primary != nullptr) screens.push_back({RectOf(primary->geometry()), RectOf(primary->availableGeometry())});
  for (const QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) screens.push_back({RectOf(screen->geometry()), RectOf(screen->availableGeometry())});
  }
  return screens;
}

void RestoreWindowPlace(QWidget& window, platform::RegistryStore& store, const std::string& appKeyName,
                        const std::string& prefix, int minimumSize) {
  const FrameMargins margins = MarginsOf(window);
  WindowGeometry g = PlaceOfClientRect(RectOf(window.geometry()), margins);
  const bool stored = ReadWindowGeometry(store, appKeyName, prefix, g);
  g.Width = std::max(g.Width, minimumSize);
  g.Height = std::max(g.Height, minimumSize);
  // A window opened for the first time would stand at the screen's corner,
  // over the main window's menu and tool bar.
  if (!stored) {
    if (const std::optional<DesktopRect> area = MainWorkArea(window)) g = CentredOverArea(g, *area, margins);
  }
  g = OpeningPlace(g, DesktopScreens(), margins);
  // move() places the frame's corner (the window system adds the frame);
  // resize() sizes the client area: the terms the place is saved in.
  window.move(g.Left, g.Top);
  window.resize(std::max(g.Width, 0), std::max(g.Height, 0));
}

WindowGeometry CurrentWindowPlace(const QWidget& window) {
  return PlaceOfClientRect(RectOf(window.geometry()), MarginsOf(window));
}

void SaveWindowPlace(const QWidget& window, platform::RegistryStore& store, const std::string& appKeyName,
                     const std::string& prefix) {
  WriteWindowGeometry(store, appKeyName, prefix, CurrentWindowPlace(window));
}

}  // namespace quelvar
