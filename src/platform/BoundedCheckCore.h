#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace quelvar::platform {

// The one mechanism behind every bounded look into a file system that may
// hang (a directory on a hung network share, where every stat, access or
// chdir never returns): each check runs on a thread of its own and is waited
// for a bounded moment, so the thread that asks (the window's) never waits
// longer. At most one check of a key runs at a time: a hung share holds one
// thread per key however often it is asked, and checks of other keys go on
// beside it. A check that does not answer in time is left behind in the
// file system, to end when the share answers or with the process: it must
// own copies of all it touches. Where no thread can be had a check runs here.
// `BoundedChecks` (an owner's checks with late answers) and `RunPathCheck`
// (the dialogs' process-wide looks) are its two call styles.
class BoundedCheckCore {
 public:
  // What a check of a key does while an earlier check of that key is out.
  enum class WhenBusy {
    // Not made at all, at once: the earlier one's late answer speaks for it
    // (the recorder's checks, which each say their own outcome).
    Refuse,
    // Made once the earlier one is done, if that comes within the same
    // bound (a dialog's look, which needs its own answer to the user's OK).
    WaitForEarlier,
  };
  enum class Outcome { Answered, Late, Busy };

  BoundedCheckCore();
  // Takes back every `late` not yet called; checks left in the file system
  // keep only what they share with this.
  ~BoundedCheckCore();
  BoundedCheckCore(const BoundedCheckCore&) = delete;
  BoundedCheckCore& operator=(const BoundedCheckCore&) = delete;

  // Runs `check` under `key` and waits for it at most `wait` (with
  // WaitForEarlier, the wait for an earlier check of `key` included).
  // Answered: it finished within it (its effects are seen by the caller).
  // Late: it is still running; `late`, when given, is called on its thread
  // once it finishes, unless this ended first. Busy: it was not made.
  // `late` runs under this core's lock: it must not call back into it.
  Outcome Run(const std::string& key, std::function<void()> check, std::chrono::milliseconds wait, WhenBusy whenBusy,
              std::function<void()> late = nullptr);

  // Whether a check of `key` still runs.
  bool Running(const std::string& key) const;
  // Checks started and not yet finished.
  int Count() const;
  // Waits until no check runs (tests; the program never does).
  void WaitAll() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace quelvar::platform
