#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace quelvar::platform {

// How a bounded check went: answered in time, still running past its wait
// (its answer goes to `late`), or not made because an earlier check of the
// same key is still running (that one's `late` hears its answer).
enum class CheckState { Answered, Late, Busy };

template <typename Result>
struct CheckAnswer {
  CheckState state = CheckState::Answered;
  std::optional<Result> result;  // when answered
};

// Checks that may hang in the file system (a directory on a hung network
// share, where every stat, access or chdir never returns), each made on a
// thread of its own and waited for a bounded moment, so the thread that asks
// (the window's) never waits longer. While the check of a key runs no other
// of that key is started: a hung share holds one thread per key however
// often it is asked, and checks of other keys go on beside it. The end takes
// every `late` back, joins the checks that finished and leaves those still
// in the file system behind: a check must own copies of all it touches.
template <typename Result>
class BoundedChecks {
 public:
  using Check = std::function<Result()>;
  // Called on the check's thread with its answer, when it came too late.
  using Late = std::function<void(const Result&)>;

  BoundedChecks() = default;
  BoundedChecks(const BoundedChecks&) = delete;
  BoundedChecks& operator=(const BoundedChecks&) = delete;
  ~BoundedChecks() {
    for (auto& [key, slot] : slots_) {
      std::unique_lock lock(slot.shared->mutex);
      slot.shared->late = nullptr;
      const bool finished = slot.shared->finished;
      lock.unlock();
      if (finished) {
        slot.thread.join();
      } else {
        slot.thread.detach();
      }
    }
  }

  // Starts `check` under `key` unless one of that key still runs, and waits
  // for it at most `wait`.
  CheckAnswer<Result> Run(const std::string& key, const Check& check, std::chrono::milliseconds wait, Late late) {
    Reap();
    if (slots_.count(key) != 0) return {CheckState::Busy, std::nullopt};
    auto shared = std::make_shared<Shared>();
    std::thread thread;
    try {
      thread = std::thread([shared, check] {
        Result result = check();
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
        shared->result = std::move(result);
        if (shared->late) shared->late(*shared->result);
        shared->done.notify_all();
      });
    } catch (const std::system_error&) {
      // No thread to be had: checked here.
      return {CheckState::Answered, check()};
    }
    std::unique_lock lock(shared->mutex);
    if (shared->done.wait_for(lock, wait, [&shared] { return shared->finished; })) {
      CheckAnswer<Result> answer{CheckState::Answered, std::move(shared->result)};
      lock.unlock();
      thread.join();  // finished: at once
      return answer;
    }
    shared->late = std::move(late);
    lock.unlock();
    slots_.emplace(key, Slot{std::move(shared), std::move(thread)});
    return {CheckState::Late, std::nullopt};
  }

  // Whether a check of `key` still runs.
  bool Running(const std::string& key) {
    Reap();
    return slots_.count(key) != 0;
  }

  // Waits for every check still running (tests; the program never does).
  void WaitAll() {
    for (auto& [key, slot] : slots_) slot.thread.join();
    slots_.clear();
  }

 private:
  struct Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<Result> result;
    Late late;
  };
  struct Slot {
    std::shared_ptr<Shared> shared;
    std::thread thread;
  };

  // Joins the checks that have finished (at once: their thread is ending).
  void Reap() {
    for (auto it = slots_.begin(); it != slots_.end();) {
      bool finished = false;
      {
        std::lock_guard lock(it->second.shared->mutex);
        finished = it->second.shared->finished;
      }
      if (finished) {
        it->second.thread.join();
        it = slots_.erase(it);
      } else {
        ++it;
      }
    }
  }

  std::map<std::string, Slot> slots_;
};

}  // namespace quelvar::platform
