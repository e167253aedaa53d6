// The serial port layer: where "COMn" lives, the settings text, and a port
// over a pseudo-terminal pair (raw line, queues that never block).
#include <gtest/gtest.h>
#include <poll.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/PtyPairForTest.h"
#include "platform/SerialPort.h"

namespace {

using namespace quelvar::platform;
using quelvar::test::ComPortPath;
using quelvar::test::PtyPair;
using Bytes = std::vector<uint8_t>;

// Byte i is i*7 + i/256, kept to 8 bits. Each 256-byte block is shifted by one from the block
// before, so i = 256 gives 1, not 0. A block that is lost or repeated therefore changes the data.
Bytes Pattern(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return bytes;
}

// Bytes queued on the port once at least `count` have arrived (or the wait ran out).
uint32_t WaitForInput(SerialPort& port, uint32_t count) {
  // Polls the descriptor in steps of up to 10 ms and asks the port again each time, stopping at
  // the deadline. The caller can therefore tell a short count from a hang.
  const auto deadline = PtyPair::Deadline();
  uint32_t queued = port.InputQueued();
  while (queued < count && std::chrono::steady_clock::now() <= deadline) {
    pollfd p{port.Fd(), POLLIN, 0};
    poll(&p, 1, 10);
    queued = port.InputQueued();
  }
  return queued;
}

Bytes ReadAll(SerialPort& port, uint32_t count) {
  // The vector is cut to what Read returned, so a short read fails the comparison against the full
  // data.
  Bytes got(count);
  got.resize(port.Read(got.data(), count));
  return got;
}

// --- Where "COMn" lives ---

TEST(ComDevicePath, TheEnvironmentNamesThePathElseTheSystemsSerialDevice) {
  // Clears any COM7 setting from the environment, so the defaults below hold: COMn maps to
  // /dev/ttyS(n-1).
  unsetenv("QUELVAR_COM7");
  EXPECT_EQ(ComDevicePath(7), "/dev/ttyS6");
  EXPECT_EQ(ComDevicePath(1), "/dev/ttyS0");
  {
    // Only COM7 is redirected while this object lives; COM8 keeps its default.
    ComPortPath path(7, "/dev/pts/42");
    EXPECT_EQ(ComDevicePath(7), "/dev/pts/42");
    EXPECT_EQ(ComDevicePath(8), "/dev/ttyS7");
  }
  {
    // An empty setting counts as none and falls back to the default.
    ComPortPath empty(7, "");
    EXPECT_EQ(ComDevicePath(7), "/dev/ttyS6");
  }
  // Port numbers below 1 have no device, so the path is empty.
  EXPECT_EQ(ComDevicePath(0), "");
  EXPECT_EQ(ComDevicePath(-3), "");
}

// --- The settings text ---

struct SettingsCase {
  // The text of the settings, such as "19200,N,8,1", and the line it parses to, or empty when it
  // must be refused.
  const char* text;
  std::optional<SerialLineSettings> expected;
};

class SerialSettingsText : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SerialSettingsText, ParsesTheDeviceControlText) {
  EXPECT_EQ(ParseSerialSettings(GetParam().text), GetParam().expected) << GetParam().text;
}

// Builds the expected settings in field order: baud, data bits, parity, stop bits.
constexpr SerialLineSettings Line(uint32_t baud, uint8_t bits, SerialParity parity, SerialStopBits stop) {
  return {baud, bits, parity, stop};
}

// Accepted: an optional "COMn:" prefix, parity letters in either case, spaces around fields, and
// stop bits of 1, 1.5 or 2. Refused: a missing or extra field, a non-standard baud such as 19201,
// parity Q, 4 or 9 data bits, 3 stop bits, a negative baud, "CON:" or "COM:" with no number, a
// prefix without its colon, and a baud too large for 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Texts, SerialSettingsText,
    ::testing::Values(SettingsCase{"19200,N,8,1", Line(19200, 8, SerialParity::None, SerialStopBits::One)},
                      SettingsCase{"9600,e,7,2", Line(9600, 7, SerialParity::Even, SerialStopBits::Two)},
                      SettingsCase{"COM3:19200,N,8,1", Line(19200, 8, SerialParity::None, SerialStopBits::One)},
                      SettingsCase{"com12: 4800 , O , 5 , 1.5",
                                   Line(4800, 5, SerialParity::Odd, SerialStopBits::OneAndHalf)},
                      SettingsCase{"115200,M,8,1", Line(115200, 8, SerialParity::Mark, SerialStopBits::One)},
                      SettingsCase{"300,s,6,1", Line(300, 6, SerialParity::Space, SerialStopBits::One)},
                      SettingsCase{"", std::nullopt}, SettingsCase{"19200,N,8", std::nullopt},
                      SettingsCase{"19200,N,8,1,X", std::nullopt}, SettingsCase{"19201,N,8,1", std::nullopt},
                      SettingsCase{"19200,Q,8,1", std::nullopt}, SettingsCase{"19200,N,9,1", std::nullopt},
                      SettingsCase{"19200,N,4,1", std::nullopt}, SettingsCase{"19200,N,8,3", std::nullopt},
                      SettingsCase{"-9600,N,8,1", std::nullopt}, SettingsCase{"CON:19200,N,8,1", std::nullopt},
                      SettingsCase{"COM:19200,N,8,1", std::nullopt}, SettingsCase{"COM3 19200,N,8,1", std::nullopt},
                      SettingsCase{"99999999999,N,8,1", std::nullopt}));

// --- A port over a pseudo-terminal ---

class SerialPortOverPty : public ::testing::Test {
 protected:
  // Each test starts with the port open on the slave side at 19200 baud, 8 bits, no parity, 1 stop
  // bit; a failed ASSERT here stops the test body from running.
  void SetUp() override {
    ASSERT_TRUE(pty.Ok());
    ASSERT_TRUE(port.Open(pty.SlavePath()));
    ASSERT_TRUE(port.Configure(Line(19200, 8, SerialParity::None, SerialStopBits::One)));
  }

  PtyPair pty;
  SerialPort port;
};

TEST_F(SerialPortOverPty, EveryByteValuePassesUnchangedBothWaysWithoutEcho) {
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  // CR, LF, the signal, flow-control and editing characters among them.
  ASSERT_TRUE(pty.Send(all));
  // All 256 values must arrive, including the line-editing and flow-control characters, so none
  // was consumed or translated.
  ASSERT_EQ(WaitForInput(port, 256), 256u);
  EXPECT_EQ(ReadAll(port, 256), all);

  const Bytes reply = {'\r', '\n', 0x03, 0x11, 0x13, 0x7F, 0x04, 0x00, 0xFF};
  // Write must take the whole reply in one call.
  ASSERT_EQ(port.Write(reply.data(), static_cast<uint32_t>(reply.size())), reply.size());
  // Any echo of what came in would have reached the far end before this.
  EXPECT_EQ(pty.Receive(reply.size()), reply);
}

TEST_F(SerialPortOverPty, ReadTakesOnlyWhatHasArrivedAndNeverWaits) {
  Bytes buffer(64);
  // Nothing has been sent yet, so Read returns 0 at once instead of blocking.
  EXPECT_EQ(port.Read(buffer.data(), 64), 0u);
  ASSERT_TRUE(pty.Send({1, 2, 3}));
  ASSERT_EQ(WaitForInput(port, 3), 3u);
  EXPECT_EQ(port.Read(buffer.data(), 2), 2u);
  // Reading 2 of the 3 bytes leaves exactly 1 queued, and the next read returns that last byte, 3.
  EXPECT_EQ(port.InputQueued(), 1u);
  EXPECT_EQ(port.Read(buffer.data(), 64), 1u);
  EXPECT_EQ(buffer[0], 3);
  EXPECT_EQ(port.Read(buffer.data(), 64), 0u);
}

TEST_F(SerialPortOverPty, AnInputLongerThanTheKernelKeepsArrivesWholeInTheInputQueue) {
  // Two configuration records' worth: far beyond the line discipline's few KiB.
  constexpr uint32_t kSize = 81456;
  // Both queues are sized to hold the whole input at once.
  port.SetQueueSizes(kSize, kSize);
  const Bytes sent = Pattern(kSize);
  // The callback asks the port for its queue while the far end is still sending, which lets the
  // port take bytes off the device as they come.
  ASSERT_TRUE(pty.Send(sent, [&] { port.InputQueued(); }));
  ASSERT_EQ(WaitForInput(port, kSize), kSize);
  EXPECT_EQ(ReadAll(port, kSize), sent);
}

TEST_F(SerialPortOverPty, AFullInputQueueLeavesTheRestWithTheDeviceUntilThereIsRoom) {
  // Queues of 100 against 300 bytes sent: the input queue stops at 100, and the rest waits in the
  // device until reads make room.
  port.SetQueueSizes(100, 100);
  const Bytes sent = Pattern(300);
  ASSERT_TRUE(pty.Send(sent));
  ASSERT_EQ(WaitForInput(port, 100), 100u);
  EXPECT_EQ(port.InputQueued(), 100u);
  Bytes got = ReadAll(port, 100);
  ASSERT_EQ(WaitForInput(port, 100), 100u);
  for (uint8_t b : ReadAll(port, 100)) got.push_back(b);
  ASSERT_EQ(WaitForInput(port, 100), 100u);
  for (uint8_t b : ReadAll(port, 100)) got.push_back(b);
  // The Pattern data shows the three blocks came back in order, with none lost or repeated.
  EXPECT_EQ(got, sent);
}

TEST_F(SerialPortOverPty, WritesBeyondWhatTheDeviceTakesWaitInTheQueueAndThePumpSendsThem) {
  constexpr uint32_t kSize = 300000;  // more than any pseudo-terminal buffers
  // Largest queues allowed, so the whole 300000 bytes fits.
  port.SetQueueSizes(SerialPort::kMaxQueueBytes, SerialPort::kMaxQueueBytes);
  int waitingCalls = 0;
  port.SetOutputWaitingHandler([&] { ++waitingCalls; });
  const Bytes sent = Pattern(kSize);
  // The write returns at once, with everything taken.
  ASSERT_EQ(port.Write(sent.data(), kSize), kSize);
  EXPECT_GT(port.OutputQueued(), 0u);
  // The waiting handler fires once for the write that left bytes queued.
  EXPECT_EQ(waitingCalls, 1);
  // Each receive step pumps the port, sending more of the queue to the device.
  EXPECT_EQ(pty.Receive(kSize, [&] { port.Pump(); }), sent);
  // Once the queue is empty, Pump reports nothing left to send.
  EXPECT_FALSE(port.Pump());
  EXPECT_EQ(port.OutputQueued(), 0u);
}

TEST_F(SerialPortOverPty, AWriteTakesOnlyWhatTheOutputQueueHasRoomFor) {
  port.SetQueueSizes(16, 16);
  // Nothing reads the far end: once the device is full, the queue fills.
  const Bytes block = Pattern(16);
  // The loop keeps writing until the queue has no room; the bound of one million rounds stops a
  // hang if it never fills.
  for (int i = 0; i < 1000000 && port.OutputRoom() > 0; ++i) port.Write(block.data(), 16);
  ASSERT_EQ(port.OutputRoom(), 0u);
  // The queue holds its 16-byte limit, and any further write takes 0 bytes.
  EXPECT_EQ(port.OutputQueued(), 16u);
  EXPECT_EQ(port.Write(block.data(), 1), 0u);
}

TEST_F(SerialPortOverPty, ClosingDropsTheQueuesAndTheDeviceCanBeOpenedAgain) {
  ASSERT_TRUE(pty.Send({9, 9}));
  ASSERT_EQ(WaitForInput(port, 2), 2u);
  // The first Close reports it closed the port; a second has nothing to close and returns false.
  EXPECT_TRUE(port.Close());
  EXPECT_FALSE(port.Close());
  EXPECT_EQ(port.Fd(), -1);
  uint8_t b = 0;
  EXPECT_EQ(port.Read(&b, 1), 0u);
  EXPECT_EQ(port.Write(&b, 1), 0u);
  // Closed, every call does nothing: no bytes read or written, and the two bytes already queued
  // are dropped.
  EXPECT_EQ(port.InputQueued(), 0u);
  EXPECT_FALSE(port.Pump());

  // Opening again with other settings must start with an empty queue, not the bytes from before
  // the close.
  ASSERT_TRUE(port.Open(pty.SlavePath()));
  ASSERT_TRUE(port.Configure(Line(9600, 8, SerialParity::Even, SerialStopBits::Two)));
  EXPECT_EQ(port.InputQueued(), 0u);
}

TEST(SerialPortOpen, OnlyAnExistingTerminalDeviceOpens) {
  SerialPort port;
  // An empty path, a path that does not exist and a regular file all fail to open, and the port
  // stays closed.
  EXPECT_FALSE(port.Open(""));
  EXPECT_FALSE(port.Open("/nonexistent/serial/device"));
  const std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "quelvar-not-a-tty";
  std::ofstream(file) << "x";
  EXPECT_FALSE(port.Open(file.string()));
  std::filesystem::remove(file);
  EXPECT_FALSE(port.IsOpen());
  // Configure fails on a port that is not open.
  EXPECT_FALSE(port.Configure(SerialLineSettings{}));
}

TEST_F(SerialPortOverPty, SettingsTheTerminalInterfaceCannotGiveAreRefused) {
  // 5 data bits with 1.5 stop bits, and a baud of 12345, are refused by Configure, while 7 bits
  // with Mark parity are accepted.
  EXPECT_FALSE(port.Configure(Line(9600, 5, SerialParity::None, SerialStopBits::OneAndHalf)));
  EXPECT_FALSE(port.Configure(Line(12345, 8, SerialParity::None, SerialStopBits::One)));
  EXPECT_TRUE(port.Configure(Line(9600, 7, SerialParity::Mark, SerialStopBits::One)));
}

}  // namespace
