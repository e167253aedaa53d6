/*
 * Gives the fuzz hosts the behaviour of the program's windows. The controlled host applies
 * configurations to the shared AppState and toggles its run state. The viewer window checks each
 * block's size and can pass the block to a BlockRun. PollRadioArrivals feeds fuzz input into an
 * in-memory port queue and polls the COM-port reader after each arrival. Size mismatches and
 * overlong addresses call std::abort, so the fuzzer reports them as crashes.
 */
#include "FuzzHosts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <span>
#include <vector>

#include "FuzzSupport.h"
#include "net/ControlledComPoll.h"
#include "net/StationStream.h"
#include "records/ConfigCommands.h"

namespace quelvar::fuzz {

namespace {

// The port's input queue: what has arrived and is not read yet.
class QueuePort {
 public:
  void Arrive(std::span<const uint8_t> bytes) {
    // The queue holds at most kRadioQueueBytes; bytes beyond the room left are dropped.
    const size_t room = kRadioQueueBytes - queue_.size();
    queue_.insert(queue_.end(), bytes.begin(), bytes.begin() + std::min(room, bytes.size()));
  }
  int QueueStatus(uint32_t& in, uint32_t& out) {
    in = static_cast<uint32_t>(queue_.size());
    out = 0;
    return 1;
  }
  uint32_t Read(uint8_t* buffer, uint32_t size) {
    const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(queue_.size()));
    std::copy_n(queue_.begin(), n, buffer);
    queue_.erase(queue_.begin(), queue_.begin() + n);
    return n;
  }

 private:
  std::deque<uint8_t> queue_;
};

}  // namespace

int32_t ControlledHost::ApplyConfig(const ConfigRecord& record) {
  const int32_t applied = ApplyRemoteConfig(state_, record);
  if (applied) TakeConfig(state_.config);
  return applied;
}

void ControlledHost::BuildConfig(ConfigRecord& out) { BuildConfigRecord(state_.config, BuildExtrasOf(state_), out); }

int32_t ControlledHost::ToggleRecording() {
  // Any state other than idle, the oscilloscope's included, goes back to idle.
  state_.RunState = state_.RunState == kRunIdle ? kRunRecording : kRunIdle;
  return state_.RunState;
}

int32_t ControlledHost::ToggleOscilloscope() {
  state_.RunState = state_.RunState == kRunIdle ? kRunOscilloscope : kRunIdle;
  return state_.RunState;
}

int32_t ControlledHost::BecomeViewerOf(const std::string& address) {
  // An address over kMaxRemoteAddressBytes aborts, so the fuzzer reports it.
  if (address.size() > kMaxRemoteAddressBytes) std::abort();
  return role_ = 2;
}

RemoteStatusValues ControlledHost::StatusValues() {
  RemoteStatusValues values;
  values.RunState = state_.RunState;
  values.NetworkRole = role_;
  // The fixed time and number keep the replies the same from run to run.
  values.StartTime = 46000.25;
  values.StartNum = 3;
  values.CardName = state_.config.CardNameText;
  return values;
}

void ViewerWindow::ApplyStationConfig(const ConfigRecord& record) {
  if (ApplyConfigRecord(record, config_)) TakeConfig(config_);
}

bool ViewerWindow::PrepareStart() {
  const uint64_t r = RawBlockBytes(config_.NumChn, config_.NumSamp);
  // Empty layouts and those above 1 MiB are refused before any recorder run starts.
  if (r == 0 || r > kMaxFuzzBlockBytes) return false;
  return run == nullptr || run->Start(config_);
}

void ViewerWindow::StopRunningMode() {
  running_ = false;
  if (receiver_ != nullptr) receiver_->Close();
}

void ViewerWindow::SendBlockAck(const uint8_t*, size_t size) {
  if (size != kBlockAckBytes) std::abort();
}

void ViewerWindow::AcceptBlock(const uint8_t* block, size_t size) {
  // Each block must match the raw size of the layout currently applied.
  if (size != RawBlockBytes(config_.NumChn, config_.NumSamp)) std::abort();
  ++blocks;
  if (run != nullptr) {
    std::vector<uint16_t> words(size / 2);
    std::memcpy(words.data(), block, size);
    run->Take(words);
  }
}

int PollRadioArrivals(InputReader& in, RemoteControlInterpreter& interpreter, ControlledHost& host) {
  // The host now reports a serial link, and the interpreter's framing starts fresh for this input.
  host.serial = true;
  interpreter.RestartFraming();
  RadioFrameReader reader(true);
  QueuePort port;
  int received = 0;
  auto poll = [&] {
    if (PollControlledComPort(reader, port, interpreter, host) == RadioPoll::Received) ++received;
  };
  while (!in.Empty()) {
    const uint8_t length = in.Byte();
    // Example: length byte 50 delivers 50 bytes; 128 delivers 512; 130 delivers 3 x 512 = 1536.
    port.Arrive(in.Take(length < 128 ? length : size_t{length - 127u} * 512));
    poll();
  }
  // Polls kStalePolls + 2 times with no new input, so a partial frame left over reaches the stale
  // flush.
  for (int i = 0; i <= RadioFrameReader::kStalePolls + 1; ++i) poll();
  return received;
}

}  // namespace quelvar::fuzz
