// The main window as the controlled side of remote control: its items, the
// controlled COM port's number, and the calls handed to the network
// controller.
#include <QAction>
#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "mainwindow/FormMain.h"
#include "net/NetworkController.h"
#include "platform/UiHost.h"

namespace quelvar {

namespace {

// A port number as typed; nothing when the text is not a whole number.
std::optional<int32_t> PortNumber(const std::string& text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || at != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

// From here through PollRemoteCom, each member hands its arguments straight to network_ and
// returns whatever network_ returns.
void TFormMain::SetRemoteControlPort(uint16_t port) { network_->SetRemoteControlPort(port); }

void TFormMain::SetNetworkClock(std::function<std::chrono::steady_clock::time_point()> clock) {
  network_->SetClock(std::move(clock));
}

void TFormMain::LogHeldBackNetworkLines() { network_->LogHeldBackLines(); }

void TFormMain::WatchRemoteControlRequest() { network_->WatchControllerRequest(); }

void TFormMain::ActivateRemoteControl() { network_->ActivateRemoteControl(); }

void TFormMain::ServerSocket_ControlClientConnect(uint64_t connection) {
  network_->ServerSocket_ControlClientConnect(connection);
}

void TFormMain::ServerSocket_ControlClientRead(uint64_t connection, const uint8_t* data, size_t size) {
  network_->ServerSocket_ControlClientRead(connection, data, size);
}

void TFormMain::HandleRemoteCommand(uint64_t replyConnection) { network_->HandleRemoteCommand(replyConnection); }

void TFormMain::ServerSocket_ControlClientDisconnect(uint64_t connection) {
  network_->ServerSocket_ControlClientDisconnect(connection);
}

void TFormMain::ServerSocket_ControlClientError(uint64_t connection, const std::string& errorText) {
  network_->ServerSocket_ControlClientError(connection, errorText);
}

void TFormMain::menuEnableRemoteClick() { network_->ToggleRemoteReception(); }

void TFormMain::SendControllerStateFrame() { network_->SendControllerStateFrame(); }

int32_t TFormMain::ControllerConnected() const { return network_->ControllerConnected(); }

const RemoteControlInterpreter& TFormMain::RemoteControl() const { return network_->RemoteControl(); }

int TFormMain::OpenRemoteCom() { return network_->OpenRemoteCom(); }

void TFormMain::PollRemoteCom() { network_->PollRemoteCom(); }

// com is a reference into state_, so an accepted answer is stored at once. A cancelled dialog or
// text that is not a whole number leaves the port unchanged, and a number below 1 is raised to 1:
// "0" or "-3" gives COM1. The item's caption is rewritten in every case.
void TFormMain::menuControlledComClick() {
  int32_t& com = state_.ControlledCom;
  const std::optional<std::string> answer = services_.ui.InputBox(
      "请选择接受遥控指令的电台使用的COM口", "使用COM" + std::to_string(com) + ")?   ", std::to_string(com));
  if (answer) {
    // PortNumber accepts only text that from_chars reads to its very end. "12a" stops at 'a' and
    // is refused, and a number too large for int32_t fails with an error code and is refused.
    if (const auto number = PortNumber(*answer)) com = std::max(*number, 1);
  }
  menuControlledCom->setText(QString::fromStdString("接收遥控通过COM" + std::to_string(com)));
  // The port is reopened under its new number only while remote reception is checked and control
  // by radio is on. Otherwise the number waits for the next OpenRemoteCom.
  if (menuEnableRemote->isChecked() && state_.IdControlByRadio != 0) OpenRemoteCom();
}

// The check mark of menuEnableRemote is the only record of the enabled flag, both for reading and
// for setting it.
bool TFormMain::RemoteControlEnabled() { return menuEnableRemote->isChecked(); }

void TFormMain::SetRemoteControlEnabled(bool enabled) { menuEnableRemote->setChecked(enabled); }

void TFormMain::ShowControlledComItem(const std::string& caption, bool visible) {
  menuControlledCom->setText(QString::fromStdString(caption));
  menuControlledCom->setVisible(visible);
}

// The menus are refreshed before the shown data are dropped, so both reflect the new
// configuration.
void TFormMain::ConfigurationReplaced() {
  RefreshConfigMenus();
  // The data on display were laid out for the configuration replaced.
  DropShownData();
}

}  // namespace quelvar
