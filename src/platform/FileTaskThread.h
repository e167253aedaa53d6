#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace quelvar::platform {

// File work a caller hands over so as not to wait on the disk (a record's
// automatic printout, the files the program's end writes into a save
// directory that may be a hung share), done one task at a time in the order
// given, on a thread of its own: the caller goes on, and whatever it does
// next (the records, the settings) never waits behind it. What a task
// returns is handed to `post` (on the task's thread) to be run on the
// window's thread; without a `post` it is let go.
class FileTaskThread {
 public:
  using Then = std::function<void()>;
  using Task = std::function<Then()>;
  using Post = std::function<void(Then)>;

  // What the destructor does with tasks still given: the window's work ends
  // as End(now) does (nothing waits; the owner's end has set its bound); the
  // end's files are all written (the owner's end bound holds the wait).
  enum class AtDestruction { DropNotBegun, FinishAll };

  explicit FileTaskThread(Post post = nullptr, AtDestruction atDestruction = AtDestruction::DropNotBegun);
  ~FileTaskThread();
  FileTaskThread(const FileTaskThread&) = delete;
  FileTaskThread& operator=(const FileTaskThread&) = delete;

  // Queues `task`; never waits for the disk. Without a thread to be had it
  // is run here. After End it is dropped.
  void Start(Task task);
  // Queues `bytes` to be written whole to `path` (WriteUserFileAtomically);
  // a failure keeps the file as it was. A relative path is taken from the
  // working directory of now.
  void Write(const std::filesystem::path& path, std::string bytes);
  // Tasks given and not yet done.
  size_t Pending() const;
  // Waits until every task given before is done (tests, and the program's
  // end within its bound).
  void Join();
  // The program's end: waits for the tasks given until `deadline`; those not
  // begun by then are dropped, and their number returned. One still in the
  // disk then is left to its thread, and posts nothing more.
  int End(std::chrono::steady_clock::time_point deadline);

  // Called on the thread before each task (a test holds it there to stand
  // for a slow disk or a hung folder).
  void SetBeforeTask(std::function<void()> hook);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  AtDestruction atDestruction_;
};

}  // namespace quelvar::platform
