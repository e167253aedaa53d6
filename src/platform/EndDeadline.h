#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace quelvar::platform {

// The program's end in bounded time, however slow the disk: once Start is
// called, a thread of its own waits `limit`; if the end has not got through
// by then (Disarm), it writes the last words to stderr and ends the process
// at once with a failure status. A write stuck on a hung share then holds
// the end no longer: a file written atomically keeps its old content (its
// temporary file is left), a record's draft not written whole is not named
// at the next start.
class EndDeadline {
 public:
  using Clock = std::chrono::steady_clock;
  // What ends the process (a test gives its own, which returns).
  using Ender = std::function<void(int status)>;
  // Where the last words go (a test gives its own).
  using Sayer = std::function<void(const std::string&)>;

  explicit EndDeadline(std::chrono::milliseconds limit, Ender ender = {}, Sayer sayer = {});
  // Disarms and joins its thread.
  ~EndDeadline();
  EndDeadline(const EndDeadline&) = delete;
  EndDeadline& operator=(const EndDeadline&) = delete;

  // The end begins: the time runs from the first call.
  void Start();
  bool Started() const;
  // When the end began (the epoch when it has not).
  Clock::time_point Began() const;
  // What is said when the time is up; called on the deadline's thread, so it
  // reads only what it holds or what is safe to read from any thread.
  void SetLastWords(std::function<std::string()> lastWords);
  // The end got through: nothing more happens.
  void Disarm();
  // Whether the time ran out (the ender was called).
  bool Fired() const;

 private:
  void Run();

  const std::chrono::milliseconds limit_;
  Ender ender_;
  Sayer sayer_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::function<std::string()> lastWords_;
  Clock::time_point began_{};
  bool started_ = false;
  bool disarmed_ = false;
  bool fired_ = false;
  std::thread thread_;
};

}  // namespace quelvar::platform
