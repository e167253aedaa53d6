#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace quelvar {

// A text for a status-bar panel, posted by any handler and shown by the next
// interface-timer tick. Texts posted between two ticks are not queued: only
// the last one is shown.
//
// Two kinds of text: messages (a refusal, an error, a notice) and readouts
// (the marks' values, posted at every redraw while the display runs, and
// the sequence number of every block acquired). A
// message once shown holds the panel against readouts for kMessageHoldTicks
// ticks, or until Release (the user's next command), so it can be read
// before the next redraw replaces it; the latest readout posted meanwhile is
// shown when the hold ends.
struct PostedText {
  // 5 s of 100 ms interface ticks.
  static constexpr int32_t kMessageHoldTicks = 50;

  // The last text posted, of either kind.
  std::string Text;
  int32_t Pending = 0;

  void Post(std::string text) {
    Text = text;
    next_ = std::move(text);
    Pending = 1;
    nextIsReadout_ = false;
    hasDeferred_ = false;
  }

  void PostReadout(std::string text) {
    if (WaitsBehindMessage(text)) return;
    next_ = std::move(text);
    Pending = 1;
    nextIsReadout_ = true;
  }

  // A readout for the panel now rather than at the next tick: true, with
  // `out` to show, unless a message is waiting or held, behind which it
  // waits like any readout.
  bool ShowReadoutNow(std::string text, std::string& out) {
    if (WaitsBehindMessage(text)) return false;
    // An older readout waiting for the tick is superseded.
    Pending = 0;
    out = std::move(text);
    return true;
  }

  // The text to show now, once per post; called at every tick.
  bool Take(std::string& out) {
    if (Pending != 0) {
      Pending = 0;
      out = next_;
      holdTicks_ = nextIsReadout_ ? 0 : kMessageHoldTicks;
      return true;
    }
    if (holdTicks_ > 0 && --holdTicks_ == 0 && hasDeferred_) {
      hasDeferred_ = false;
      out = std::move(deferred_);
      return true;
    }
    return false;
  }

  // The user gave a command: a readout waiting behind a message comes next.
  void Release() {
    holdTicks_ = 0;
    if (!hasDeferred_) return;
    hasDeferred_ = false;
    next_ = std::move(deferred_);
    Pending = 1;
    nextIsReadout_ = true;
  }

 private:
  // Keeps `text` as the last posted; true when a message waiting or held
  // makes the readout wait behind it (taken from `text`).
  bool WaitsBehindMessage(std::string& text) {
    Text = text;
    if ((Pending == 0 || nextIsReadout_) && holdTicks_ == 0) return false;
    deferred_ = std::move(text);
    hasDeferred_ = true;
    return true;
  }

  std::string next_;
  std::string deferred_;
  bool nextIsReadout_ = false;
  bool hasDeferred_ = false;
  int32_t holdTicks_ = 0;
};

}  // namespace quelvar
