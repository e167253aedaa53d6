#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/RemoteControl.h"

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace quelvar {

class QtAcceptGate;

// Bounds of the remote-control listener, which anyone on the network may
// reach: a few connections (a controller and one or two that come to be
// told there is one); a connection that has not proved itself a controller
// within the time-out is closed, so an idle one locks nobody out; and a
// connection that leaves more replies unread than this is dropped.
inline constexpr int kMaxControlConnections = 4;
// A minute: an operator who connects and reads the screen first is not cut off.
inline constexpr std::chrono::milliseconds kControlIdleTimeout{60000};
inline constexpr int64_t kMaxUnreadControlBytes = int64_t{1} << 20;

// The remote-control listener over QTcpServer. Connections are known by ids
// that stay valid while they are open, in order of arrival. Events come on
// the GUI thread through the callbacks; while a disconnect or error callback
// runs, the leaving connection is still counted. Reads hand over everything
// buffered, and are never delivered re-entrantly: bytes that arrive while a
// read callback runs a nested event loop are delivered when it returns.
// Connections beyond the cap are closed unannounced, and every way the
// listener drops a connection (idle, not reading) is reported as a
// disconnect.
class QtControlServer : public QObject {
  Q_OBJECT
 public:
  using ConnectionId = uint64_t;

  explicit QtControlServer(uint16_t port = kRemoteControlPort, QObject* parent = nullptr);
  // Closes everything without calling back.
  ~QtControlServer() override;

  // Listens on every IPv4 address; false when the port cannot be opened
  // (ErrorText says why). True when already listening.
  bool Open();
  // Stops listening and closes every connection, each reported as a
  // disconnect.
  void Close();
  bool IsOpen() const;
  // The port listened on: the one given, or the one chosen for port 0.
  uint16_t Port() const;
  std::string ErrorText() const { return errorText_; }

  int ConnectionCount() const { return static_cast<int>(connections_.size()); }
  std::optional<ConnectionId> ConnectionAt(int index) const;
  // Dotted IPv4 address of the peer, taken when it connected.
  std::string PeerAddress(ConnectionId id) const;
  // Queues the bytes without blocking; false when the connection is gone or
  // the socket refused them. A connection that would hold more than its
  // bound unread is failed instead: it takes nothing more, its reads stop,
  // and its disconnect is reported once the caller has returned.
  bool Send(ConnectionId id, const uint8_t* data, size_t size);
  // Whether the connection is open and not failed.
  bool Serving(ConnectionId id) const;
  // The connection has shown itself a controller: the idle time-out no
  // longer applies to it.
  void Settle(ConnectionId id);
  // Closes the connection, reported as a disconnect (as the listener's own
  // drops are).
  void Disconnect(ConnectionId id) { DropAsDisconnect(id); }

  // Bounds, for tests; the defaults are the constants above. A time-out
  // applies to connections accepted after it is set.
  void SetMaxConnections(int maxConnections);
  void SetIdleTimeout(std::chrono::milliseconds timeout) { idleTimeout_ = timeout; }
  std::chrono::milliseconds IdleTimeout() const { return idleTimeout_; }
  void SetMaxUnreadBytes(int64_t bytes) { maxUnreadBytes_ = bytes; }
  void SetDescriptorReserve(int64_t reserve);
  void SetAcceptPause(std::chrono::milliseconds pause);
  // The listener waits for file descriptors or after a failed accept.
  bool AcceptingPaused() const;

  std::function<void(ConnectionId)> onConnect;
  std::function<void(ConnectionId, const uint8_t* data, size_t size)> onRead;
  std::function<void(ConnectionId)> onDisconnect;
  std::function<void(ConnectionId, const std::string& errorText)> onError;

 private:
  struct Connection {
    ConnectionId id;
    QTcpSocket* socket;
    std::string peer;
    // Runs until the connection settles; null once it has.
    QTimer* idle = nullptr;
    bool failed = false;
  };

  void Adopt(QTcpSocket* socket);
  // Reports and drops connections whose peer has closed its end although
  // the socket has not said so yet: a controller that reconnects at once
  // must not find its old connection still counted.
  void ReapClosedPeers();
  // Reported as a disconnect, then dropped.
  void DropAsDisconnect(ConnectionId id);
  void DeliverReads();
  void SocketDisconnected(ConnectionId id);
  void SocketError(ConnectionId id, QAbstractSocket::SocketError error);
  const Connection* Find(ConnectionId id) const;
  // Forgets the connection and lets its socket go, without further events.
  void Drop(ConnectionId id);

  uint16_t port_;
  QTcpServer* server_;
  QtAcceptGate* gate_;
  std::chrono::milliseconds idleTimeout_ = kControlIdleTimeout;
  int64_t maxUnreadBytes_ = kMaxUnreadControlBytes;
  std::vector<Connection> connections_;
  ConnectionId nextId_ = 1;
  bool delivering_ = false;
  std::string errorText_;
};

}  // namespace quelvar
