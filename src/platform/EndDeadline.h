#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace quelvar::platform {

// The program's end in bounded time, however slow the disk: once started,
// a thread of its own waits `limit`; if the end has not got through by then
// (Disarm), it writes the last words to stderr and ends the process at once
// with a failure status. A write stuck on a hung share then holds the end
// no longer: a file written atomically keeps its old content, a record's
// draft not written whole is not named at the next start.
//
// The time starts at the first Start, or at the first byte written to
// StartFd (a termination signal's handler writes there, so the time runs
// even while the GUI thread is too busy to see the request).
class EndDeadline {
 public:
  // What ends the process (a test gives its own, which returns).
  using Ender = std::function<void(int status)>;
  // Where the last words go (a test gives its own).
  using Sayer = std::function<void(const std::string&)>;

  // Its thread waits from here on, for a start or the disarming.
  explicit EndDeadline(std::chrono::milliseconds limit, Ender ender = {}, Sayer sayer = {});
  // Disarms and joins its thread.
  ~EndDeadline();
  EndDeadline(const EndDeadline&) = delete;
  EndDeadline& operator=(const EndDeadline&) = delete;

  // The end begins: the time runs from the first start.
  void Start();
  // A descriptor a byte written to (any but 'D') starts the time (write() is safe in a
  // signal handler); -1 when no pipe could be had (the end is then unbounded).
  int StartFd() const { return pipe_[1]; }
  // What is said when the time is up; called on the deadline's thread, so it
  // reads only what it holds or what is safe to read from any thread.
  void SetLastWords(std::function<std::string()> lastWords);
  // What the end is doing now, said with the last words.
  void SetStep(std::string step);
  // The end got through: nothing more happens.
  void Disarm();
  // Whether the time ran out (the ender was called).
  bool Fired() const { return fired_.load(); }

 private:
  void Run();

  const std::chrono::milliseconds limit_;
  Ender ender_;
  Sayer sayer_;
  int pipe_[2] = {-1, -1};
  std::mutex mutex_;  // the last words and the step
  std::function<std::string()> lastWords_;
  std::string step_;
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

}  // namespace quelvar::platform
