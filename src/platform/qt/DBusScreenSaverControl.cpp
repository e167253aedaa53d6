/*
 * Keeps the desktop screen saver inhibited over the session bus while the program asks for it,
 * sending every call asynchronously. SetInhibited stores the wish in wanted_. An Inhibit request
 * sets requestPending_ until its reply comes. The reply's cookie is kept in cookie_ with
 * haveCookie_ so that UnInhibit can hand it back, and at most one request is in flight or held at
 * a time.
 */
#include "platform/qt/DBusScreenSaverControl.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quelvar::platform {

namespace {

const char* const kService = "org.freedesktop.ScreenSaver";
const char* const kPath = "/org/freedesktop/ScreenSaver";
const char* const kInterface = "org.freedesktop.ScreenSaver";

bool BusAvailable() {
  // Without a session bus address there is nothing to talk to; asking the
  // library to find one could start a helper process.
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return false;
  return QDBusConnection::sessionBus().isConnected();
}

}  // namespace

DBusScreenSaverControl::DBusScreenSaverControl(QObject* parent) : QObject(parent) {}

DBusScreenSaverControl::~DBusScreenSaverControl() {
  wanted_ = false;
  UnInhibit();
}

void DBusScreenSaverControl::SetInhibited(bool inhibited) {
  wanted_ = inhibited;
  if (!inhibited) {
    UnInhibit();
    return;
  }
  // A held cookie or an outstanding request already covers the wish, so repeated calls with true
  // send nothing more.
  if (haveCookie_ || requestPending_ || !BusAvailable()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Inhibit");
  call << QStringLiteral("quelvar") << QStringLiteral("正在采集数据");
  // Set before the call goes out, so a second SetInhibited(true) made before the reply arrives is
  // ignored.
  requestPending_ = true;
  auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<uint32_t> reply = *w;
    requestPending_ = false;
    // On an error only requestPending_ is cleared, so a later SetInhibited(true) tries again.
    if (!reply.isError()) {
      cookie_ = reply.value();
      haveCookie_ = true;
      // Acquisition may have stopped while the request was under way.
      if (!wanted_) UnInhibit();
    }
    w->deleteLater();
  });
}

void DBusScreenSaverControl::UnInhibit() {
  if (!haveCookie_) return;
  // Cleared before the bus check, so the cookie is dropped even when the bus has gone; no reply to
  // UnInhibit is awaited.
  haveCookie_ = false;
  if (!BusAvailable()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "UnInhibit");
  call << cookie_;
  QDBusConnection::sessionBus().asyncCall(call);
}

}  // namespace quelvar::platform
