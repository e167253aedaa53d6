#pragma once

#include <cstdint>
#include <optional>

#include "common/AppState.h"

namespace quelvar {

// The events that set the live-display switch. Only the menu item and its
// tool button are the user's; the others follow the run.
enum class LiveDisplayEvent : uint8_t {
  Menu,                  // the menu item or its tool button: inverts it
  RecorderStart,         // a recorder start without armed triggering: on
  ArmedRecorderStart,    // a recorder start with armed triggering: inverts it
  OscilloscopeStart,     // always on while the oscilloscope runs
  RecordShown,           // a record (finished or opened) takes the display: off
  ContinuousSaveClosed,  // the continuous file is closed: on, when it was off
};

// Whether the live display is to be on after `event`, the switch being `on`
// before it; nothing when the event leaves the switch alone. Whatever the
// answer, the whole switch is applied again (texts, descriptor, screen).
std::optional<bool> LiveDisplayAfter(LiveDisplayEvent event, bool on);

// The menu item's caption and the tool button's hint for the switch.
const char* LiveDisplayCaption(bool on);

// What the display shows once the switch is applied.
enum class LiveDisplayAim : uint8_t {
  Nothing,            // off: no data on display
  OscilloscopeKept,   // off in the oscilloscope: its picture stays
  RecorderRing,       // on while recording: the whole ring, valid once a block comes
  OscilloscopeBlock,  // on in the oscilloscope: its one block
  LastRun,            // on while idle: the ring the last start left, valid at once
  Unchanged,          // on while idle without a ring: only the texts change
};

enum class MarkLabelsAfter : uint8_t { Unchanged, Hidden, ShownWithTrace };

// What the window does and shows after the switch.
struct LiveDisplayStep {
  LiveDisplayAim aim = LiveDisplayAim::Nothing;
  bool on = false;
  const char* caption = "";      // the menu item's caption and the tool button's hint
  const char* statusText = "";   // status panel 2
  const char* titleSuffix = "";  // after the window title
  bool uncheckSelectFault = false;
  bool drawIdleScreen = false;
  bool rebuildLayout = false;  // after the descriptor points at its data
  MarkLabelsAfter labels = MarkLabelsAfter::Unchanged;
  bool repaintNow = false;
};

// Which data the switch points the display at, from the run state and
// whether a ring of the current layout is in hand.
LiveDisplayAim LiveDisplayAimOf(bool on, int32_t runState, int32_t bufferLayoutValid);

// Applies the switch to the state: the view option, the display descriptor
// (pointed at the ring, or made invalid) and the record comment. Returns
// what the window is to do: texts, layout rebuild, labels, screen.
LiveDisplayStep SwitchLiveDisplay(AppState& state, bool on);

}  // namespace quelvar
