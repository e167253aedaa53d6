/*
 * The controlled side's command interpreter. Receive copies incoming bytes into one buffer until
 * the current frame or payload is whole; HandleRemoteCommand then runs it through HandleFrame or
 * HandlePayload, and ExpectFrame or ExpectPayload re-arms the buffer. A SendConfig frame, or a
 * SetAsClient frame with an acceptable length, switches to payload mode for the announced bytes.
 * Most other frames are answered at once through the host's SendReply, with a 12-byte frame, a
 * status record or the configuration record.
 */
#include "net/RemoteControl.h"

#include <algorithm>
#include <cstring>

#include "platform/GbkText.h"
#include "records/ConfigCommands.h"

namespace quelvar {

RemoteStatus MakeRemoteStatus(const RemoteStatusValues& values) {
  // Value-initialized, so bytes no field sets go out as zeros.
  RemoteStatus status{};
  status.Command = RemoteCommand::QueryStatus;
  status.ProgramKind = values.ProgramKind;
  status.RunState = values.RunState;
  status.NetworkRole = values.NetworkRole;
  status.StartTime = values.StartTime;
  status.StartNum = values.StartNum;
  platform::WriteGbkField(values.CardName, status.CardName, sizeof status.CardName);
  return status;
}

int32_t ApplyRemoteConfig(AppState& state, const ConfigRecord& record) {
  // A run in progress or an invalid record yields 0 with nothing touched; otherwise
  // EnterTemporaryConfig's result is returned as it stands.
  if (state.RunState != kRunIdle) return 0;
  if (!ValidateConfigRecord(record)) return 0;
  return EnterTemporaryConfig(state, record, kRemoteConfigCaption);
}

// The buffer is sized for one frame, but expectCommandFrame_ stays 0 until Attach or
// RestartFraming.
RemoteControlInterpreter::RemoteControlInterpreter() { PrepareCommandBuffer(); }

RemoteControlInterpreter::~RemoteControlInterpreter() = default;

void RemoteControlInterpreter::Attach(std::optional<uint64_t> connection) {
  // Any half-received bytes from an earlier controller are discarded, so they never merge into the
  // new controller's first frame.
  ExpectFrame();
  controllerConnected_ = 1;
  controllerConnection_ = connection;
}

void RemoteControlInterpreter::RestartFraming() { ExpectFrame(); }

void RemoteControlInterpreter::Detach() {
  // The buffer and fill count are left as they are; RestOwed turns false because no controller is
  // attached.
  expectCommandFrame_ = 0;
  controllerConnected_ = 0;
  controllerConnection_.reset();
}

size_t RemoteControlInterpreter::Receive(const uint8_t* data, size_t size) {
  // Never copies past the current message. For example, a 20-byte chunk with 5 of 12 frame bytes
  // filled takes 7, and Feed offers the remaining 13 after the frame runs.
  const size_t taken = std::min(size, expectedSize_ - fillCount_);
  std::memcpy(buffer_.data() + fillCount_, data, taken);
  fillCount_ += taken;
  return taken;
}

void RemoteControlInterpreter::HandleRemoteCommand(RemoteControlHost& host) {
  if (expectCommandFrame_ == 1) {
    HandleFrame(host);
  } else {
    HandlePayload(host);
  }
}

bool RemoteControlInterpreter::HoldsRequestFrame() const {
  // Only a whole frame counts, never a payload or a partial frame, and only codes 1 to 9.
  if (expectCommandFrame_ != 1 || fillCount_ != expectedSize_) return false;
  RemoteCommandFrame frame;
  std::memcpy(&frame, buffer_.data(), sizeof frame);
  return frame.Command >= RemoteCommand::SendConfig && frame.Command <= RemoteCommand::PollState;
}

void RemoteControlInterpreter::HandleFrame(RemoteControlHost& host) {
  RemoteCommandFrame frame;
  std::memcpy(&frame, buffer_.data(), sizeof frame);
  // Kept so HandlePayload knows which command the following payload belongs to.
  lastCode_ = frame.Command;
  switch (frame.Command) {
    case RemoteCommand::SendConfig:
      // The record's size is fixed; Arg1 does not set it.
      ExpectPayload(kConfigRecordSize);
      // Returning skips the closing ExpectFrame, which would undo the payload expectation.
      return;
    case RemoteCommand::SetAsClient:
      // An Arg1 of 40 reads 40 address bytes next; 0, a negative value or 256 falls through to the
      // refusal.
      if (frame.Arg1 >= 1 && frame.Arg1 <= kMaxRemoteAddressBytes) {
        ExpectPayload(static_cast<size_t>(frame.Arg1));
        return;
      }
      // No address can be this long (or empty): refused without reading
      // anything, and the next bytes are a frame again.
      ReplyFrame(host, RemoteCommand::SetAsClient, host.RoleInForce());
      break;
    case RemoteCommand::GetConfig: {
      // The same lazily made record serves every GetConfig and SendConfig, and it is sent straight
      // from its memory.
      ConfigRecord& record = Record();
      host.BuildConfig(record);
      host.SendReply(reinterpret_cast<const uint8_t*>(&record), sizeof record);
      break;
    }
    case RemoteCommand::ToggleRecording:
      ReplyFrame(host, RemoteCommand::ToggleRecording, host.ToggleRecording());
      break;
    case RemoteCommand::ToggleOscilloscope:
      ReplyFrame(host, RemoteCommand::ToggleOscilloscope, host.ToggleOscilloscope());
      break;
    case RemoteCommand::SetAsServer:
      ReplyFrame(host, RemoteCommand::SetAsServer, host.BecomeStation());
      break;
    case RemoteCommand::SetAsAlone:
      ReplyFrame(host, RemoteCommand::SetAsAlone, host.BecomeStandalone());
      break;
    case RemoteCommand::QueryStatus: {
      const RemoteStatus status = MakeRemoteStatus(host.StatusValues());
      host.SendReply(reinterpret_cast<const uint8_t*>(&status), sizeof status);
      break;
    }
    case RemoteCommand::PollState:
      // Arg1 carries the 16-bit sequence number widened to 32 bits; Arg2 carries the run state.
      ReplyFrame(host, RemoteCommand::PollState, host.LastSeqNo(), host.RunState());
      break;
    case RemoteCommand::RadioConnect:
      // The serial link's greeting only: over TCP the controller is
      // attached already, and this would log a COM controller and answer on
      // a port nobody uses.
      if (!host.SerialLink()) break;
      controllerConnected_ = 1;
      // No connection is recorded, which marks the attached controller as the serial one.
      controllerConnection_.reset();
      host.RadioConnect();
      break;
    default:
      // Unknown codes, and the two that only travel to the controller, are
      // ignored; the framing goes on.
      break;
  }
  // Every frame that announces no payload leaves the interpreter expecting a frame again.
  ExpectFrame();
}

void RemoteControlInterpreter::HandlePayload(RemoteControlHost& host) {
  switch (lastCode_) {
    case RemoteCommand::SendConfig: {
      ConfigRecord& record = Record();
      std::memcpy(&record, buffer_.data(), sizeof record);
      ReplyFrame(host, RemoteCommand::SendConfig, host.ApplyConfig(record));
      break;
    }
    case RemoteCommand::SetAsClient: {
      // Address text, GBK on the wire; a NUL ends it.
      const auto* text = reinterpret_cast<const char*>(buffer_.data());
      // strnlen bounds the scan at fillCount_, so an address without a NUL keeps all n bytes and
      // one with an embedded NUL stops there.
      const std::string address = platform::GbkToUtf8(std::string(text, strnlen(text, fillCount_)));
      ReplyFrame(host, RemoteCommand::SetAsClient, host.BecomeViewerOf(address));
      break;
    }
    default:
      break;
  }
  ExpectFrame();
}

void RemoteControlInterpreter::ExpectPayload(size_t size) {
  expectedSize_ = size;
  expectCommandFrame_ = 0;
  // Grows the buffer when needed and restarts the fill at zero.
  PrepareCommandBuffer();
}

void RemoteControlInterpreter::ExpectFrame() {
  expectedSize_ = sizeof(RemoteCommandFrame);
  expectCommandFrame_ = 1;
  PrepareCommandBuffer();
}

void RemoteControlInterpreter::PrepareCommandBuffer() {
  // Grows to the largest message seen, never shrinks: at most the
  // configuration record, since an address is bounded far below it.
  if (buffer_.size() < expectedSize_) buffer_.resize(expectedSize_);
  fillCount_ = 0;
}

void RemoteControlInterpreter::ReplyFrame(RemoteControlHost& host, int32_t command, int32_t arg1, int32_t arg2) {
  // Arg2 is 0 unless the caller passes one, as PollState does.
  const RemoteCommandFrame reply{command, arg1, arg2};
  host.SendReply(reinterpret_cast<const uint8_t*>(&reply), sizeof reply);
}

ConfigRecord& RemoteControlInterpreter::Record() {
  if (!record_) record_ = std::make_unique<ConfigRecord>();
  return *record_;
}

}  // namespace quelvar
