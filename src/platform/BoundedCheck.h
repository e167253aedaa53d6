#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/BoundedCheckCore.h"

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

// An owner's checks that may hang in the file system (a directory on a hung
// network share), over `BoundedCheckCore`: each waited for a bounded moment;
// while the check of a key runs no other of that key is made (Busy at once:
// the earlier one's `late` says its own outcome). The owner's end takes every
// `late` back and leaves the checks still in the file system behind: a check
// must own copies of all it touches.
template <typename Result>
class BoundedChecks {
 public:
  using Check = std::function<Result()>;
  // Called on the check's thread with its answer, when it came too late.
  using Late = std::function<void(const Result&)>;

  BoundedChecks() = default;
  BoundedChecks(const BoundedChecks&) = delete;
  BoundedChecks& operator=(const BoundedChecks&) = delete;

  // Starts `check` under `key` unless one of that key still runs, and waits
  // for it at most `wait`.
  CheckAnswer<Result> Run(const std::string& key, const Check& check, std::chrono::milliseconds wait, Late late) {
    auto answer = std::make_shared<std::optional<Result>>();
    std::function<void()> said;
    if (late) said = [answer, late = std::move(late)] { late(**answer); };
    switch (core_.Run(
        key, [answer, check] { answer->emplace(check()); }, wait, BoundedCheckCore::WhenBusy::Refuse,
        std::move(said))) {
      case BoundedCheckCore::Outcome::Answered:
        return {CheckState::Answered, std::move(*answer)};
      case BoundedCheckCore::Outcome::Late:
        return {CheckState::Late, std::nullopt};
      case BoundedCheckCore::Outcome::Busy:
        break;
    }
    return {CheckState::Busy, std::nullopt};
  }

  // Whether a check of `key` still runs.
  bool Running(const std::string& key) const { return core_.Running(key); }

  // Waits for every check still running (tests; the program never does).
  void WaitAll() const { core_.WaitAll(); }

 private:
  BoundedCheckCore core_;
};

}  // namespace quelvar::platform
