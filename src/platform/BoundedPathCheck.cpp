#include "platform/BoundedPathCheck.h"

#include <condition_variable>
#include <mutex>

#include "platform/BoundedCheckCore.h"

namespace quelvar::platform {

namespace {

// The dialogs' looks, process-wide: one look of a path at a time, whichever
// dialog asks. Never destroyed: a look left behind may end while the
// process exits.
BoundedCheckCore& Looks() {
  static auto* looks = new BoundedCheckCore;
  return *looks;
}

enum class Gate { None, Closed, Released };

struct GateState {
  std::mutex mutex;
  std::condition_variable changed;
  Gate gate = Gate::None;
};

GateState& TheGate() {
  static auto* gate = new GateState;
  return *gate;
}

// Long enough to be no bound at all.
constexpr std::chrono::hours kUnbounded{24};

}  // namespace

bool RunPathCheck(const std::string& path, std::function<void()> check, std::chrono::milliseconds wait) {
  GateState& g = TheGate();
  {
    const std::lock_guard lock(g.mutex);
    if (g.gate == Gate::Closed) {
      wait = std::chrono::milliseconds(0);
      // Held at its start, as on a share that hangs, until released.
      check = [held = std::move(check)] {
        GateState& gate = TheGate();
        {
          std::unique_lock gateLock(gate.mutex);
          gate.changed.wait(gateLock, [&] { return gate.gate != Gate::Closed; });
        }
        held();
      };
    }
    if (g.gate == Gate::Released) wait = kUnbounded;
  }
  return Looks().Run(path, std::move(check), wait, BoundedCheckCore::WhenBusy::WaitForEarlier) ==
         BoundedCheckCore::Outcome::Answered;
}

PathCheckGateForTesting::PathCheckGateForTesting() {
  const std::lock_guard lock(TheGate().mutex);
  TheGate().gate = Gate::Closed;
}

PathCheckGateForTesting::~PathCheckGateForTesting() {
  Release();
  const std::lock_guard lock(TheGate().mutex);
  TheGate().gate = Gate::None;
}

void PathCheckGateForTesting::Release() {
  if (released_) return;
  released_ = true;
  {
    GateState& g = TheGate();
    const std::lock_guard lock(g.mutex);
    g.gate = Gate::Released;
    g.changed.notify_all();
  }
  Looks().WaitAll();
}

int PathCheckGateForTesting::ChecksRunning() { return Looks().Count(); }

}  // namespace quelvar::platform
