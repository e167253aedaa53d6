#pragma once

#include <cstdint>

namespace quelvar {

// The recorder and the network hand blocks to each other through these two
// ports, so the main window is on the way of no block in any role. The
// network controller implements NetworkBlockPort and the recorder's
// controller RecorderBlockPort; each is given the other's once, when both
// exist, before the first run. Both work on the block in hand
// (AcquisitionState::CurrentBlock), on the window's thread.

// Where the recorder's blocks go on the network.
class NetworkBlockPort {
 public:
  virtual ~NetworkBlockPort() = default;

  // The station's viewers get the recorder's block as filtered, or the
  // oscilloscope's raw snapshot (nothing in another role).
  virtual void SendStationBlock() = 0;
  virtual void SendStationRawBlock() = 0;
  // An attached controller gets the block's frame before its processing.
  virtual void SendControllerBlockFrame(uint16_t sequenceWord) = 0;
};

// Where the network hands a block it has taken: a viewer's block from its
// station, in hand with its BlockTime set.
class RecorderBlockPort {
 public:
  virtual ~RecorderBlockPort() = default;

  // Through the controller's frame and per-block processing, and shown.
  virtual void ProcessTakenBlock() = 0;
};

}  // namespace quelvar
