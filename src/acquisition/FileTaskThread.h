#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

namespace quelvar {

// File work the window hands over so as not to wait on the disk (a record's
// automatic printout), done one task at a time in the order given, on a
// thread of its own beside the record writer's, whose turns it does not
// take: the records never wait for it. What a task returns is handed to
// `post` (on the task's thread) to be run on the window's thread.
class FileTaskThread {
 public:
  using Then = std::function<void()>;
  using Task = std::function<Then()>;
  using Post = std::function<void(Then)>;

  explicit FileTaskThread(Post post);
  // Ends as End(now) does: nothing waits.
  ~FileTaskThread();
  FileTaskThread(const FileTaskThread&) = delete;
  FileTaskThread& operator=(const FileTaskThread&) = delete;

  // Queues `task`; never waits for the disk. Without a thread to be had it
  // is run here. After End it is dropped.
  void Start(Task task);
  // Tasks given and not yet done.
  size_t Pending() const;
  // Waits until every task given before is done (tests).
  void Join();
  // The program's end: waits for the tasks given until `deadline`; those not
  // begun by then are dropped, and their number returned. One still in the
  // disk then is left to its thread, and posts nothing more.
  int End(std::chrono::steady_clock::time_point deadline);

  // Called on the thread before each task (a test holds it there to stand
  // for a slow disk).
  void SetBeforeTask(std::function<void()> hook);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
  bool threadTried_ = false;
};

}  // namespace quelvar
