// What the station's listener lets in, over loopback: a cap on viewers, a
// reserve of file descriptors, a pause after a failed accept. The remote-
// control listener shares the same gate; its own bounds are tested with the
// main window. Waits are on conditions.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "net/QtStationServer.h"
#include "platform/FileDescriptors.h"

namespace {

using namespace quelvar;

constexpr int kListenerWaitMs = 10000;

std::unique_ptr<QTcpSocket> ConnectViewer(QtStationServer& server) {
  const int before = server.Count();
  auto socket = std::make_unique<QTcpSocket>();
  socket->connectToHost(QHostAddress::LocalHost, server.ServerPort());
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.Count() == before + 1; }, kListenerWaitMs));
  return socket;
}

// The soft limit on open files lowered so that no descriptor is left, and
// put back as it was.
class NoDescriptorLeft {
 public:
  NoDescriptorLeft() {
    if (::getrlimit(RLIMIT_NOFILE, &saved_) != 0) return;
    // Every descriptor below the lowest free one is taken.
    const int lowest = ::dup(0);
    if (lowest < 0) return;
    ::close(lowest);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowest);
    ok_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~NoDescriptorLeft() { Restore(); }
  NoDescriptorLeft(const NoDescriptorLeft&) = delete;
  NoDescriptorLeft& operator=(const NoDescriptorLeft&) = delete;

  bool Ok() const { return ok_; }
  void Restore() {
    if (ok_) ::setrlimit(RLIMIT_NOFILE, &saved_);
    ok_ = false;
  }

 private:
  rlimit saved_{};
  bool ok_ = false;
};

TEST(StationListenerBounds, ViewersBeyondTheCapAreClosedAtOnce_MendedFault) {
  QtStationServer server(0);
  ASSERT_TRUE(server.Open());
  QSignalSpy connects(&server, &QtStationServer::ClientConnect);
  std::vector<std::unique_ptr<QTcpSocket>> viewers;
  for (int n = 0; n < kMaxStationViewers; ++n) viewers.push_back(ConnectViewer(server));
  QTcpSocket beyond;
  beyond.connectToHost(QHostAddress::LocalHost, server.ServerPort());
  ASSERT_TRUE(QTest::qWaitFor([&] { return beyond.state() == QAbstractSocket::UnconnectedState; }, kListenerWaitMs));
  EXPECT_EQ(server.Count(), kMaxStationViewers);
  EXPECT_EQ(connects.count(), kMaxStationViewers);
  // A viewer leaving makes room for the next.
  viewers.front()->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Count() == kMaxStationViewers - 1; }, kListenerWaitMs));
  viewers.push_back(ConnectViewer(server));
  EXPECT_EQ(connects.count(), kMaxStationViewers + 1);
}

TEST(StationListenerBounds, NoViewerIsTakenWhileFileDescriptorsAreShort_MendedFault) {
  QtStationServer server(0);
  server.SetAcceptPause(std::chrono::milliseconds(1));
  const std::optional<int64_t> free = platform::FreeFileDescriptors();
  ASSERT_TRUE(free.has_value());
  server.SetDescriptorReserve(*free + 1);
  ASSERT_TRUE(server.Open());
  QSignalSpy connects(&server, &QtStationServer::ClientConnect);
  QTcpSocket viewer;
  viewer.connectToHost(QHostAddress::LocalHost, server.ServerPort());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.AcceptingPaused(); }, kListenerWaitMs));
  EXPECT_EQ(server.Count(), 0);
  EXPECT_EQ(connects.count(), 0);
  // Descriptors to spare again: the viewer that waited is taken.
  server.SetDescriptorReserve(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Count() == 1; }, kListenerWaitMs));
  EXPECT_FALSE(server.AcceptingPaused());
  EXPECT_EQ(connects.count(), 1);
}

TEST(StationListenerBounds, AFailedAcceptPausesTheListenerWhichTakesTheViewerOnceItCan_MendedFault) {
  QtStationServer server(0);
  server.SetAcceptPause(std::chrono::milliseconds(1));
  server.SetDescriptorReserve(0);  // the accept itself is to fail
  ASSERT_TRUE(server.Open());
  // Connected by the system before the listener runs, the viewer's end
  // open before the descriptors run out.
  const int viewer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(viewer, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(server.ServerPort());
  ASSERT_EQ(::connect(viewer, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  {
    NoDescriptorLeft exhausted;
    ASSERT_TRUE(exhausted.Ok());
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.AcceptingPaused(); }, kListenerWaitMs));
    EXPECT_EQ(server.Count(), 0);
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.Count() == 1; }, kListenerWaitMs));
  // And it goes on taking viewers.
  QTcpSocket next;
  next.connectToHost(QHostAddress::LocalHost, server.ServerPort());
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.Count() == 2; }, kListenerWaitMs));
  ::close(viewer);
}

}  // namespace
