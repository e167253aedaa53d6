/*
 * Runs the console side of remote control. User actions become request frames sent through
 * ConsoleOutputs, and one request at a time is awaited: ExpectReply records the command and reply
 * size, and marks the console busy until the reply is handled or given up. Bytes from a stream
 * link come through Feed. Feed routes them to TakeUnasked for frames the peer sends on its own, or
 * to TakeReply for the awaited reply. TakeReply ends in HandleReply, which picks a handler by
 * pendingCommand_. Radio replies arrive whole through TakeRadioReply instead. Every path shares
 * consoleBusy_, consoleConnected_, pendingCommand_ and the two fill counts, so requests may only
 * start through CanSend.
 */
#include "net/RemoteConsole.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <span>

#include "acquisition/OutgoingConfig.h"
#include "platform/DayTime.h"
#include "platform/GbkText.h"
#include "records/ConfigCommands.h"

namespace quelvar {

namespace {

// Size of one command frame; the comments elsewhere count it as 12 bytes. Unasked frames,
// greetings and most replies are this size.
constexpr size_t kFrameBytes = sizeof(RemoteCommandFrame);

// Compares card names only up to the first NUL inside each fixed field, so bytes after the
// terminator never matter. A field with no NUL counts at its full size.
bool SameCard(const ConfigRecord& a, const ConfigRecord& b) {
  const size_t lengthA = strnlen(a.CardName, sizeof a.CardName);
  const size_t lengthB = strnlen(b.CardName, sizeof b.CardName);
  return lengthA == lengthB && std::memcmp(a.CardName, b.CardName, lengthA) == 0;
}

// An unknown state yields empty text, so the status hint's line then ends after its label.
std::string RunStateText(int32_t runState) {
  switch (runState) {
    case kRunIdle:
      return "准备状态";
    case kRunRecording:
      return "录波器/记录示波器状态";
    case kRunOscilloscope:
      return "双踪示波器状态";
    default:
      return {};
  }
}

std::string NetworkRoleText(int32_t role) {
  switch (role) {
    case kRoleAlone:
      return "脱机";
    case kRoleStation:
      return "现场采集站方式";
    case kRoleViewer:
      return "远程控制台方式";
    default:
      return {};
  }
}

}  // namespace

// Checks run in this order, and each early return leaves the state untouched. If a temporary
// configuration is already active, the record is applied over it. Otherwise the local
// configuration is built into a record only to compare card names. The same card is applied in
// place, and a different card enters a temporary configuration.
FetchedConfigResult ApplyFetchedConfig(AppState& state, const ConfigRecord& record) {
  if (record.PresentationMode != state.startup.PresentationMode) return FetchedConfigResult::WrongPresentation;
  // A run's buffers are laid out for the configuration it started with.
  if (state.RunState != kRunIdle) return FetchedConfigResult::OwnRunOn;
  // Checked before anything is kept aside or marked, so that a record that
  // cannot be applied changes nothing.
  if (!ValidateConfigRecord(record)) return FetchedConfigResult::Invalid;

  ConfigInForce& c = state.configInForce;
  FetchedConfigResult result = FetchedConfigResult::Applied;
  if (c.TempConfigActive == 1) {
    ApplyConfigRecord(record, state.config);
  } else {
    // Holds the local configuration as a record so its card name can be compared with the fetched
    // one.
    auto own = std::make_unique<ConfigRecord>();
    BuildConfigRecord(state.config, BuildExtrasOf(state), *own);
    if (SameCard(record, *own)) {
      // Validated above: its values replace every refused one.
      if (ApplyConfigRecord(record, state.config) != 0) state.refused.Clear();
    } else {
      EnterTemporaryConfig(state, record, kRemoteConfigCaption);
      result = FetchedConfigResult::AppliedAsTemporary;
    }
  }
  // Covers both a temporary configuration that was already active and one just entered, so its
  // caption always names the remote source.
  if (c.TempConfigActive == 1) c.SysParamCaption = kRemoteConfigCaption;
  return result;
}

// Trims spaces and tabs, then requires the whole remainder to parse as an int, or `current` is
// kept. For example, " 3 " gives 3, "3a" or blank text keeps `current`, and "0" or "-5" give 1. A
// number too large for int also keeps `current`, because from_chars reports it out of range.
int32_t ComPortFromText(const std::string& text, int32_t current) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return current;
  const size_t last = text.find_last_not_of(" \t");
  int32_t value = 0;
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  const auto [at, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || at != end) return current;
  return std::max(value, 1);
}

// Zeroes the fill count and sizes the reply buffer for the initial expected size.
RemoteConsole::RemoteConsole(AppState& state, ConsoleOutputs& out) : state_(state), out_(out) { PrepareReplyBuffer(); }

// ---- The link ----

void RemoteConsole::LinkOpening() {
  // Clears a request left busy from an earlier link so it cannot block the new one.
  consoleBusy_ = 0;
  out_.ShowStatus("等待被控方响应...");
}

// The radio link has no connect event of its own, so the console sends a RadioConnect frame and
// treats the frame-sized answer as the greeting.
void RemoteConsole::RadioLinkOpened() {
  unaskedFill_ = 0;
  request_ = {RemoteCommand::RadioConnect, static_cast<int32_t>(kFrameBytes), 0};
  // The 12 zero bytes answering it are read as the greeting.
  ExpectReply(RemoteCommand::Connect, kFrameBytes);
  out_.Send(reinterpret_cast<const uint8_t*>(&request_), sizeof request_);
  out_.ShowStatus("等待被控方响应...");
}

// Marking the console connected before the greeting arrives is what lets Feed accept bytes at all.
// HandleGreeting undoes it if the greeting is wrong.
void RemoteConsole::LinkConnected() {
  unaskedFill_ = 0;
  out_.ShowStatus("等待对方返回状态...");
  ShowConnectedState();
  // The peer greets every new connection.
  ExpectReply(RemoteCommand::Connect, kFrameBytes);
}

void RemoteConsole::LinkClosed() {
  Disconnect();
  out_.ShowStatus("对方断开连接!");
}

// Before the console is connected there is nothing to tear down; only the status changes.
void RemoteConsole::LinkFailed() {
  if (consoleConnected_ == 1) Disconnect();
  out_.ShowStatus("网络发生错误!");
}

// Resetting unaskedFill_ keeps half a frame from one connection out of the next. Clearing
// consoleConnected_ also stops a Feed loop that is running.
void RemoteConsole::Disconnect() {
  out_.CloseLink();
  unaskedFill_ = 0;
  out_.ShowConnected(false);
  out_.ShowStatus("准备就绪!");
  consoleConnected_ = 0;
  consoleBusy_ = 0;
}

void RemoteConsole::ShowConnectedState() {
  out_.ShowConnected(true);
  consoleConnected_ = 1;
}

// ---- Requests ----

bool RemoteConsole::RefusedWhileBusy() {
  // Shows the busy hint as a side effect. CanSend asks this first, so a busy console shows the
  // hint even when it is not connected.
  if (consoleBusy_ != 1) return false;
  out_.ShowStatus("提示：上次遥控命令未完成...");
  return true;
}

bool RemoteConsole::CanSend() { return !RefusedWhileBusy() && consoleConnected_ == 1; }

// Marks busy before anything is sent. The buffer only ever grows, and each new request restarts
// its fill at zero.
void RemoteConsole::ExpectReply(int32_t command, size_t size) {
  consoleBusy_ = 1;
  pendingCommand_ = command;
  expectedSize_ = size;
  PrepareReplyBuffer();
}

void RemoteConsole::PrepareReplyBuffer() {
  if (replyBuffer_.size() < expectedSize_) replyBuffer_.resize(expectedSize_);
  fillCount_ = 0;
}

// request_ is reused between requests. Callers set Arg1 before calling when the request needs it;
// otherwise Arg1 and Arg2 keep the values of the last request sent. The payload goes as a second
// write right after the frame.
void RemoteConsole::SendRequest(int32_t command, size_t replySize, const std::string& status,
                                std::span<const uint8_t> payload) {
  request_.Command = command;
  // Waiting from before the request goes out, so a reply can never find the
  // console idle.
  ExpectReply(command, replySize);
  out_.Send(reinterpret_cast<const uint8_t*>(&request_), sizeof request_);
  if (!payload.empty()) out_.Send(payload.data(), payload.size());
  out_.ShowStatus(status);
}

// The record follows the frame as a payload, and the peer answers with a single frame whose Arg1
// of 1 means it accepted the record.
void RemoteConsole::SendConfig() {
  if (!CanSend()) return;
  auto record = std::make_unique<ConfigRecord>();
  BuildOutgoingConfigRecord(state_, *record);
  request_.Arg1 = static_cast<int32_t>(kConfigRecordSize);
  SendRequest(RemoteCommand::SendConfig, kFrameBytes, "正在发送配置信息...",
              {reinterpret_cast<const uint8_t*>(record.get()), sizeof *record});
}

// The reply is the whole configuration record, kConfigRecordSize bytes, with no frame in front.
void RemoteConsole::GetConfig() {
  if (!CanSend()) return;
  SendRequest(RemoteCommand::GetConfig, kConfigRecordSize, "正在等待配置信息...");
}

void RemoteConsole::ToggleRecording() {
  if (!CanSend()) return;
  SendRequest(RemoteCommand::ToggleRecording, kFrameBytes, "正在启动对方" + state_.startup.WindowWord + "...");
}

void RemoteConsole::ToggleOscilloscope() {
  if (!CanSend()) return;
  SendRequest(RemoteCommand::ToggleOscilloscope, kFrameBytes, "正在启动对方双踪示波器...");
}

void RemoteConsole::QueryStatus() {
  if (!CanSend()) return;
  SendRequest(RemoteCommand::QueryStatus, sizeof(RemoteStatus), "正在取对方工作状态...");
}

void RemoteConsole::SetAsAlone() {
  if (!CanSend()) return;
  SendRequest(RemoteCommand::SetAsAlone, kFrameBytes, "正在置对方为脱机方式...");
}

void RemoteConsole::SetAsServer() {
  if (!CanSend()) return;
  SendRequest(RemoteCommand::SetAsServer, kFrameBytes, "正在置对方为现场采集站方式...");
}

void RemoteConsole::SetAsClient(const std::string& address) {
  if (!CanSend()) return;
  // The length limit is checked on the GBK bytes, not on the UTF-8 input, so multibyte characters
  // count by their encoded size.
  const std::string text = platform::Utf8ToGbk(address);
  // The peer refuses a longer address at once and would read its bytes as
  // commands: it is not sent.
  if (text.size() > static_cast<size_t>(kMaxRemoteAddressBytes)) {
    out_.ShowStatus("现场采集站IP地址太长!");
    return;
  }
  request_.Arg1 = static_cast<int32_t>(text.size());
  SendRequest(RemoteCommand::SetAsClient, kFrameBytes, "正在置对方为远程控制台方式...",
              {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// A background poll: it is skipped silently when busy or not connected, with no hint and no status
// text.
void RemoteConsole::PollPeerState() {
  if (consoleConnected_ != 1 || consoleBusy_ == 1) return;
  request_.Command = RemoteCommand::PollState;
  ExpectReply(RemoteCommand::PollState, kFrameBytes);
  out_.Send(reinterpret_cast<const uint8_t*>(&request_), sizeof request_);
}

// ---- Reading ----

bool RemoteConsole::TakeRadioReply(std::span<const uint8_t> payload) {
  // A frame of the wrong size, or one that arrives while nothing is awaited, is consumed and
  // ignored. A false result leaves the frame to the caller and keeps the console busy.
  if (consoleBusy_ != 1 || payload.size() != expectedSize_) return true;
  // Only the replies of a frame's size can stand for each other: the status
  // and the configuration record are the only replies of their sizes.
  if (payload.size() == sizeof(RemoteCommandFrame)) {
    int32_t code = 0;
    std::memcpy(&code, payload.data(), sizeof code);
    if (AnswersAnotherRequest(code)) return false;
  }
  std::memcpy(replyBuffer_.data(), payload.data(), payload.size());
  fillCount_ = payload.size();
  HandleReply();
  consoleBusy_ = 0;
  return true;
}

// For a known request code, the frame is another request's reply when its code differs from the
// pending one. For example, a SendConfig frame arriving while GetConfig is pending counts as
// another's. StateChanged belongs only to a start or stop. Unknown codes are taken as the pending
// request's failure reply.
bool RemoteConsole::AnswersAnotherRequest(int32_t code) const {
  switch (code) {
    case RemoteCommand::Connect:
    case RemoteCommand::SendConfig:
    case RemoteCommand::ToggleRecording:
    case RemoteCommand::ToggleOscilloscope:
    case RemoteCommand::SetAsServer:
    case RemoteCommand::SetAsClient:
    case RemoteCommand::SetAsAlone:
    case RemoteCommand::PollState:
      break;
    case RemoteCommand::StateChanged:
      // Stands in for the reply to a start or stop.
      return pendingCommand_ != RemoteCommand::ToggleRecording && pendingCommand_ != RemoteCommand::ToggleOscilloscope;
    default:
      // No request's reply: the pending one's failure, as its reply says.
      return false;
  }
  return code != pendingCommand_;
}

void RemoteConsole::GiveUpReply() {
  if (consoleBusy_ != 1) return;
  consoleBusy_ = 0;
  // Only an unconfirmed connection is dropped when its greeting never comes. A stream link is
  // already marked connected in LinkConnected, so there a lost greeting only clears the busy flag.
  if (pendingCommand_ == RemoteCommand::Connect && consoleConnected_ != 1) Disconnect();
  out_.ShowStatus("对方未响应!");
}

void RemoteConsole::Feed(const uint8_t* data, size_t size) {
  // A connection ended while these bytes were read (a refused greeting)
  // takes nothing more.
  while (size > 0 && consoleConnected_ == 1) {
    // Each pass takes bytes only up to the end of one frame or reply, so routing is decided again
    // after every boundary.
    size_t taken = 0;
    // A partly filled unasked frame is always finished first, even when a request has started
    // meanwhile.
    if (unaskedFill_ > 0 || consoleBusy_ != 1) {
      taken = TakeUnasked(data, size);
    } else {
      taken = TakeReply(data, size);
    }
    data += taken;
    size -= taken;
  }
}

size_t RemoteConsole::TakeUnasked(const uint8_t* data, size_t size) {
  // The peer sends its frames whole and in order, so they lie on 12-byte
  // boundaries however the reads cut them. A frame begun before a request
  // went out is finished before any of the reply.
  const size_t taken = std::min(size, kFrameBytes - unaskedFill_);
  std::memcpy(unasked_.data() + unaskedFill_, data, taken);
  unaskedFill_ += taken;
  if (unaskedFill_ == kFrameBytes) {
    unaskedFill_ = 0;
    RemoteCommandFrame frame;
    std::memcpy(&frame, unasked_.data(), sizeof frame);
    HandleUnsolicited(frame);
  }
  return taken;
}

size_t RemoteConsole::TakeReply(const uint8_t* data, size_t size) {
  // The first frame's worth is looked at alone: a frame the peer sent
  // unasked before the reply is no part of it.
  const size_t limit = fillCount_ < kFrameBytes ? kFrameBytes : expectedSize_;
  const size_t taken = std::min(size, limit - fillCount_);
  std::memcpy(replyBuffer_.data() + fillCount_, data, taken);
  fillCount_ += taken;
  // The frame is handled as unasked, and the reply is still awaited from an empty buffer.
  if (fillCount_ == kFrameBytes && SentUnasked(ReplyFrame())) {
    fillCount_ = 0;
    HandleUnsolicited(ReplyFrame());
    return taken;
  }
  if (fillCount_ == expectedSize_) {
    HandleReply();
    consoleBusy_ = 0;
  }
  return taken;
}

// Unlike AnswersAnotherRequest, this accepts any code except the two the peer sends on its own. A
// wrong code is then handled as the pending request's failure.
bool RemoteConsole::SentUnasked(const RemoteCommandFrame& head) const {
  // The greeting comes before anything else and is judged by itself.
  if (pendingCommand_ == RemoteCommand::Connect) return false;
  switch (head.Command) {
    case RemoteCommand::PollState:
      // Only the radio link's own poll is answered with this code.
      return pendingCommand_ != RemoteCommand::PollState;
    case RemoteCommand::StateChanged:
      // The peer's state change stands in for the reply to a start or stop
      // (it comes first); to anything else it cannot be the reply.
      return pendingCommand_ != RemoteCommand::ToggleRecording && pendingCommand_ != RemoteCommand::ToggleOscilloscope;
    default:
      return false;
  }
}

RemoteCommandFrame RemoteConsole::ReplyFrame() const {
  RemoteCommandFrame frame;
  std::memcpy(&frame, replyBuffer_.data(), sizeof frame);
  return frame;
}

// Codes with no handler are dropped. Feed and TakeRadioReply clear the busy flag after this
// returns.
void RemoteConsole::HandleReply() {
  switch (pendingCommand_) {
    case RemoteCommand::Connect:
      HandleGreeting(ReplyFrame());
      break;
    case RemoteCommand::SendConfig: {
      const RemoteCommandFrame reply = ReplyFrame();
      if (reply.Command != RemoteCommand::SendConfig) {
        out_.ShowStatus("送配置信息失败!");
      } else {
        out_.ShowStatus(reply.Arg1 == 1 ? "对方按本机配置信息设置成功!" : "对方拒绝按本机配置信息设置!");
      }
      break;
    }
    case RemoteCommand::GetConfig:
      HandleConfigReply();
      break;
    case RemoteCommand::ToggleRecording:
    case RemoteCommand::ToggleOscilloscope:
      HandleRunReply(ReplyFrame());
      break;
    case RemoteCommand::SetAsServer:
    case RemoteCommand::SetAsClient:
    case RemoteCommand::SetAsAlone:
      HandleRoleReply(ReplyFrame());
      break;
    case RemoteCommand::QueryStatus:
      HandleStatusReply();
      break;
    case RemoteCommand::PollState:
      HandlePollReply(ReplyFrame());
      break;
    default:
      break;
  }
}

void RemoteConsole::HandleGreeting(const RemoteCommandFrame& reply) {
  if (reply.Command != RemoteCommand::Connect) {
    Disconnect();
    out_.ShowStatus("对方未正确响应!");
    return;
  }
  // The peer counts its open connections, this one included.
  if (reply.Arg1 > 1) {
    Disconnect();
    out_.ShowStatus("对方已被别人控制!");
    return;
  }
  out_.ShowStatus("遥控对方成功!");
  ShowConnectedState();
  consoleBusy_ = 0;
}

// The early returns skip ConfigurationChanged, so nothing is redrawn when no configuration was
// applied.
void RemoteConsole::HandleConfigReply() {
  auto record = std::make_unique<ConfigRecord>();
  std::memcpy(record.get(), replyBuffer_.data(), sizeof *record);
  switch (ApplyFetchedConfig(state_, *record)) {
    case FetchedConfigResult::WrongPresentation:
      out_.ShowStatus("接收配置信息有误,如录波器与示波器混淆");
      return;
    case FetchedConfigResult::OwnRunOn:
      out_.ShowStatus("本机正在运行,不能接收配置信息!");
      return;
    case FetchedConfigResult::Invalid: {
      const std::string problem = ConfigRecordNumberProblem(*record);
      out_.ShowStatus(problem.empty() ? "配置信息非法!" : "配置信息非法!" + problem);
      return;
    }
    case FetchedConfigResult::Applied:
      out_.ShowStatus("接收配置信息成功!");
      break;
    case FetchedConfigResult::AppliedAsTemporary:
      out_.ShowStatus("接收远程配置信息成功!");
      break;
  }
  out_.ConfigurationChanged();
}

void RemoteConsole::HandleRunReply(const RemoteCommandFrame& reply) {
  const std::string& word = state_.startup.WindowWord;
  // The peer's state-change frame comes before its reply and stands in for it.
  const bool answered = reply.Command == pendingCommand_ || reply.Command == RemoteCommand::StateChanged;
  if (pendingCommand_ == RemoteCommand::ToggleRecording) {
    if (!answered) {
      out_.ShowStatus("遥启对方" + word + "失败!");
      return;
    }
    // Arg1 carries the peer's new run state: any value other than the started state reads as
    // stopped.
    const bool started = reply.Arg1 == kRunRecording;
    out_.ShowStatus("对方" + word + (started ? "已启动!" : "已停止!"));
    peerState_ = started ? kPeerRecording : kPeerStopped;
  } else {
    if (!answered) {
      out_.ShowStatus("遥启对方双踪示波器失败!");
      return;
    }
    const bool started = reply.Arg1 == kRunOscilloscope;
    out_.ShowStatus(started ? "对方双踪示波器已启动!" : "对方双踪示波器已停止!");
    peerState_ = started ? kPeerOscilloscope : kPeerStopped;
  }
  ShowPeerState();
}

// A matching reply reports the role the peer now has, and an unknown role shows nothing. Any other
// reply is reported as a failure of the requested role change.
void RemoteConsole::HandleRoleReply(const RemoteCommandFrame& reply) {
  if (reply.Command == pendingCommand_) {
    switch (reply.Arg1) {
      case kRoleAlone:
        out_.ShowStatus("对方为脱机模式!");
        break;
      case kRoleStation:
        out_.ShowStatus("对方为现场采集站模式!");
        break;
      case kRoleViewer:
        out_.ShowStatus("对方为远程控制台模式!");
        break;
      default:
        break;
    }
    return;
  }
  switch (pendingCommand_) {
    case RemoteCommand::SetAsAlone:
      out_.ShowStatus("设置对方脱机模式失败!");
      break;
    case RemoteCommand::SetAsServer:
      out_.ShowStatus("设置对方现场采集站模式失败!");
      break;
    default:
      out_.ShowStatus("设置对方远程控制台模式失败!");
      break;
  }
}

void RemoteConsole::HandleStatusReply() {
  RemoteStatus status;
  std::memcpy(&status, replyBuffer_.data(), sizeof status);
  if (status.Command != RemoteCommand::QueryStatus) {
    out_.ShowStatus("取状态信息失败!");
    return;
  }
  // ProgramKind 0 is shown as one program type and any other value as the second. The run state
  // and network role texts are empty for unknown codes.
  std::string hint = status.ProgramKind == 0 ? "对方工作于录波器方式!" : "对方工作于记录示波器方式!";
  hint += "\r\n 程序启动于" + platform::FormatDayCount(status.StartTime, "yyyy-mm-dd hh:nn:ss");
  hint += "\r\n  这是第 " + std::to_string(status.StartNum) + " 次运行!";
  hint += "\r\n 使用AD板类型:" + platform::ReadGbkField(status.CardName, sizeof status.CardName);
  hint += "\r\n 程序运行于" + RunStateText(status.RunState);
  hint += "\r\n 网络状态为:" + NetworkRoleText(status.NetworkRole);
  out_.SetQueryHint(hint);
  // peerState_ takes the peer's RunState code unchanged, and ShowPeerState shows any code it does
  // not recognise as an unknown state.
  peerState_ = status.RunState;
  ShowPeerState();
  out_.ShowStatus("取对方工作状态成功!");
}

void RemoteConsole::HandlePollReply(const RemoteCommandFrame& reply) {
  const std::string seq = std::to_string(reply.Arg1);
  // Arg2 is the peer's run state. Any value other than recording or oscilloscope reads as stopped.
  switch (reply.Arg2) {
    case kRunRecording:
      out_.ShowStatus("受控方为录波器，SeqNo=" + seq);
      peerState_ = kPeerRecording;
      break;
    case kRunOscilloscope:
      out_.ShowStatus("受控方为示波器，SeqNo=" + seq);
      peerState_ = kPeerOscilloscope;
      break;
    default:
      out_.ShowStatus("受控方已停止采集!");
      peerState_ = kPeerStopped;
      break;
  }
  ShowPeerState();
}

void RemoteConsole::HandleUnsolicited(const RemoteCommandFrame& frame) {
  if (frame.Command == RemoteCommand::PollState) {
    // {9, the block's sequence word, RunState}, one per block of a run.
    const std::string seq = std::to_string(frame.Arg1);
    // Here any state but recording reads as oscilloscope, whereas a polled reply treats other
    // states as stopped.
    if (frame.Arg2 == kRunRecording) {
      out_.ShowStatus("受控方为录波器，SeqNo=" + seq);
      peerState_ = kPeerRecording;
    } else {
      out_.ShowStatus("受控方为示波器，SeqNo=" + seq);
      peerState_ = kPeerOscilloscope;
    }
    ShowPeerState();
  } else if (frame.Command == RemoteCommand::StateChanged) {
    // A state change to anything other than the two run states is taken as stopped. Frames with
    // any other code change nothing.
    peerState_ = frame.Arg1 == kRunRecording || frame.Arg1 == kRunOscilloscope ? frame.Arg1 : kPeerStopped;
    ShowPeerState();
  }
}

void RemoteConsole::ShowPeerState() {
  // Only the stopped state also replaces the status line; the other states change only the start
  // hints.
  switch (peerState_) {
    case kPeerStopped:
      out_.SetStartHints("还未启动");
      out_.ShowStatus("受控方已停止采集");
      break;
    case kPeerRecording:
      out_.SetStartHints("已启动录波器");
      break;
    case kPeerOscilloscope:
      out_.SetStartHints("已启动示波器");
      break;
    default:
      out_.SetStartHints("状态未知");
      break;
  }
}

}  // namespace quelvar
