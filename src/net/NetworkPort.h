#pragma once

#include <cstdint>
#include <string>

#include "common/ReportPort.h"

namespace quelvar {

class TFormServer;

// The main window as the network controller reaches it: the role menu, the
// station window and the address dialog it owns, its run commands; the run
// log and status texts through ReportPort. The main window implements it; a
// stand-in lets the controller run without one. Blocks pass between the
// network and the recorder through acquisition/BlockPorts.h, not here.
class NetworkPort : public virtual ReportPort {
 public:
  virtual ~NetworkPort() = default;

  // The role whose menu item carries the check mark (0 alone, 1 station, 2
  // viewer); the menu, not NetworkRole, tells whether a role is held.
  virtual int32_t NetworkRoleChecked() = 0;
  // Moves the check mark to `role` and names it in the role's status panel.
  virtual void ShowNetworkRole(int32_t role) = 0;
  // A recorder or oscilloscope start or stop is under way (its message boxes
  // let socket events in).
  virtual bool StartStopUnderWay() = 0;
  // Asks for the station's address (stored into ServerIP on OK); false on Cancel.
  virtual bool AskStationAddress() = 0;
  // The station window, made now, a child of the main window; null when the
  // window has none to give.
  virtual TFormServer* MakeStationWindow() = 0;

  // The recording and oscilloscope start/stop commands: they toggle, and
  // refuse while the other mode runs.
  virtual void ToggleRecording() = 0;
  virtual void ToggleOscilloscope() = 0;

  // A temporary configuration was put in force: the settings menu follows.
  virtual void ConfigurationLent() = 0;
  // The configuration in force was replaced: its menus follow, and data laid
  // out for the old one are no longer shown.
  virtual void ConfigurationReplaced() = 0;
  // The start preparation for the mode running (recorder or oscilloscope).
  virtual bool PrepareRunBuffers(bool recorderRun) = 0;

  // The "remote control on" menu item.
  virtual bool RemoteControlEnabled() = 0;
  virtual void SetRemoteControlEnabled(bool enabled) = 0;
};

}  // namespace quelvar
