// The station stream's socket adapters over loopback, against the core's
// protocol code. Ports are chosen by the system; waits are on conditions.
#include <gtest/gtest.h>

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <cstring>
#include <memory>
#include <vector>

#include "net/GrayCode.h"
#include "net/LzssCodec.h"
#include "net/QtStationServer.h"
#include "net/QtViewerLink.h"
#include "net/RefusingPortForTest.h"
#include "net/StationStreamFakes.h"
#include "net/ViewerReceive.h"

namespace {

using namespace quelvar;

// This is an upper bound only, because qWaitFor returns as soon as its condition holds; it makes
// failing runs longer, not passing ones.
constexpr int kAdaptersWaitMs = 10000;

// QByteArray's pointer-and-size constructor copies the bytes, so the vector may go away
// afterwards.
QByteArray Bytes(const std::vector<uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// A viewer's socket connected to the server, after the server has listed it.
std::unique_ptr<QTcpSocket> AdaptersConnectViewer(QtStationServer& server) {
  // The count is taken before connecting, so the wait ends only once the server has accepted and
  // listed this socket, not just when the client side connects. EXPECT rather than ASSERT lets the
  // socket be returned even on a timeout.
  const int before = server.Count();
  auto socket = std::make_unique<QTcpSocket>();
  socket->connectToHost(QHostAddress::LocalHost, server.ServerPort());
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.Count() == before + 1; }, kAdaptersWaitMs));
  return socket;
}

// It gathers readAll() over event-loop turns until at least `size` bytes are there, so it may
// return more than `size`. On a timeout it reports how many bytes came and returns what it has.
QByteArray ReadAtLeast(QTcpSocket& socket, qsizetype size) {
  QByteArray got;
  const bool enough = QTest::qWaitFor(
      [&] {
        got += socket.readAll();
        return got.size() >= size;
      },
      kAdaptersWaitMs);
  EXPECT_TRUE(enough) << got.size() << " of " << size << " bytes";
  return got;
}

// Port 0 lets the system pick a port, and ServerPort reports the one it picked. ClientConnect
// carries each viewer's index in connection order, 0 then 1. Ids are separate from indexes, and
// IndexOf maps an id back to its index.
TEST(QtStationServer, ListsViewersInConnectionOrderAndSendsToEachItsOwnBytes) {
  QtStationServer server(0);
  ASSERT_TRUE(server.Open());
  QSignalSpy connects(&server, &QtStationServer::ClientConnect);
  auto first = AdaptersConnectViewer(server);
  auto second = AdaptersConnectViewer(server);
  ASSERT_EQ(connects.count(), 2);
  EXPECT_EQ(connects[0][0].toInt(), 0);
  EXPECT_EQ(connects[1][0].toInt(), 1);
  EXPECT_NE(server.IdAt(0), server.IdAt(1));
  EXPECT_EQ(server.IndexOf(server.IdAt(1)), 1);
  EXPECT_EQ(server.PeerAddressAt(0), "127.0.0.1");
  EXPECT_GT(server.HandleAt(0), 0);

  const uint8_t toSecond[] = {3, 1, 2};
  server.Send(1, toSecond, sizeof toSecond);
  // Send addresses a viewer by index. By the time the second socket has its 3 bytes, the first one
  // has none.
  EXPECT_EQ(ReadAtLeast(*second, 3), QByteArray("\x03\x01\x02", 3));
  EXPECT_EQ(first->bytesAvailable(), 0);
}

// When index 0 leaves, the second viewer moves to index 0 with its id unchanged, and the departed
// id is no longer found (-1).
TEST(QtStationServer, DisconnectRemovesTheViewerAndKeepsTheOthersIds) {
  QtStationServer server(0);
  ASSERT_TRUE(server.Open());
  auto first = AdaptersConnectViewer(server);
  auto second = AdaptersConnectViewer(server);
  const uint64_t firstId = server.IdAt(0);
  const uint64_t secondId = server.IdAt(1);
  QSignalSpy disconnects(&server, &QtStationServer::ClientDisconnect);
  first->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return disconnects.count() == 1; }, kAdaptersWaitMs));
  EXPECT_EQ(server.Count(), 1);
  EXPECT_EQ(server.IdAt(0), secondId);
  EXPECT_EQ(server.IndexOf(firstId), -1);
  // A new viewer never gets the id of one that left.
  auto third = AdaptersConnectViewer(server);
  EXPECT_NE(server.IdAt(1), firstId);
}

TEST(QtStationServer, ReadHandsOverEverythingTheViewerSent) {
  QtStationServer server(0);
  ASSERT_TRUE(server.Open());
  auto viewer = AdaptersConnectViewer(server);
  QByteArray received;
  // ClientRead may deliver the bytes in several pieces, so they are appended until all 5 are
  // there; the zero bytes show the data is passed on as binary.
  QObject::connect(&server, &QtStationServer::ClientRead, [&](int index, const QByteArray& bytes) {
    EXPECT_EQ(index, 0);
    received += bytes;
  });
  viewer->write("\x07\x00\x08\x00\x09", 5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() >= 5; }, kAdaptersWaitMs));
  EXPECT_EQ(received, QByteArray("\x07\x00\x08\x00\x09", 5));
}

// The second server asks for the first one's port, so its Open fails and it stays closed.
TEST(QtStationServer, PortInUseCannotBeOpened) {
  QtStationServer first(0);
  ASSERT_TRUE(first.Open());
  QtStationServer second(first.ServerPort());
  EXPECT_FALSE(second.Open());
  EXPECT_FALSE(second.IsOpen());
}

// Close drops the listener and the viewer at once (Count 0). The client then sees its socket
// unconnected, yet no ClientDisconnect is raised.
TEST(QtStationServer, CloseEndsTheListenerAndEveryConnection) {
  QtStationServer server(0);
  ASSERT_TRUE(server.Open());
  auto viewer = AdaptersConnectViewer(server);
  QSignalSpy disconnects(&server, &QtStationServer::ClientDisconnect);
  server.Close();
  EXPECT_FALSE(server.IsOpen());
  EXPECT_EQ(server.Count(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return viewer->state() == QAbstractSocket::UnconnectedState; }, kAdaptersWaitMs));
  EXPECT_EQ(disconnects.count(), 0);  // closing is not reported as a viewer leaving
}

// NotSamplingDue carries the connection's id, not its index.
TEST(QtStationServer, NotSamplingTimerNamesItsConnection) {
  QtStationServer server(0);
  ASSERT_TRUE(server.Open());
  auto viewer = AdaptersConnectViewer(server);
  QSignalSpy due(&server, &QtStationServer::NotSamplingDue);
  server.RequestNotSamplingTimer(server.IdAt(0), 1);
  ASSERT_TRUE(due.wait(kAdaptersWaitMs));
  EXPECT_EQ(due[0][0].toULongLong(), server.IdAt(0));
}

// The 80 sends of 1 MiB each are queued with no event loop running. ClientError comes only once
// errors.wait runs the loop, and it names the viewer by id. After that, CloseConnection by that id
// empties the list.
TEST(QtStationServer, ViewerThatFallsTooFarBehindIsDroppedInsteadOfQueueingWithoutBound) {
  QtStationServer server(0);
  ASSERT_TRUE(server.Open());
  auto viewer = AdaptersConnectViewer(server);
  QSignalSpy errors(&server, &QtStationServer::ClientError);
  const uint64_t id = server.IdAt(0);
  // No event loop runs between the sends, so nothing leaves the queue.
  const std::vector<uint8_t> chunk(size_t{1} << 20, 0x5A);
  for (int i = 0; i < 80; ++i) server.Send(0, chunk.data(), chunk.size());
  EXPECT_EQ(errors.count(), 0);  // reported only after the sender's loop
  ASSERT_TRUE(errors.wait(kAdaptersWaitMs));
  EXPECT_EQ(errors[0][0].toULongLong(), id);
  server.CloseConnection(id);
  EXPECT_EQ(server.Count(), 0);
}

// The viewer's link with a receiver whose host records what it is given.
class ViewerLinkTest : public ::testing::Test {
 protected:
  LiveConfig config;
  LzssCodec codec;
  GrayTables gray;
  test::FakeViewerHost host{config};
  // The receiver needs the gray tables and the host, so it is built in SetUp, after InitGrayTables
  // has filled the tables.
  std::unique_ptr<ViewerReceiver> receiver;
  QTcpServer station;

  void SetUp() override {
    InitGrayTables(gray);
    receiver = std::make_unique<ViewerReceiver>(host, config, codec, gray);
    // Attaching lets the host record each block and each answer the receiver produces.
    host.Attach(*receiver);
    ASSERT_TRUE(station.listen(QHostAddress::LocalHost, 0));
  }
  // If no connection comes in time, nextPendingConnection returns nullptr, and callers check for
  // that.
  QTcpSocket* Accept() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return station.hasPendingConnections(); }, kAdaptersWaitMs));
    return station.nextPendingConnection();
  }
};

TEST_F(ViewerLinkTest, FeedsEveryByteToTheReceiverAndSendsItsAnswers) {
  QtViewerLink link(*receiver, station.serverPort());
  QSignalSpy connected(&link, &QtViewerLink::Connected);
  // Open moves the receiver to phase 1 straight away, before the connection is accepted.
  link.Open("127.0.0.1");
  EXPECT_EQ(receiver->ViewerPhase(), 1);
  QTcpSocket* peer = Accept();
  ASSERT_NE(peer, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return connected.count() == 1; }, kAdaptersWaitMs));

  // Configuration and two raw blocks of 2 x 3 words, in one write.
  std::vector<uint8_t> stream{3};
  // The record is framed by a leading byte of 3, and each block by a leading 0. Everything goes
  // out in one write, so the link must split the stream into messages itself.
  const std::vector<uint8_t> record = test::BytesOfRecord(test::StationRecord(2, 2, 3));
  stream.insert(stream.end(), record.begin(), record.end());
  const std::vector<uint8_t> block1{7, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0};
  const std::vector<uint8_t> block2{8, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0};
  for (const auto* block : {&block1, &block2}) {
    stream.push_back(0);
    stream.insert(stream.end(), block->begin(), block->end());
  }
  peer->write(Bytes(stream));
  ASSERT_TRUE(QTest::qWaitFor([&] { return host.blocks.size() == 2; }, kAdaptersWaitMs));
  EXPECT_EQ(host.blocks[0], block1);
  EXPECT_EQ(host.blocks[1], block2);
  ASSERT_EQ(host.acks.size(), 2u);
  // Each answer is the block's first two bytes; the second block's is {8, 0}.
  EXPECT_EQ(host.acks[1], (std::vector<uint8_t>{8, 0}));
  // The answers go back as they are given.
  for (const auto& ack : host.acks) link.Send(ack.data(), ack.size());
  // Sending both answers through the link puts 07 00 08 00 on the station's socket.
  EXPECT_EQ(ReadAtLeast(*peer, 4), QByteArray("\x07\x00\x08\x00", 4));
}

// RefusingPort gives a port that refuses connections, and the link reports this through Failed.
TEST_F(ViewerLinkTest, RefusedConnectionIsAFailure) {
  const test::RefusingPort refusing;
  ASSERT_TRUE(refusing.Ok());
  QtViewerLink link(*receiver, refusing.Port());
  QSignalSpy failed(&link, &QtViewerLink::Failed);
  link.Open("127.0.0.1");
  EXPECT_TRUE(failed.wait(kAdaptersWaitMs));
}

// When the station closes its end, the link raises Disconnected and never Failed.
TEST_F(ViewerLinkTest, StationClosingItsEndIsADisconnectNotAFailure) {
  QtViewerLink link(*receiver, station.serverPort());
  QSignalSpy failed(&link, &QtViewerLink::Failed);
  QSignalSpy disconnected(&link, &QtViewerLink::Disconnected);
  link.Open("127.0.0.1");
  QTcpSocket* peer = Accept();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.IsConnected(); }, kAdaptersWaitMs));
  peer->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return disconnected.count() == 1; }, kAdaptersWaitMs));
  EXPECT_EQ(failed.count(), 0);
}

// Close takes effect at once: the link is no longer connected, the receiver goes back to phase 0,
// and the peer's socket ends. No Disconnected signal is raised for it.
TEST_F(ViewerLinkTest, CloseEndsTheConnectionAndTheReceiverTakesNothingMore) {
  QtViewerLink link(*receiver, station.serverPort());
  QSignalSpy disconnected(&link, &QtViewerLink::Disconnected);
  link.Open("127.0.0.1");
  QTcpSocket* peer = Accept();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.IsConnected(); }, kAdaptersWaitMs));
  link.Close();
  EXPECT_FALSE(link.IsConnected());
  EXPECT_EQ(receiver->ViewerPhase(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return peer->state() == QAbstractSocket::UnconnectedState; }, kAdaptersWaitMs));
  EXPECT_EQ(disconnected.count(), 0);  // our own close is not reported
}

}  // namespace
