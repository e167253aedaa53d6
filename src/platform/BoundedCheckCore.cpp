/*
 * Implements the core's bounded waits. A `State` (mutex, condition variable, map of running checks
 * by key) is shared by the core and by every detached check thread, so a thread left behind keeps
 * it alive after the core is gone. `Run` enters the key in the map, starts the thread and waits on
 * the condition variable until the check marks itself finished or the deadline passes. Only after
 * a timeout does `Run` store `late` in the check's `OneCheck`, where the thread calls it once it
 * finishes.
 */
#include "platform/BoundedCheckCore.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace quelvar::platform {

namespace {

// One per started check, shared by `Run` and the check's thread, and read or written only under
// `State::mutex`; `late` stays empty unless `Run` gave up waiting.
struct OneCheck {
  bool finished = false;
  std::function<void()> late;
};

}  // namespace

// Shared with every check's thread: outlives the core while one is left in
// the file system.
struct BoundedCheckCore::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, std::shared_ptr<OneCheck>> running;
};

BoundedCheckCore::BoundedCheckCore() : state_(std::make_shared<State>()) {}

// With `late` cleared under the lock, a thread that finishes later finds it empty and never calls
// back into the destroyed owner.
BoundedCheckCore::~BoundedCheckCore() {
  const std::lock_guard lock(state_->mutex);
  for (auto& [key, one] : state_->running) one->late = nullptr;
}

BoundedCheckCore::Outcome BoundedCheckCore::Run(const std::string& key, std::function<void()> check,
                                                std::chrono::milliseconds wait, WhenBusy whenBusy,
                                                std::function<void()> late) {
  // The thread captures this copy of the state, never `this`, so it can run past the core's end.
  const std::shared_ptr<State> s = state_;
  // Taken once, so with WaitForEarlier the wait for the earlier check and for this one share one
  // bound: with 2000 ms and an earlier check ending after 1500 ms, this one gets 500 ms.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::unique_lock lock(s->mutex);
  const auto free = [&] { return s->running.count(key) == 0; };
  if (whenBusy == WhenBusy::Refuse) {
    if (!free()) return Outcome::Busy;
  } else if (!s->changed.wait_until(lock, deadline, free)) {
    return Outcome::Busy;
  }
  auto one = std::make_shared<OneCheck>();
  s->running.emplace(key, one);
  try {
    std::thread([s, key, one, check]() mutable {
      check();
      check = nullptr;  // what it holds goes before it counts as done
      const std::lock_guard done(s->mutex);
      one->finished = true;
      s->running.erase(key);
      if (one->late) one->late();
      one->late = nullptr;  // what it holds goes before a waiter goes on
      s->changed.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: checked here.
    s->running.erase(key);
    lock.unlock();
    check();
    return Outcome::Answered;
  }
  // `wait_until` returns holding the lock, and the thread needs that lock to finish, so `late` is
  // stored before the thread can look at it.
  if (s->changed.wait_until(lock, deadline, [&] { return one->finished; })) return Outcome::Answered;
  one->late = std::move(late);
  return Outcome::Late;
}

bool BoundedCheckCore::Running(const std::string& key) const {
  const std::lock_guard lock(state_->mutex);
  return state_->running.count(key) != 0;
}

int BoundedCheckCore::Count() const {
  const std::lock_guard lock(state_->mutex);
  return static_cast<int>(state_->running.size());
}

void BoundedCheckCore::WaitAll() const {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait(lock, [this] { return state_->running.empty(); });
}

}  // namespace quelvar::platform
