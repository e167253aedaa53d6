#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

namespace quelvar {

// Holds every thread that calls its hook until the test opens it: a stalled
// disk or a slow naming, without a timer.
class ThreadGate {
 public:
  std::function<void()> Hook() {
    return [this] {
      std::unique_lock lock(mutex_);
      ++held_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
    };
  }
  // Until `threads` calls have come to the hook (a thread is held).
  void WaitUntilHeld(int threads = 1) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this, threads] { return held_ >= threads; });
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int held_ = 0;
  bool open_ = false;
};

}  // namespace quelvar
