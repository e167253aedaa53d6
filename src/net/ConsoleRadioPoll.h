#pragma once

#include "net/RadioLink.h"
#include "net/RemoteConsole.h"

namespace quelvar {

// The console's once-a-second poll of its radio port. Replies come as radio
// frames of the size the console awaits, read by the same frame reader as the
// controlled side's; what comes while nothing is awaited is discarded, since
// the peer sends nothing unasked on this link.
class ConsoleRadioPoller {
 public:
  // An idle, connected console asks for the peer's state on every
  // 17th poll, about every 17 seconds.
  static constexpr int kStatePollInterval = 17;
  // Polls with nothing arriving after the request has gone out, beyond
  // which the awaited reply is taken as lost: as long as a partial reply is
  // given before it is flushed as stale.
  static constexpr int kSilentPolls = RadioFrameReader::kStalePolls;

  // The port was opened: nothing read or counted before belongs to it.
  void Restart() { *this = ConsoleRadioPoller(); }

  template <RadioInputPort P>
  void Poll(P& port, RemoteConsole& console) {
    if (++pollCount_ >= kStatePollInterval) {
      pollCount_ = 0;
      console.PollPeerState();
    }
    const RadioFrameReader::QueueWatch watch = reader_.Watch(port);
    if (watch.flushed) {
      silentPolls_ = 0;
      console.GiveUpReply();
      return;
    }
    if (console.ConsoleBusy() != 1) {
      silentPolls_ = 0;
      if (watch.queued > 0) reader_.Discard(port);
      return;
    }
    if (watch.queued == 0) {
      // A request or a reply lost on the line would otherwise keep the
      // console waiting, refusing every command, until it disconnects. The
      // silence counts only once the request has left: a configuration
      // record takes some 21 s to send.
      if (watch.outgoing > 0) {
        silentPolls_ = 0;
      } else if (++silentPolls_ > kSilentPolls) {
        silentPolls_ = 0;
        console.GiveUpReply();
      }
      return;
    }
    silentPolls_ = 0;
    if (reader_.Take(port, watch.queued, console.ExpectedSize()) == RadioPoll::Received) {
      console.TakeRadioReply(reader_.Payload());
    }
  }

  int PollCount() const { return pollCount_; }

 private:
  RadioFrameReader reader_{false};
  int pollCount_ = 0;
  int silentPolls_ = 0;
};

}  // namespace quelvar
