#pragma once

#include <QObject>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "acquisition/BlockPorts.h"
#include "common/AppState.h"
#include "common/RateLimitedLog.h"
#include "net/LzssCodec.h"
#include "net/NetworkPort.h"
#include "net/RadioLink.h"
#include "net/RemoteControl.h"
#include "net/SimpleComm.h"
#include "net/ViewerReceive.h"

namespace quelvar::platform {
class QtSerialPump;
class UiHost;
}  // namespace quelvar::platform

namespace quelvar {

class QtControlServer;
class QtStationServer;
class QtViewerLink;
class StationCompressionWorker;
class TFormServer;
struct StationLink;

// The program's network roles and their sockets: the station that streams
// its configuration and blocks to viewers, the viewer that takes a station's
// stream into the per-block processing, and the controlled side of remote
// control (TCP listener or COM link). It owns the sockets and their state
// and reports to the main window through a NetworkPort; blocks pass between
// it and the recorder through the block ports. Everything runs on the GUI
// thread but the station's compression threads.
class NetworkController : public QObject, public NetworkBlockPort {
 public:
  NetworkController(AppState& state, platform::UiHost& ui, NetworkPort& port, QObject* parent = nullptr);
  ~NetworkController() override;
  NetworkController(const NetworkController&) = delete;
  NetworkController& operator=(const NetworkController&) = delete;

  // The listeners' ports (2000 and 2001); set before their first use (tests use 0).
  void SetStationStreamPort(uint16_t port) { stationStreamPort_ = port; }
  void SetRemoteControlPort(uint16_t port) { remoteControlPort_ = port; }
  // The station window; the station role makes one through the port when none was given.
  void SetStationWindow(TFormServer* window);
  // Where a viewer's blocks go: set once, before the first run. Without it
  // a viewer's blocks are acknowledged and go no further.
  void SetRecorderBlocks(RecorderBlockPort& recorder) { recorder_ = &recorder; }
  // The clock of the viewers' answer time-out and of the network's run-log
  // limits (tests give their own).
  using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
  void SetClock(SteadyClock clock) { clock_ = std::move(clock); }
  // Logs the summaries of held-back network lines whose minute is over; the
  // one-second housekeeping calls it.
  void LogHeldBackLines();
  // Drops a TCP controller that has owed the rest of a request (a frame
  // begun, a payload announced) for the listener's idle time-out, as an
  // idle connection is dropped; the one-second housekeeping calls it.
  void WatchControllerRequest();

  // Role commands, refused while a run or its start or stop is under way.
  void TakeStandaloneRole();
  void TakeStationRole();
  // Asks for the station's address unless AutoConnectViewer is 1; a Cancel
  // keeps the role held.
  void TakeViewerRole();
  // The role a refused command reports: the one the menu shows.
  int32_t RoleInForce();

  // Station side: the listener's events, and what the acquisition calls in
  // the station role (after the start, at either stop, per recorded block,
  // per oscilloscope block).
  void ServerSocket1ClientConnect(int index);
  void ServerSocket1ClientDisconnect();
  void ServerSocket1ClientError(uint64_t connectionId);
  void ServerSocket1ClientRead(int index, const uint8_t* data, size_t size);
  // A viewer turned away because every viewer slot is taken.
  void ServerSocket1ClientRefused(const std::string& peerAddress);
  void BroadcastStationStart();
  void BroadcastStationStop();
  void SendStationBlock() override;
  void SendStationRawBlock() override;

  // Viewer side: the start connects instead of starting the card, either
  // stop closes the link.
  void OpenViewerLink();
  void CloseViewerLink();
  void ClientSocket1Connect();
  void ClientSocket1Error();
  void ClientSocket1Disconnect();

  // Remote control, controlled side. The first connection is the controller;
  // a second one is only greeted.
  QtControlServer& ControlServer();
  // The deferred start-up's opening of the listener (TCP link only).
  void ActivateRemoteControl();
  void ServerSocket_ControlClientConnect(uint64_t connection);
  void ServerSocket_ControlClientRead(uint64_t connection, const uint8_t* data, size_t size);
  void ServerSocket_ControlClientDisconnect(uint64_t connection);
  void ServerSocket_ControlClientError(uint64_t connection, const std::string& errorText);
  void HandleRemoteCommand(uint64_t replyConnection);
  // The "remote control on" item was clicked.
  void ToggleRemoteReception();
  // {9, sequence word, RunState} per processed block and {10, RunState}
  // after every start and stop, each only to a lone, attached controller.
  void SendControllerBlockFrame(uint16_t sequenceWord) override;
  void SendControllerStateFrame();
  int32_t ControllerConnected() const { return remoteControl_.ControllerConnected(); }
  const RemoteControlInterpreter& RemoteControl() const { return remoteControl_; }
  // The COM link: opens RemoteComPort as COM<ControlledCom> and checks the
  // reception item; 1 opened, 0 not (the item is then unchecked).
  int OpenRemoteCom();
  // Closes RemoteComPort; a COM controller leaves with it.
  void CloseRemoteCom();
  // Reads and runs at most one frame from RemoteComPort.
  void PollRemoteCom();

  // The sockets, made at first need, and the controlled COM port.
  QtStationServer* ServerSocket1 = nullptr;
  QtViewerLink* ClientSocket1 = nullptr;
  QtControlServer* ServerSocket_Control = nullptr;
  SimpleComm RemoteComPort;

 private:
  class ViewerHostOfController;
  class RemoteHostOfController;
  class NoStationWindow;

  bool RoleCommandRefused();
  void CreateStationStream();
  void LeaveStationRole();
  StationLink StationStreamLink();
  // Blocks whose compression may outlast them are compressed on the worker
  // and sent from here, in their order, as they are done; the finish waits
  // for the last of them (before a start or stop is announced, and before
  // the codec is used otherwise).
  void SendCompressedStationBlocks();
  void FinishStationCompression();
  // Blocks went to every viewer: each now owes an answer, and one that has
  // owed it for the time-out is dropped.
  void WatchViewerAnswers();
  void ForgetOwedAnswers();
  void LogLimited(RateLimitedLog& limit, const std::string& line);
  void ApplyStationConfig(const ConfigRecord& record);
  bool PrepareViewerStart();
  void StopViewerRun();
  void TakeViewerBlock(const uint8_t* block, size_t size);
  void SendToLoneController(const RemoteCommandFrame& frame);
  void DetachController(uint64_t connection);

  AppState& state_;
  platform::UiHost& ui_;
  NetworkPort& port_;
  RecorderBlockPort* recorder_ = nullptr;
  uint16_t stationStreamPort_ = 2000;
  uint16_t remoteControlPort_ = kRemoteControlPort;
  TFormServer* stationWindow_ = nullptr;
  // The codec lives as long as the controller: its window carries over
  // between blocks. The compression threads, made at first need, are its
  // only users while they hold blocks, and end first.
  LzssCodec codec_;
  std::unique_ptr<ViewerHostOfController> viewerHost_;
  std::unique_ptr<ViewerReceiver> receiver_;
  std::unique_ptr<NoStationWindow> noStationWindow_;
  std::unique_ptr<StationCompressionWorker> compressor_;
  RemoteControlInterpreter remoteControl_;
  OwedRequestWatch owedRequest_;  // the TCP controller's
  RadioFrameReader remoteComReader_{true};
  platform::QtSerialPump* remoteComPump_ = nullptr;  // made with the first opening
  SteadyClock clock_ = [] { return std::chrono::steady_clock::now(); };
  // Anyone on the network can make these happen in a loop: each kind is
  // logged in full a few times a minute, the rest counted.
  RateLimitedLog controllerLog_;
  RateLimitedLog refusedViewerLog_;
  RateLimitedLog silentViewerLog_;
};

}  // namespace quelvar
