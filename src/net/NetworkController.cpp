#include "net/NetworkController.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPushButton>
#include <cstring>
#include <span>
#include <vector>

#include "acquisition/ChannelLayout.h"
#include "acquisition/OutgoingConfig.h"
#include "common/CommandRefusals.h"
#include "common/MessageCaptions.h"
#include "net/ControlledComPoll.h"
#include "net/FormServer.h"
#include "net/QtControlServer.h"
#include "net/QtStationServer.h"
#include "net/QtViewerLink.h"
#include "net/StationCompression.h"
#include "net/StationSend.h"
#include "net/StationStream.h"
#include "platform/DayTime.h"
#include "platform/UiHost.h"
#include "platform/qt/QtSerialPump.h"
#include "records/ConfigCommands.h"

namespace quelvar {

namespace {

constexpr double kSecondsPerDay = 24.0 * 3600.0;

// Controller lines logged one by one in a minute: an operator's session or
// two (attach, leave, attach again, leave) reads in full; a loop does not.
constexpr int kControllerLinesPerMinute = 4;
// Viewers refused at the cap, one by one in a minute.
constexpr int kRefusedViewerLinesPerMinute = 1;
// Silent viewers dropped, one by one in a minute: a full set of viewer slots.
constexpr int kSilentViewerLinesPerMinute = kMaxStationViewers;

StationBlockShape ShapeOf(const LiveConfig& c) { return {c.NumChn, c.Analog_Num, c.NumSamp}; }

// CurrentBlock up to the end of its buffer (the shape says how much of it is the block).
std::span<const uint16_t> CurrentBlockSpan(AcquisitionState& a) {
  if (a.CurrentBlockOffset >= a.BlockWithPrefix.size()) return {};
  return {a.CurrentBlock(), a.BlockWithPrefix.size() - a.CurrentBlockOffset};
}

}  // namespace

// Where the station's stream is shown while no station window exists.
class NetworkController::NoStationWindow : public StationWindowOutputs {
 public:
  void SetRatioText(const std::string&) override {}
  void SetGridText(int, int, const std::string&) override {}
};

// What the viewer's receiver asks of the program.
class NetworkController::ViewerHostOfController : public ViewerHost {
 public:
  explicit ViewerHostOfController(NetworkController& net) : net_(net) {}

  bool TakesStream() override {
    const AppState& s = net_.state_;
    return s.NetworkRole == kRoleViewer && s.RunState != kRunIdle;
  }
  void PostStatusText(const std::string& text) override { net_.port_.PostStatusText(text); }
  void AppendRunLog(const std::string& line) override { net_.port_.AppendRunLog(line); }
  void ApplyStationConfig(const ConfigRecord& record) override { net_.ApplyStationConfig(record); }
  bool PrepareStart() override { return net_.PrepareViewerStart(); }
  void StopRunningMode() override {
    net_.StopViewerRun();
    // The stop command closes the link; this also closes it when the stop
    // cannot run now (a start or stop of ours waits in a message box).
    net_.CloseViewerLink();
  }
  void SendBlockAck(const uint8_t* ack, size_t size) override {
    if (net_.ClientSocket1 != nullptr) net_.ClientSocket1->Send(ack, size);
  }
  void AcceptBlock(const uint8_t* block, size_t size) override { net_.TakeViewerBlock(block, size); }
  double Now() override { return platform::NowDayCount(); }

 private:
  NetworkController& net_;
};

// What the remote-control interpreter asks of the program, replying on the
// connection that completed the message, or on the controlled COM port while
// the COM link is selected.
class NetworkController::RemoteHostOfController : public RemoteControlHost {
 public:
  // `replyConnection` is the TCP connection the message came on; none for
  // the serial link.
  RemoteHostOfController(NetworkController& net, std::optional<uint64_t> replyConnection)
      : net_(net), replyConnection_(replyConnection) {}

  int32_t ApplyConfig(const ConfigRecord& record) override {
    const int32_t applied = ApplyRemoteConfig(net_.state_, record);
    if (applied == 1) net_.port_.ConfigurationReplaced();
    return applied;
  }
  void BuildConfig(ConfigRecord& out) override { BuildOutgoingConfigRecord(net_.state_, out); }
  int32_t ToggleRecording() override {
    net_.port_.ToggleRecording();
    return net_.state_.RunState;
  }
  int32_t ToggleOscilloscope() override {
    net_.port_.ToggleOscilloscope();
    return net_.state_.RunState;
  }
  int32_t BecomeStation() override {
    net_.TakeStationRole();
    return RoleInForce();
  }
  int32_t BecomeStandalone() override {
    net_.TakeStandaloneRole();
    return RoleInForce();
  }
  int32_t BecomeViewerOf(const std::string& address) override {
    AppState& s = net_.state_;
    s.AutoConnectViewer = 1;
    s.config.ServerIP = address;
    net_.TakeViewerRole();
    s.AutoConnectViewer = 0;
    return RoleInForce();
  }
  int32_t RoleInForce() override { return net_.RoleInForce(); }
  RemoteStatusValues StatusValues() override {
    const AppState& s = net_.state_;
    RemoteStatusValues v;
    v.ProgramKind = s.startup.PresentationMode;
    v.RunState = s.RunState;
    v.NetworkRole = s.NetworkRole;
    v.StartTime = s.startup.ProgramStartTime;
    v.StartNum = s.config.StartNum;
    v.CardName = s.config.CardNameText;
    return v;
  }
  uint16_t LastSeqNo() override { return net_.state_.acq.LastSeqNo; }
  int32_t RunState() override { return net_.state_.RunState; }
  bool SerialLink() override { return !replyConnection_.has_value(); }
  void RadioConnect() override {
    const uint8_t greeting[sizeof(RemoteCommandFrame)] = {};
    WriteRadioFrame(net_.RemoteComPort, greeting, sizeof greeting);
    net_.port_.AppendRunLog("\r\n受控于COM" + std::to_string(net_.state_.ControlledCom) +
                            " 于:" + platform::NowStampText());
  }
  void SendReply(const uint8_t* data, size_t size) override {
    if (net_.state_.IdControlByRadio != 0) {
      // Replies are at most a configuration record, well within a frame.
      WriteRadioFrame(net_.RemoteComPort, data, static_cast<uint32_t>(size));
      return;
    }
    if (net_.ServerSocket_Control != nullptr && replyConnection_) {
      net_.ServerSocket_Control->Send(*replyConnection_, data, size);
    }
  }

 private:
  NetworkController& net_;
  std::optional<uint64_t> replyConnection_;
};

NetworkController::NetworkController(AppState& state, platform::UiHost& ui, NetworkPort& port, QObject* parent)
    : QObject(parent),
      state_(state),
      ui_(ui),
      port_(port),
      viewerHost_(std::make_unique<ViewerHostOfController>(*this)),
      receiver_(std::make_unique<ViewerReceiver>(*viewerHost_, state.config, codec_, state.grayTables)),
      noStationWindow_(std::make_unique<NoStationWindow>()),
      controllerLog_("遥控方连接或脱离", kControllerLinesPerMinute),
      refusedViewerLog_("拒绝远程控制台连接", kRefusedViewerLinesPerMinute),
      silentViewerLog_("断开无应答的远程控制台", kSilentViewerLinesPerMinute) {}

NetworkController::~NetworkController() {
  // The threads end before the codec they share; the sockets go before the
  // receiver they feed, the pump before the port it moves.
  compressor_.reset();
  delete ServerSocket1;
  delete ClientSocket1;
  delete ServerSocket_Control;
  delete remoteComPump_;
}

// ---- Station stream ----

void NetworkController::CreateStationStream() {
  if (ServerSocket1 != nullptr) return;
  ServerSocket1 = new QtStationServer(stationStreamPort_, this);
  ServerSocket1->setObjectName("ServerSocket1");
  ClientSocket1 = new QtViewerLink(*receiver_, stationStreamPort_, this);
  ClientSocket1->setObjectName("ClientSocket1");
  if (stationWindow_ != nullptr) stationWindow_->SetServerSocket(ServerSocket1);

  connect(ServerSocket1, &QtStationServer::ClientConnect, this,
          [this](int index) { ServerSocket1ClientConnect(index); });
  connect(ServerSocket1, &QtStationServer::ClientDisconnect, this, [this] { ServerSocket1ClientDisconnect(); });
  connect(ServerSocket1, &QtStationServer::ClientError, this, [this](quint64 id) { ServerSocket1ClientError(id); });
  connect(ServerSocket1, &QtStationServer::ClientRead, this, [this](int index, const QByteArray& bytes) {
    ServerSocket1ClientRead(index, reinterpret_cast<const uint8_t*>(bytes.constData()),
                            static_cast<size_t>(bytes.size()));
  });
  connect(ServerSocket1, &QtStationServer::ClientRefused, this,
          [this](const QString& peer) { ServerSocket1ClientRefused(peer.toStdString()); });
  connect(ServerSocket1, &QtStationServer::NotSamplingDue, this, [this](quint64 id) {
    StationLink link = StationStreamLink();
    SendStationNotSampling(link, id, state_.RunState);
  });
  connect(ClientSocket1, &QtViewerLink::Connected, this, [this] { ClientSocket1Connect(); });
  connect(ClientSocket1, &QtViewerLink::Failed, this, [this] { ClientSocket1Error(); });
  connect(ClientSocket1, &QtViewerLink::Disconnected, this, [this] { ClientSocket1Disconnect(); });
}

void NetworkController::SetStationWindow(TFormServer* window) {
  stationWindow_ = window;
  if (window != nullptr && ServerSocket1 != nullptr) window->SetServerSocket(ServerSocket1);
}

StationLink NetworkController::StationStreamLink() {
  CreateStationStream();
  StationWindowOutputs& window =
      stationWindow_ != nullptr ? static_cast<StationWindowOutputs&>(*stationWindow_) : *noStationWindow_;
  return StationLink{*ServerSocket1, window};
}

// ---- Role commands ----

bool NetworkController::RoleCommandRefused() {
  // A role command from a socket event while a start's boxes are open waits
  // for nobody: the user clicked nothing.
  if (port_.StartStopUnderWay()) return true;
  return StateCommandRefusal(state_, StateCommand::ChangeNetworkRole).has_value();
}

int32_t NetworkController::RoleInForce() { return port_.NetworkRoleChecked(); }

void NetworkController::LeaveStationRole() {
  if (port_.NetworkRoleChecked() != kRoleStation) return;
  if (ServerSocket1 != nullptr) ServerSocket1->Close();
  if (stationWindow_ != nullptr) stationWindow_->hide();
}

void NetworkController::TakeStandaloneRole() {
  if (RoleCommandRefused()) return;
  LeaveStationRole();
  if (port_.NetworkRoleChecked() == kRoleAlone) return;
  port_.ShowNetworkRole(kRoleAlone);
  state_.NetworkRole = kRoleAlone;
}

void NetworkController::TakeStationRole() {
  if (RoleCommandRefused()) return;
  if (port_.NetworkRoleChecked() != kRoleStation) {
    CreateStationStream();
    if (!ServerSocket1->Open()) {
      port_.PostStatusText("设置现场采集站失败,因端口已被占用!");
      TakeStandaloneRole();
      return;
    }
  }
  port_.ShowNetworkRole(kRoleStation);
  state_.NetworkRole = kRoleStation;
  if (stationWindow_ == nullptr) SetStationWindow(port_.MakeStationWindow());
  if (stationWindow_ == nullptr) return;
  stationWindow_->RefreshGrid();
  stationWindow_->show();
  stationWindow_->raise();
}

void NetworkController::TakeViewerRole() {
  if (RoleCommandRefused()) return;
  // The address is asked before the station role is left, so a Cancel
  // leaves a station listening as before.
  if (state_.AutoConnectViewer != 1 && !port_.AskStationAddress()) return;
  LeaveStationRole();
  port_.ShowNetworkRole(kRoleViewer);
  state_.NetworkRole = kRoleViewer;
  port_.PostStatusText("请启动" + state_.startup.WindowWord + "以与采集站" + state_.config.ServerIP + "连接");
}

// ---- Station side ----

void NetworkController::ServerSocket1ClientConnect(int index) {
  StationLink link = StationStreamLink();
  auto record = std::make_unique<ConfigRecord>();
  BuildOutgoingConfigRecord(state_, *record);
  GreetStationViewer(link, index, *record, state_.RunState);
  ServerSocket1ClientDisconnect();  // the same posted refresh
}

void NetworkController::ServerSocket1ClientDisconnect() {
  // Clicked once the socket event has been handled.
  if (stationWindow_ == nullptr) return;
  TFormServer* window = stationWindow_;
  QMetaObject::invokeMethod(
      window, [window] { window->ButtonFresh->click(); }, Qt::QueuedConnection);
}

void NetworkController::ServerSocket1ClientError(uint64_t connectionId) {
  if (ServerSocket1 != nullptr) ServerSocket1->CloseConnection(connectionId);
  if (stationWindow_ != nullptr) stationWindow_->RefreshGrid();
}

void NetworkController::ServerSocket1ClientRead(int index, const uint8_t* data, size_t size) {
  StationLink link = StationStreamLink();
  if (BlockAckAccumulator* pending = ServerSocket1->PendingAckAt(index)) {
    if (HandleStationBlockAck(link, index, *pending, data, size) > 0) ServerSocket1->AnswerWatchAt(index)->Answered();
  }
}

void NetworkController::ServerSocket1ClientRefused(const std::string& peerAddress) {
  LogLimited(refusedViewerLog_, "\r\n拒绝远程控制台 " + peerAddress + " (连接数已满) 于:" + platform::NowStampText());
}

void NetworkController::WatchViewerAnswers() {
  if (ServerSocket1 == nullptr) return;
  const auto now = clock_();
  struct Silent {
    uint64_t id;
    std::string address;
  };
  std::vector<Silent> silent;
  for (int i = 0; i < ServerSocket1->Count(); ++i) {
    ViewerAnswerWatch& watch = *ServerSocket1->AnswerWatchAt(i);
    watch.BlockSent(now);
    if (watch.Silent(now)) silent.push_back({ServerSocket1->IdAt(i), ServerSocket1->PeerAddressAt(i)});
  }
  if (silent.empty()) return;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(kViewerAnswerTimeout).count();
  for (const Silent& s : silent) {
    // Closed quietly: the refresh and the line below are all there is to it.
    ServerSocket1->CloseConnection(s.id);
    LogLimited(silentViewerLog_, "\r\n断开远程控制台 " + s.address + " (" + std::to_string(seconds) +
                                     "秒未应答数据块) 于:" + platform::NowStampText());
  }
  if (stationWindow_ != nullptr) stationWindow_->RefreshGrid();
}

void NetworkController::ForgetOwedAnswers() {
  if (ServerSocket1 == nullptr) return;
  for (int i = 0; i < ServerSocket1->Count(); ++i) ServerSocket1->AnswerWatchAt(i)->FlowRestarted();
}

void NetworkController::LogLimited(RateLimitedLog& limit, const std::string& line) {
  if (const auto text = limit.Note(clock_(), line)) port_.AppendRunLog(*text);
}

void NetworkController::LogHeldBackLines() {
  const auto now = clock_();
  for (RateLimitedLog* limit : {&controllerLog_, &refusedViewerLog_, &silentViewerLog_}) {
    if (const auto text = limit->Due(now)) port_.AppendRunLog(*text);
  }
}

void NetworkController::BroadcastStationStart() {
  if (state_.NetworkRole != kRoleStation) return;
  FinishStationCompression();
  StationLink link = StationStreamLink();
  auto record = std::make_unique<ConfigRecord>();
  BuildOutgoingConfigRecord(state_, *record);
  quelvar::BroadcastStationStart(link, *record);
  ForgetOwedAnswers();
}

void NetworkController::BroadcastStationStop() {
  if (state_.NetworkRole != kRoleStation) return;
  FinishStationCompression();  // the last blocks go before the stop
  StationLink link = StationStreamLink();
  quelvar::BroadcastStationStop(link);
  ForgetOwedAnswers();
}

void NetworkController::SendStationBlock() {
  if (state_.NetworkRole != kRoleStation) return;
  StationLink link = StationStreamLink();
  const StationStreamSettings settings =
      stationWindow_ != nullptr ? stationWindow_->Settings() : StationStreamSettings{};
  AcquisitionState& a = state_.acq;
  const StationBlockShape shape = ShapeOf(state_.config);
  const std::span<const uint16_t> block = CurrentBlockSpan(a);
  // Once a block went to the thread, every later one follows it there until
  // all are sent, so that none overtakes another.
  const bool compressing = settings.ServerCompress != 0 && link.connections.Count() > 0;
  const bool threadHoldsBlocks = compressor_ != nullptr && !compressor_->Idle();
  if (!threadHoldsBlocks && !(compressing && StationCompressionMayOutlastBlock(shape, state_.config.ChannelRate))) {
    quelvar::SendStationBlock(link, settings, shape, block, codec_, state_.grayTables, a.PackedBlockBuffer);
    if (SendableBytes(shape, block) != 0) WatchViewerAnswers();
    return;
  }
  const uint64_t r = SendableBytes(shape, block);
  if (r == 0) return;  // not sent, as in place
  if (compressor_ == nullptr) {
    compressor_ = std::make_unique<StationCompressionWorker>(codec_, state_.grayTables, [this] {
      QMetaObject::invokeMethod(
          this, [this] { SendCompressedStationBlocks(); }, Qt::QueuedConnection);
    });
  }
  compressor_->Submit(settings, shape, block, r, link.connections.Count());
}

void NetworkController::SendCompressedStationBlocks() {
  if (compressor_ == nullptr) return;
  StationLink link = StationStreamLink();
  bool sent = false;
  for (const StationCompressionWorker::Done& done : compressor_->TakeDone()) {
    if (!done.outcome) continue;
    SendStationBlockOutcome(link, done.block, done.r, *done.outcome);
    sent = true;
  }
  if (sent) WatchViewerAnswers();
}

void NetworkController::FinishStationCompression() {
  if (compressor_ == nullptr) return;
  compressor_->WaitIdle();
  SendCompressedStationBlocks();
}

void NetworkController::SendStationRawBlock() {
  if (state_.NetworkRole != kRoleStation) return;
  StationLink link = StationStreamLink();
  const StationBlockShape shape = ShapeOf(state_.config);
  const std::span<const uint16_t> block = CurrentBlockSpan(state_.acq);
  quelvar::SendStationRawBlock(link, shape, block);
  if (SendableBytes(shape, block) != 0) WatchViewerAnswers();
}

// ---- Viewer side ----

void NetworkController::OpenViewerLink() {
  CreateStationStream();
  FinishStationCompression();  // the receiver shares the codec
  const std::string& server = state_.config.ServerIP;
  ClientSocket1->Open(server);
  port_.PostStatusText("正与采集站" + server + "连接...");
}

void NetworkController::CloseViewerLink() {
  if (ClientSocket1 != nullptr) ClientSocket1->Close();
}

void NetworkController::ClientSocket1Connect() {
  port_.PostStatusText("与采集站" + state_.config.ServerIP + "连接成功");
}

void NetworkController::ClientSocket1Error() {
  // Once a run has stopped (by the user, or for a reason already shown) the
  // link's late error has nothing to stop and must not hide that reason.
  if (state_.RunState == kRunIdle) return;
  const std::string lost = "与采集站" + state_.config.ServerIP + "失去连接";
  StopViewerRun();
  port_.AppendRunLog("\r\n" + lost);
  port_.PostStatusText(lost);
  if (ClientSocket1 != nullptr && ClientSocket1->TurnedAway()) {
    // The later text is the one the status bar shows.
    const std::string refused = "采集站" + state_.config.ServerIP + "拒绝连接(其连接数可能已满)";
    port_.AppendRunLog("  " + refused);
    port_.PostStatusText(refused);
  }
}

// Our own closes are quiet, so a disconnect comes from the station: it
// exited or the link dropped. A run on it would otherwise wait for ever.
void NetworkController::ClientSocket1Disconnect() { ClientSocket1Error(); }

void NetworkController::StopViewerRun() {
  if (state_.RunState == kRunRecording) {
    port_.ToggleRecording();
  } else if (state_.RunState == kRunOscilloscope) {
    port_.ToggleOscilloscope();
  }
}

void NetworkController::ApplyStationConfig(const ConfigRecord& record) {
  EnterTemporaryConfig(state_, record, kRemoteConfigCaption);
  port_.ConfigurationLent();
}

// The start preparation for the station's configuration: its layout (its
// channel rate is the station's) and the buffers of the mode running.
bool NetworkController::PrepareViewerStart() {
  ComputeChannelLayout(state_.config, state_.layout, state_.driver.CardMaxSwitchChannels, true, {});
  return port_.PrepareRunBuffers(state_.RunState == kRunRecording);
}

void NetworkController::TakeViewerBlock(const uint8_t* block, size_t size) {
  AcquisitionState& a = state_.acq;
  // The preparation sized the buffer for the configuration the block came with.
  if (size % 2 != 0 || CurrentBlockSpan(a).size_bytes() < size) return;
  std::memcpy(a.CurrentBlock(), block, size);
  const LiveConfig& c = state_.config;
  const double now = platform::NowDayCount();
  a.BlockTime = c.ChannelRate > 0.0f ? now - c.NumSamp / static_cast<double>(c.ChannelRate) / kSecondsPerDay : now;
  if (recorder_ != nullptr) recorder_->ProcessTakenBlock();
}

// ---- Remote control, controlled side ----

QtControlServer& NetworkController::ControlServer() {
  if (ServerSocket_Control == nullptr) {
    ServerSocket_Control = new QtControlServer(remoteControlPort_, this);
    ServerSocket_Control->setObjectName("ServerSocket_Control");
    ServerSocket_Control->onConnect = [this](uint64_t c) { ServerSocket_ControlClientConnect(c); };
    ServerSocket_Control->onRead = [this](uint64_t c, const uint8_t* data, size_t size) {
      ServerSocket_ControlClientRead(c, data, size);
    };
    ServerSocket_Control->onDisconnect = [this](uint64_t c) { ServerSocket_ControlClientDisconnect(c); };
    ServerSocket_Control->onError = [this](uint64_t c, const std::string& text) {
      ServerSocket_ControlClientError(c, text);
    };
  }
  return *ServerSocket_Control;
}

void NetworkController::ActivateRemoteControl() {
  if (state_.IdControlByRadio != 0) return;
  // A taken port (another instance) only switches reception off, silently.
  if (!ControlServer().Open()) {
    ControlServer().Close();
    port_.SetRemoteControlEnabled(false);
  }
}

void NetworkController::ServerSocket_ControlClientConnect(uint64_t connection) {
  QtControlServer& server = ControlServer();
  const int32_t open = server.ConnectionCount();
  const RemoteCommandFrame greeting{RemoteCommand::Connect, open, 0};
  server.Send(connection, reinterpret_cast<const uint8_t*>(&greeting), sizeof greeting);
  if (open != 1) return;
  remoteControl_.Attach(connection);
  owedRequest_.Reset();
  LogLimited(controllerLog_, "\r\n受控于 " + server.PeerAddress(connection) + " 于:" + platform::NowStampText());
}

void NetworkController::ServerSocket_ControlClientRead(uint64_t connection, const uint8_t* data, size_t size) {
  // With the serial link selected, commands come only through the COM port.
  if (state_.IdControlByRadio != 0) return;
  // Only the controller commands: another connection's bytes would land in
  // the middle of its frames.
  if (!remoteControl_.IsController(connection)) return;
  remoteControl_.Feed(data, size, [this, connection] {
    QtControlServer& server = ControlServer();
    if (!server.Serving(connection)) {
      // Dropped for leaving its replies unread: the rest of what it sent is
      // passed over, and it is detached when the drop is reported.
      remoteControl_.RestartFraming();
      return;
    }
    // Before the command runs: a start command may wait in a message box
    // longer than the idle time-out.
    if (remoteControl_.HoldsRequestFrame()) server.Settle(connection);
    owedRequest_.Reset();
    HandleRemoteCommand(connection);
  });
  // Settled or not, a controller that stops in the middle of a message is
  // dropped (WatchControllerRequest).
  owedRequest_.Note(remoteControl_.RestOwed(), clock_());
}

void NetworkController::WatchControllerRequest() {
  if (ServerSocket_Control == nullptr || state_.IdControlByRadio != 0) return;
  const auto connection = remoteControl_.ControllerConnection();
  if (!connection) {
    owedRequest_.Reset();
    return;
  }
  const auto now = clock_();
  owedRequest_.Note(remoteControl_.RestOwed(), now);
  if (!owedRequest_.Overdue(now, ServerSocket_Control->IdleTimeout())) return;
  owedRequest_.Reset();
  ServerSocket_Control->Disconnect(*connection);
}

void NetworkController::HandleRemoteCommand(uint64_t replyConnection) {
  RemoteHostOfController host(*this, replyConnection);
  remoteControl_.HandleRemoteCommand(host);
}

void NetworkController::DetachController(uint64_t connection) {
  // Another connection's leaving, even when it leaves the controller alone,
  // changes nothing.
  if (!remoteControl_.IsController(connection)) return;
  QtControlServer& server = ControlServer();
  remoteControl_.Detach();
  LogLimited(controllerLog_, "\r\n脱离遥控方 " + server.PeerAddress(connection) + " 于:" + platform::NowStampText());
}

void NetworkController::ServerSocket_ControlClientDisconnect(uint64_t connection) { DetachController(connection); }

void NetworkController::ServerSocket_ControlClientError(uint64_t connection, const std::string& errorText) {
  DetachController(connection);
  // The socket's error goes to the application's error message box once
  // the socket's own handler has returned: a modal box inside it would let
  // the same socket's later signals (and its deletion) in underneath.
  QMetaObject::invokeMethod(
      this,
      [this, errorText] {
        ui_.MessageBox(errorText, kErrorCaption, platform::MsgButtons::Ok, platform::MsgIcon::Error);
      },
      Qt::QueuedConnection);
}

void NetworkController::ToggleRemoteReception() {
  QtControlServer& server = ControlServer();
  if (port_.RemoteControlEnabled()) {
    server.Close();
    CloseRemoteCom();
    port_.SetRemoteControlEnabled(false);
    return;
  }
  if (state_.IdControlByRadio != 0) {
    OpenRemoteCom();
    return;
  }
  if (server.Open()) {
    port_.SetRemoteControlEnabled(true);
    return;
  }
  server.Close();
  ui_.MessageBox("端口被占用,比如本程序的另一个实例已在运行!", "不能接收遥控指令", platform::MsgButtons::OkCancel);
}

void NetworkController::SendToLoneController(const RemoteCommandFrame& frame) {
  if (ServerSocket_Control == nullptr || ServerSocket_Control->ConnectionCount() != 1) return;
  if (const auto connection = remoteControl_.ControllerConnection()) {
    ServerSocket_Control->Send(*connection, reinterpret_cast<const uint8_t*>(&frame), sizeof frame);
  }
}

void NetworkController::SendControllerBlockFrame(uint16_t sequenceWord) {
  SendToLoneController({RemoteCommand::PollState, sequenceWord, state_.RunState});
}

void NetworkController::SendControllerStateFrame() {
  SendToLoneController({RemoteCommand::StateChanged, state_.RunState, 0});
}

void NetworkController::CloseRemoteCom() {
  // A controller on the COM link is attached only while the port is open.
  if (RemoteComPort.Close() && state_.IdControlByRadio != 0) remoteControl_.Detach();
}

int NetworkController::OpenRemoteCom() {
  CloseRemoteCom();
  if (remoteComPump_ == nullptr) remoteComPump_ = new platform::QtSerialPump(RemoteComPort.Device(), this);
  RemoteComPort.Port = state_.ControlledCom;
  RemoteComPort.Open(kRadioLineSettings);
  RemoteComPort.SetupQueues(kRadioQueueBytes, kRadioQueueBytes);
  if (!RemoteComPort.IsOpen()) {
    port_.SetRemoteControlEnabled(false);
    return 0;
  }
  remoteComReader_ = RadioFrameReader(true);
  remoteControl_.RestartFraming();
  port_.SetRemoteControlEnabled(true);
  return 1;
}

void NetworkController::PollRemoteCom() {
  RemoteHostOfController host(*this, std::nullopt);
  PollControlledComPort(remoteComReader_, RemoteComPort, remoteControl_, host);
}

}  // namespace quelvar
