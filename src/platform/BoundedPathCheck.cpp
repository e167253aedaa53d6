#include "platform/BoundedPathCheck.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace quelvar::platform {

namespace {

enum class Gate { None, Closed, Released };

struct Checks {
  std::mutex mutex;
  std::condition_variable changed;
  std::set<std::string> running;  // paths whose check is out
  int threads = 0;
  Gate gate = Gate::None;
};

// Never destroyed: a check left behind may end while the process exits.
Checks& Shared() {
  static auto* checks = new Checks;
  return *checks;
}

// Long enough to be no bound at all.
constexpr std::chrono::hours kUnbounded{24};

}  // namespace

bool RunPathCheck(const std::string& path, std::function<void()> check, std::chrono::milliseconds wait) {
  Checks& s = Shared();
  std::unique_lock lock(s.mutex);
  if (s.gate == Gate::Closed) wait = std::chrono::milliseconds(0);
  if (s.gate == Gate::Released) wait = kUnbounded;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  // One check of a path at a time: a share that hangs gathers no threads.
  if (!s.changed.wait_until(lock, deadline, [&] { return s.running.count(path) == 0; })) return false;
  auto job = std::make_shared<std::function<void()>>(std::move(check));
  auto finished = std::make_shared<bool>(false);
  s.running.insert(path);
  ++s.threads;
  try {
    std::thread([path, job, finished] {
      Checks& shared = Shared();
      {
        std::unique_lock gateLock(shared.mutex);
        shared.changed.wait(gateLock, [&] { return shared.gate != Gate::Closed; });
      }
      (*job)();
      std::lock_guard done(shared.mutex);
      *finished = true;
      shared.running.erase(path);
      --shared.threads;
      shared.changed.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    s.running.erase(path);
    --s.threads;
    lock.unlock();
    (*job)();
    return true;
  }
  return s.changed.wait_until(lock, deadline, [&] { return *finished; });
}

PathCheckGateForTesting::PathCheckGateForTesting() {
  std::lock_guard lock(Shared().mutex);
  Shared().gate = Gate::Closed;
}

PathCheckGateForTesting::~PathCheckGateForTesting() {
  Release();
  std::lock_guard lock(Shared().mutex);
  Shared().gate = Gate::None;
}

void PathCheckGateForTesting::Release() {
  if (released_) return;
  released_ = true;
  Checks& s = Shared();
  std::unique_lock lock(s.mutex);
  s.gate = Gate::Released;
  s.changed.notify_all();
  s.changed.wait(lock, [&] { return s.threads == 0; });
}

int PathCheckGateForTesting::ChecksRunning() {
  std::lock_guard lock(Shared().mutex);
  return Shared().threads;
}

}  // namespace quelvar::platform
