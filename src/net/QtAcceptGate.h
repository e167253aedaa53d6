#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace quelvar {

// Descriptors a listener leaves to the rest of the program (record files
// above all): below this many free it takes no connection.
inline constexpr int64_t kListenerDescriptorReserve = 64;

// What a listener lets in. Anyone on the network may connect, so it keeps at
// most a few connections (those beyond are closed as soon as they are
// accepted), takes none while the process is short of file descriptors, and
// pauses instead of retrying at once when accepting fails. A paused listener
// looks again after a short pause; the one connection the system already
// accepted meanwhile waits in the server.
class QtAcceptGate : public QObject {
  Q_OBJECT
 public:
  // `openCount` tells how many connections are kept now; `keep` is given
  // each connection that may stay.
  QtAcceptGate(QTcpServer& server, int maxConnections, std::function<int()> openCount,
               std::function<void(QTcpSocket*)> keep);

  // Told of each connection closed because the cap is reached, before it
  // is closed (the listener's owner logs it).
  void SetRefusedHandler(std::function<void(QTcpSocket&)> refused) { refused_ = std::move(refused); }
  void SetMaxConnections(int maxConnections) { maxConnections_ = maxConnections; }
  int MaxConnections() const { return maxConnections_; }
  void SetDescriptorReserve(int64_t reserve) { reserve_ = reserve; }
  void SetPause(std::chrono::milliseconds pause) { pause_ = pause; }
  // True while the listener waits for descriptors or after a failed accept.
  bool Paused() const { return paused_; }
  // Forgets a pause (the listener has been closed).
  void Reset();

 private:
  void TakePending();
  bool ShortOfDescriptors() const;
  void Pause();
  void TryResume();

  QTcpServer& server_;
  int maxConnections_;
  int64_t reserve_ = kListenerDescriptorReserve;
  std::chrono::milliseconds pause_{250};
  bool paused_ = false;
  QTimer* resume_;
  std::function<int()> openCount_;
  std::function<void(QTcpSocket*)> keep_;
  std::function<void(QTcpSocket&)> refused_;
};

}  // namespace quelvar
