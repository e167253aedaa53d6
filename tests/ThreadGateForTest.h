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
  // Until `count` threads (calls of the hook) are held.
  void WaitUntilHeld(int count = 1) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this, count] { return held_ >= count; });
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
