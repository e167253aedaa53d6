#include "net/QtAcceptGate.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "platform/FileDescriptors.h"

namespace quelvar {

QtAcceptGate::QtAcceptGate(QTcpServer& server, int maxConnections, std::function<int()> openCount,
                           std::function<void(QTcpSocket*)> keep)
    : QObject(&server),
      server_(server),
      maxConnections_(maxConnections),
      resume_(new QTimer(this)),
      openCount_(std::move(openCount)),
      keep_(std::move(keep)) {
  // The server accepts no second connection before the first is taken, so
  // a gate that will not take one holds the system to a single descriptor.
  server_.setMaxPendingConnections(1);
  resume_->setSingleShot(true);
  connect(resume_, &QTimer::timeout, this, [this] { TryResume(); });
  connect(&server_, &QTcpServer::newConnection, this, [this] { TakePending(); });
  // Out of descriptors the listening socket stays readable: retried at once
  // it would keep a core busy and take the descriptors as soon as any is freed.
  // The server keeps reporting its first error after every later batch of
  // accepts, which then only pauses it as briefly.
  connect(&server_, &QTcpServer::acceptError, this, [this] { Pause(); });
}

void QtAcceptGate::Reset() {
  resume_->stop();
  paused_ = false;
}

void QtAcceptGate::TakePending() {
  if (paused_) return;
  while (server_.hasPendingConnections()) {
    if (ShortOfDescriptors()) {
      Pause();
      return;
    }
    QTcpSocket* socket = server_.nextPendingConnection();
    if (socket == nullptr) return;
    if (openCount_() >= maxConnections_) {
      // Closed before anything is sent or read: the peer learns only that
      // it was not taken.
      if (refused_) refused_(*socket);
      socket->abort();
      delete socket;
      continue;
    }
    keep_(socket);
  }
}

bool QtAcceptGate::ShortOfDescriptors() const {
  if (reserve_ <= 0) return false;
  const std::optional<int64_t> free = platform::FreeFileDescriptors();
  return free.has_value() && *free < reserve_;
}

void QtAcceptGate::Pause() {
  paused_ = true;
  if (server_.isListening()) server_.pauseAccepting();
  resume_->start(pause_);
}

void QtAcceptGate::TryResume() {
  if (!server_.isListening()) {
    paused_ = false;
    return;
  }
  if (ShortOfDescriptors()) {
    resume_->start(pause_);
    return;
  }
  paused_ = false;
  server_.resumeAccepting();
  TakePending();
}

}  // namespace quelvar
