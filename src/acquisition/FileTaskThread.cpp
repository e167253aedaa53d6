/*
 * Runs queued file tasks one at a time on a worker thread created by the first Start, posting each
 * task's follow-up through the Post given at construction. Shared, held by both the object and the
 * thread, keeps the queue and flags under one mutex, with one condition variable signalling every
 * change. If the thread cannot be created, Start runs the queue on the caller. End stops taking
 * tasks, waits until a deadline, drops the rest and detaches a still-busy thread.
 */
#include "acquisition/FileTaskThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>

namespace quelvar {

struct FileTaskThread::Shared {
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<Task> tasks;
  bool busy = false;
  bool ending = false;
  Post post;  // cleared at the end: the window may be gone
  std::function<void()> beforeTask;
};

FileTaskThread::FileTaskThread(Post post) : shared_(std::make_shared<Shared>()) { shared_->post = std::move(post); }

FileTaskThread::~FileTaskThread() { End(std::chrono::steady_clock::now()); }

void FileTaskThread::SetBeforeTask(std::function<void()> hook) {
  const std::lock_guard lock(shared_->mutex);
  shared_->beforeTask = std::move(hook);
}

void FileTaskThread::Start(Task task) {
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->ending) return;
    shared_->tasks.push_back(std::move(task));
  }
  shared_->changed.notify_all();
  // After a failed thread creation threadTried_ stays true with nothing joinable, so every later
  // Start runs the queue inline.
  if (threadTried_) {
    if (thread_.joinable()) return;
  } else {
    threadTried_ = true;
    try {
      thread_ = std::thread([shared = shared_] {
        std::unique_lock lock(shared->mutex);
        for (;;) {
          shared->changed.wait(lock, [&] { return shared->ending || !shared->tasks.empty(); });
          if (shared->tasks.empty()) return;
          Task next = std::move(shared->tasks.front());
          shared->tasks.pop_front();
          shared->busy = true;
          // Copied under the lock so a concurrent SetBeforeTask cannot change the hook while it
          // runs.
          const std::function<void()> before = shared->beforeTask;
          lock.unlock();
          if (before) before();
          Then then = next();
          lock.lock();
          // End clears post when it abandons a busy thread, so a late follow-up is dropped here.
          if (then && shared->post) shared->post(std::move(then));
          shared->busy = false;
          shared->changed.notify_all();
        }
      });
      return;
    } catch (const std::system_error&) {
      // No thread to be had: run here, as before.
    }
  }
  std::unique_lock lock(shared_->mutex);
  while (!shared_->tasks.empty()) {
    Task next = std::move(shared_->tasks.front());
    shared_->tasks.pop_front();
    lock.unlock();
    Then then = next();
    lock.lock();
    if (then && shared_->post) shared_->post(std::move(then));
  }
}

size_t FileTaskThread::Pending() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->tasks.size() + (shared_->busy ? 1 : 0);
}

void FileTaskThread::Join() {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait(lock, [this] { return shared_->tasks.empty() && !shared_->busy; });
}

int FileTaskThread::End(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(shared_->mutex);
  shared_->ending = true;
  shared_->changed.notify_all();
  shared_->changed.wait_until(lock, deadline, [this] { return shared_->tasks.empty() && !shared_->busy; });
  // Counts only tasks never started.
  const int dropped = static_cast<int>(shared_->tasks.size());
  shared_->tasks.clear();
  const bool busy = shared_->busy;
  if (busy) shared_->post = nullptr;
  lock.unlock();
  shared_->changed.notify_all();
  if (thread_.joinable()) {
    if (busy) {
      // In the disk (a hung share): it keeps only what it shares with this.
      thread_.detach();
    } else {
      thread_.join();
    }
  }
  return dropped;
}

}  // namespace quelvar
