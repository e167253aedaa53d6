// The main window's side of the network roles and the station stream: the
// role menu, the station window and the address dialog, and the calls the
// start and stop make, handed to the network controller.
#include <QAction>
#include <QLineEdit>

#include "acquisition/RecorderController.h"
#include "mainwindow/FormMain.h"
#include "net/FormClient.h"
#include "net/FormServer.h"
#include "net/NetworkController.h"
#include "platform/UiHost.h"

namespace quelvar {

void TFormMain::SetStationStreamPort(uint16_t port) { network_->SetStationStreamPort(port); }

void TFormMain::SetStationWindow(TFormServer* window) { network_->SetStationWindow(window); }

// ---- Role commands ----

void TFormMain::menuAloneClick() { network_->TakeStandaloneRole(); }
void TFormMain::menuServerClick() { network_->TakeStationRole(); }
void TFormMain::menuClientClick() { network_->TakeViewerRole(); }

// The role is read back from the menu marks: alone wins, then server, and with neither of those
// checked the viewer role is returned even if the client item is unchecked too.
int32_t TFormMain::NetworkRoleChecked() {
  if (menuAlone->isChecked()) return kRoleAlone;
  return menuServer->isChecked() ? kRoleStation : kRoleViewer;
}

void TFormMain::ShowNetworkRole(int32_t role) {
  // The role value indexes both arrays, so the items and texts must stay in this order, matching
  // the role values.
  QAction* const items[] = {menuAlone, menuServer, menuClient};
  const char* const panelTexts[] = {"脱机", "现场", "远程"};
  for (int32_t r = 0; r < 3; ++r) items[r]->setChecked(r == role);
  // A role outside 0 to 2 leaves all three items unchecked and status panel 3 as it was.
  if (role >= 0 && role < 3) SetStatusPanelText(3, panelTexts[role]);
}

bool TFormMain::AskStationAddress() {
  // The dialog is made on first use, parented to this window, and reused by every later call.
  if (stationAddressDialog_ == nullptr) stationAddressDialog_ = new TFormClient(state_, services_.registry, this);
  // The dialog is filled with the configured server address before it is shown.
  stationAddressDialog_->Show(state_.config.ServerIP);
  // Only an OK close of the modal dialog counts as an answer; any other result is a refusal.
  return services_.ui.ShowModal(*stationAddressDialog_) == platform::kModalOk;
}

// Each call makes a new window parented to this one, for example to be handed to SetStationWindow.
TFormServer* TFormMain::MakeStationWindow() { return new TFormServer(state_, services_.registry, this); }

// ---- Station side ----

void TFormMain::ServerSocket1ClientConnect(int index) { network_->ServerSocket1ClientConnect(index); }
void TFormMain::ServerSocket1ClientDisconnect() { network_->ServerSocket1ClientDisconnect(); }
void TFormMain::ServerSocket1ClientError(uint64_t connectionId) { network_->ServerSocket1ClientError(connectionId); }
void TFormMain::ServerSocket1ClientRead(int index, const uint8_t* data, size_t size) {
  network_->ServerSocket1ClientRead(index, data, size);
}
void TFormMain::BroadcastStationStart() { network_->BroadcastStationStart(); }
void TFormMain::BroadcastStationStop() { network_->BroadcastStationStop(); }

// ---- Viewer side ----

void TFormMain::OpenViewerLink() { network_->OpenViewerLink(); }
void TFormMain::CloseViewerLink() { network_->CloseViewerLink(); }
void TFormMain::ClientSocket1Connect() { network_->ClientSocket1Connect(); }
void TFormMain::ClientSocket1Error() { network_->ClientSocket1Error(); }
void TFormMain::ClientSocket1Disconnect() { network_->ClientSocket1Disconnect(); }

// Unlike the calls above, this goes to the recorder rather than the network controller, passing
// the window's UI services along with the flag.
bool TFormMain::PrepareRunBuffers(bool recorderRun) { return Recorder().PrepareRunBuffers(services_.ui, recorderRun); }

}  // namespace quelvar
