#pragma once

#include <algorithm>
#include <cstdint>

#include "net/RadioLink.h"
#include "net/RemoteConsole.h"

namespace quelvar {

// The console's once-a-second poll of its radio port. Replies come as radio
// frames of the size the console awaits, read by the same frame reader as the
// controlled side's; what comes while nothing is awaited is discarded, since
// the peer sends nothing unasked on this link. A reply the wait gave up on may
// still come later: what is queued when a request goes out is discarded, and
// a frame that answers another request is not taken for this one's reply.
class ConsoleRadioPoller {
 public:
  // An idle, connected console asks for the peer's state on every
  // 17th poll, about every 17 seconds.
  static constexpr int kStatePollInterval = 17;
  // Polls with nothing arriving after the request has gone out, beyond
  // which the awaited reply is taken as lost: as long as a partial reply is
  // given before it is flushed as stale.
  static constexpr int kSilentPolls = RadioFrameReader::kStalePolls;
  // The line: 19200 baud, 10 bits a byte (start bit, 8 data bits, stop bit).
  static constexpr uint64_t kLineBytesPerSecond = 19200 / 10;

  // Whole seconds (polls) that `bytes` are given on the line: twice their
  // time there, so a peer that reads at half the line's rate is heard.
  static constexpr int PromisedSeconds(uint64_t bytes) { return static_cast<int>(2 * bytes / kLineBytesPerSecond); }
  // Polls that `bytes` may take on the line: their promised time (a second
  // begun counts), and the silence allowed besides for the peer's own poll
  // and its work. A wait is bounded by this whatever the line delivers.
  static constexpr int LinePolls(uint64_t bytes) {
    return static_cast<int>((2 * bytes + kLineBytesPerSecond - 1) / kLineBytesPerSecond) + kSilentPolls;
  }

  // The port was opened: nothing read or counted before belongs to it.
  void Restart() { *this = ConsoleRadioPoller(); }

  // A request is about to go out on `port`: nothing queued before it can be
  // its reply (the peer sends nothing unasked), so a late reply to a request
  // given up earlier goes now.
  template <RadioInputPort P>
  void RequestGoingOut(P& port) {
    reader_.Discard(port);
  }

  template <RadioInputPort P>
  void Poll(P& port, RemoteConsole& console) {
    if (++pollCount_ >= kStatePollInterval) {
      pollCount_ = 0;
      console.PollPeerState();
    }
    const RadioFrameReader::QueueWatch watch = reader_.Watch(port);
    if (watch.flushed) {
      GiveUp(console);
      return;
    }
    if (console.ConsoleBusy() != 1) {
      EndWait();
      if (watch.queued > 0) reader_.Discard(port);
      return;
    }
    if (!waiting_) {
      waiting_ = true;
      const uint64_t requestBytes = RequestLineBytes(console);
      const uint64_t replyBytes = console.ExpectedSize() + kRadioFrameOverhead;
      drainBound_ = LinePolls(requestBytes);
      requestPolls_ = PromisedSeconds(requestBytes);
      replyBound_ = LinePolls(requestBytes + replyBytes);
    }
    ++waitPolls_;
    // Every wait ends in its time: the request must leave as fast as the
    // line takes it (a peer that stops reading holds it in our queue), and
    // the reply must then come as fast as the line brings it, whatever else
    // the line delivers meanwhile. The reply's time counts from the
    // request's start, since our queue empties long before the line has
    // sent the request when the device holds part of it (a pseudo-terminal
    // takes some 20 KB); and never less than the reply's own line time
    // after our queue emptied.
    if (watch.outgoing > 0) {
      drainBound_ = std::max(drainBound_, LinePolls(watch.outgoing));
      if (++sendingPolls_ > drainBound_) {
        GiveUp(console);
        return;
      }
      // A reply cannot come before the request has left: a configuration
      // record takes some 21 s to send.
      silentPolls_ = 0;
    } else if (++replyPolls_ > LinePolls(console.ExpectedSize() + kRadioFrameOverhead) && waitPolls_ > replyBound_) {
      GiveUp(console);
      return;
    }
    if (watch.queued == 0) {
      // A request or a reply lost on the line would otherwise keep the
      // console waiting, refusing every command, until it disconnects.
      if (watch.outgoing == 0) CountSilentPoll(console);
      return;
    }
    RadioPoll result = reader_.Take(port, watch.queued, console.ExpectedSize());
    if (result == RadioPoll::Received) {
      if (console.TakeRadioReply(reader_.Payload())) {
        EndWait();
        return;
      }
      // The reply to a request given up earlier: no answer to this one.
      result = RadioPoll::Dropped;
    }
    // Bytes that form no awaited reply are no answer: garbage counts as
    // silence. What may still become the reply (too few bytes yet, or a
    // frame start waiting for its rest) is the reply coming.
    if (result == RadioPoll::Dropped) {
      if (watch.outgoing == 0) CountSilentPoll(console);
    } else {
      silentPolls_ = 0;
    }
  }

  int PollCount() const { return pollCount_; }

 private:
  // What the pending request put on the line: its frame, and for the two
  // requests with a payload the payload's frame (an address at its longest).
  static uint64_t RequestLineBytes(const RemoteConsole& console) {
    uint64_t bytes = sizeof(RemoteCommandFrame) + kRadioFrameOverhead;
    if (console.PendingCommand() == RemoteCommand::SendConfig) bytes += kConfigRecordSize + kRadioFrameOverhead;
    if (console.PendingCommand() == RemoteCommand::SetAsClient) bytes += kMaxRemoteAddressBytes + kRadioFrameOverhead;
    return bytes;
  }
  // Silence means a loss only once the request's promised time on the line
  // has passed from its start: before that the device may still be sending
  // what it took from our queue, or the peer still reading it.
  void CountSilentPoll(RemoteConsole& console) {
    if (waitPolls_ <= requestPolls_) return;
    if (++silentPolls_ > kSilentPolls) GiveUp(console);
  }
  void GiveUp(RemoteConsole& console) {
    EndWait();
    console.GiveUpReply();
  }
  void EndWait() {
    waiting_ = false;
    silentPolls_ = 0;
    sendingPolls_ = 0;
    replyPolls_ = 0;
    drainBound_ = 0;
    waitPolls_ = 0;
    requestPolls_ = 0;
    replyBound_ = 0;
  }

  RadioFrameReader reader_{false};
  int pollCount_ = 0;
  int silentPolls_ = 0;
  // The wait under way: polls while our request was still going out, the
  // bound of those, and polls since it had gone; polls since the request's
  // start, the request's promised line time and the reply's bound from the start.
  bool waiting_ = false;
  int sendingPolls_ = 0;
  int drainBound_ = 0;
  int replyPolls_ = 0;
  int waitPolls_ = 0;
  int requestPolls_ = 0;
  int replyBound_ = 0;
};

}  // namespace quelvar
