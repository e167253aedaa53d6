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
// latest readout) is shown when the hold ends; a notice waits through any
// number of messages after it, and one posted but not yet shown when a
// message comes waits behind that message, and so does one on show that a
// message interrupts before its hold would have run out (the user's command
// may end the hold: readouts then show, but the notice is not yet read). A newer notice replaces an older one, waiting
// or shown, as the record it names replaces the older record on show.
//
// A firm message (the start-up's refusals) also holds the panel against
// later messages: they wait after it in one slot, the newest kept, as
// messages between two ticks do, and the one that waited is shown and held
// in its turn when the firm hold ends, notices still waiting behind it. So
// the start's own texts (what a start left out) are read after the
// refusals, never replaced unread by the notice of a record completed
// meanwhile.
struct PostedText {
  // 5 s of 100 ms interface ticks.
  static constexpr int32_t kMessageHoldTicks = 50;

  // The last text posted, of any kind.
  std::string Text;
  int32_t Pending = 0;

  void Post(std::string text) {
    Text = text;
    if (FirmHolds()) {
      Wait(afterFirm_, hasAfterFirm_, std::move(text));
      // A readout waiting is older than the message.
      hasWaitingReadout_ = false;
      return;
    }
    // What waited after a firm message is older than this one.
    firm_ = false;
    hasAfterFirm_ = false;
    // A notice not yet shown, or not yet read, is not dropped: it comes
    // after the message.
    if (Pending != 0 && nextKind_ == Kind::Notice) {
      Wait(waitingNotice_, hasWaitingNotice_, std::move(next_));
    } else if ((noticeHeld_ || noticeTicksLeft_ > 0) && !hasWaitingNotice_) {
      Wait(waitingNotice_, hasWaitingNotice_, shownNotice_);
    }
    noticeHeld_ = false;
    noticeTicksLeft_ = 0;
    // A readout waiting is older than the message.
    hasWaitingReadout_ = false;
    Next(std::move(text), Kind::Message);
  }

  // A message that later messages wait behind for its whole hold.
  void PostFirm(std::string text) {
    firm_ = false;
    Post(std::move(text));
    firm_ = true;
  }

  void PostReadout(std::string text) {
    if (WaitsBehindMessage(text)) return;
    Next(std::move(text), Kind::Readout);
  }

  // A notice: shown at the next tick and held like a message, unless a
  // message waits or is held, behind which it waits (before any readout).
  void PostNotice(std::string text) {
    Text = text;
    if ((Pending != 0 && nextKind_ == Kind::Message) || messageHeld_) {
      Wait(waitingNotice_, hasWaitingNotice_, std::move(text));
      return;
    }
    Next(std::move(text), Kind::Notice);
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
    if (noticeTicksLeft_ > 0) --noticeTicksLeft_;
    if (Pending != 0) {
      Pending = 0;
      out = next_;
      holdTicks_ = nextKind_ == Kind::Readout ? 0 : kMessageHoldTicks;
      messageHeld_ = nextKind_ == Kind::Message;
      ShowingNotice(nextKind_ == Kind::Notice, out);
      return true;
    }
    if (holdTicks_ > 0 && --holdTicks_ == 0) {
      messageHeld_ = false;
      noticeHeld_ = false;
      if (TakeAfterFirm(out)) {
        holdTicks_ = kMessageHoldTicks;
        messageHeld_ = true;
        return true;
      }
      if (std::exchange(hasWaitingNotice_, false)) {
        out = std::move(waitingNotice_);
        // A notice that waited is held in its turn.
        holdTicks_ = kMessageHoldTicks;
        ShowingNotice(true, out);
        return true;
      }
      if (!std::exchange(hasWaitingReadout_, false)) return false;
      out = std::move(waitingReadout_);
      return true;
    }
    return false;
  }

  // The user gave a command: what waits behind the message shown comes next
  // (a message posted and not yet shown keeps its turn).
  void Release() {
    messageHeld_ = false;
    // A notice's hold the command ends still counts for a message after it.
    if (std::exchange(noticeHeld_, false)) noticeTicksLeft_ = holdTicks_;
    holdTicks_ = 0;
    if (Pending != 0 && nextKind_ != Kind::Readout) return;
    std::string after;
    if (TakeAfterFirm(after)) {
      Next(std::move(after), Kind::Message);
    } else if (std::exchange(hasWaitingNotice_, false)) {
      Next(std::move(waitingNotice_), Kind::Notice);
    } else if (std::exchange(hasWaitingReadout_, false)) {
      Next(std::move(waitingReadout_), Kind::Readout);
    }
  }

 private:
  enum class Kind { Message, Notice, Readout };

  void Next(std::string text, Kind kind) {
    next_ = std::move(text);
    Pending = 1;
    nextKind_ = kind;
  }

  void ShowingNotice(bool notice, const std::string& text) {
    noticeHeld_ = notice;
    if (!notice) return;
    shownNotice_ = text;
    noticeTicksLeft_ = 0;
  }

  // A firm message waiting to be shown, or held.
  bool FirmHolds() const { return firm_ && ((Pending != 0 && nextKind_ == Kind::Message) || messageHeld_); }

  // Ends a firm message's hold; true, with `out`, when a message waited
  // after it.
  bool TakeAfterFirm(std::string& out) {
    if (!std::exchange(firm_, false) || !std::exchange(hasAfterFirm_, false)) return false;
    out = std::move(afterFirm_);
    return true;
  }

  static void Wait(std::string& slot, bool& has, std::string text) {
    slot = std::move(text);
    has = true;
  }

  // Keeps `text` as the last posted; true when a message or notice waiting
  // or held makes the readout wait behind it (taken from `text`).
  bool WaitsBehindMessage(std::string& text) {
    Text = text;
    if ((Pending == 0 || nextKind_ == Kind::Readout) && holdTicks_ == 0) return false;
    Wait(waitingReadout_, hasWaitingReadout_, std::move(text));
    return true;
  }

  std::string next_;
  Kind nextKind_ = Kind::Readout;
  std::string waitingNotice_;
  bool hasWaitingNotice_ = false;
  std::string waitingReadout_;
  bool hasWaitingReadout_ = false;
  // The text held is a message (notices give way to it).
  bool messageHeld_ = false;
  // The notice on show while its hold runs, and the ticks its hold had left
  // when the user's command ended it.
  std::string shownNotice_;
  bool noticeHeld_ = false;
  int32_t noticeTicksLeft_ = 0;
  int32_t holdTicks_ = 0;
  // The message waiting or held is firm; the newest message posted since,
  // shown when its hold ends.
  bool firm_ = false;
  std::string afterFirm_;
  bool hasAfterFirm_ = false;
};

}  // namespace quelvar
