#pragma once

#include <string>

namespace quelvar {

// The main window as the remote-control console reaches it: the menu items
// of the controlled side's link, its COM port, and the configuration menus
// after the peer's configuration was taken. The main window implements it.
class RemoteConsolePort {
 public:
  virtual ~RemoteConsolePort() = default;

  // The "remote control on" menu item.
  virtual bool RemoteControlEnabled() = 0;
  virtual void SetRemoteControlEnabled(bool enabled) = 0;
  // Opens the controlled side's COM port (the radio link); 1 when it is open.
  virtual int OpenRemoteCom() = 0;
  // The menu item that names the controlled COM port: its caption, and
  // whether it shows (the radio link only).
  virtual void ShowControlledComItem(const std::string& caption, bool visible) = 0;
  // The configuration in force was replaced: its menus follow, and data laid
  // out for the old one are no longer shown.
  virtual void ConfigurationReplaced() = 0;
};

}  // namespace quelvar
