#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace quelvar {

// A text for a status-bar panel, posted by any handler and shown by the next
// interface-timer tick. Texts posted between two ticks are not queued: only
// the last one is shown.
//
// Three kinds of text: messages (a refusal, an error, the answer to a
// command), notices (what the run says of itself as it goes: a record on
// show as history) and readouts (the marks' values, posted at every redraw
// while the display runs, and the sequence number of every block acquired).
// A message or notice once shown holds the panel against readouts for
// kMessageHoldTicks ticks, or until Release (the user's next command), so it
// can be read before the next redraw replaces it. A message also holds it
// against notices: records following each other must not replace a refusal
// before it can be read. What waited meanwhile (the latest notice, else the
// latest readout) is shown when the hold ends.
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
    nextIsNotice_ = false;
    hasDeferred_ = false;
    deferredIsNotice_ = false;
  }

  void PostReadout(std::string text) {
    if (WaitsBehindMessage(text)) return;
    next_ = std::move(text);
    Pending = 1;
    nextIsReadout_ = true;
  }

  // A notice: shown at the next tick and held like a message, unless a
  // message waits or is held, behind which it waits (before any readout).
  void PostNotice(std::string text) {
    Text = text;
    if ((Pending != 0 && !nextIsReadout_ && !nextIsNotice_) || messageHeld_) {
      deferred_ = std::move(text);
      hasDeferred_ = true;
      deferredIsNotice_ = true;
      return;
    }
    next_ = std::move(text);
    Pending = 1;
    nextIsReadout_ = false;
    nextIsNotice_ = true;
    hasDeferred_ = false;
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
      messageHeld_ = !nextIsReadout_ && !nextIsNotice_;
      return true;
    }
    if (holdTicks_ > 0 && --holdTicks_ == 0) {
      messageHeld_ = false;
      if (!hasDeferred_) return false;
      hasDeferred_ = false;
      out = std::move(deferred_);
      // A notice that waited is held in its turn.
      if (std::exchange(deferredIsNotice_, false)) holdTicks_ = kMessageHoldTicks;
      return true;
    }
    return false;
  }

  // The user gave a command: a readout waiting behind a message comes next.
  void Release() {
    holdTicks_ = 0;
    messageHeld_ = false;
    if (!hasDeferred_) return;
    hasDeferred_ = false;
    next_ = std::move(deferred_);
    Pending = 1;
    nextIsNotice_ = std::exchange(deferredIsNotice_, false);
    nextIsReadout_ = !nextIsNotice_;
  }

 private:
  // Keeps `text` as the last posted; true when a message waiting or held
  // makes the readout wait behind it (taken from `text`).
  bool WaitsBehindMessage(std::string& text) {
    Text = text;
    if ((Pending == 0 || nextIsReadout_) && holdTicks_ == 0) return false;
    // A notice waiting keeps its place: it comes first when the hold ends.
    if (hasDeferred_ && deferredIsNotice_) return true;
    deferred_ = std::move(text);
    hasDeferred_ = true;
    return true;
  }

  std::string next_;
  std::string deferred_;
  bool nextIsReadout_ = false;
  bool nextIsNotice_ = false;
  bool hasDeferred_ = false;
  bool deferredIsNotice_ = false;
  // The text held is a message (notices give way to it).
  bool messageHeld_ = false;
  int32_t holdTicks_ = 0;
};

}  // namespace quelvar
