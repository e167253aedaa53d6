/*
 * Runs queued file tasks one at a time on a worker thread started by the first Start, sharing the
 * queue, busy and ending flags, post and hook with it through a shared_ptr so a detached worker
 * keeps them alive. Each task's returned continuation goes to post, called on the worker. End
 * marks ending, waits up to a deadline for idleness, drops what remains, then joins the worker or
 * detaches it if a task is still running.
 */
#include "platform/FileTaskThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <utility>

#include "platform/AtomicFile.h"

namespace quelvar::platform {

struct FileTaskThread::Shared {
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<Task> tasks;
  bool busy = false;
  bool ending = false;
  Post post;  // cleared at the end: the window may be gone
  std::function<void()> beforeTask;
};

FileTaskThread::FileTaskThread(Post post, AtDestruction atDestruction)
    : shared_(std::make_shared<Shared>()), atDestruction_(atDestruction) {
  shared_->post = std::move(post);
}

FileTaskThread::~FileTaskThread() {
  // FinishAll waits without bound for every queued task; otherwise a deadline of now drops all not
  // yet begun.
  End(atDestruction_ == AtDestruction::FinishAll ? std::chrono::steady_clock::time_point::max()
                                                 : std::chrono::steady_clock::now());
}

void FileTaskThread::SetBeforeTask(std::function<void()> hook) {
  const std::lock_guard lock(shared_->mutex);
  shared_->beforeTask = std::move(hook);
}

void FileTaskThread::Write(const std::filesystem::path& path, std::string bytes) {
  std::error_code ec;
  std::filesystem::path target = std::filesystem::absolute(path, ec);
  // If the absolute path cannot be formed, the relative path is kept and resolved when the task
  // runs.
  if (ec) target = path;
  Start([target = std::move(target), bytes = std::move(bytes)]() -> Then {
    std::string error;
    WriteUserFileAtomically(target, bytes, error);  // a failure keeps the file as it was
    return nullptr;
  });
}

void FileTaskThread::Start(Task task) {
  {
    const std::lock_guard lock(shared_->mutex);
    if (shared_->ending) return;
    shared_->tasks.push_back(std::move(task));
  }
  shared_->changed.notify_all();
  // A started worker is only woken; after an inline fallback thread_ is not joinable, so the next
  // Start tries again.
  if (thread_.joinable()) return;
  try {
    thread_ = std::thread([shared = shared_] {
      std::unique_lock lock(shared->mutex);
      for (;;) {
        shared->changed.wait(lock, [&] { return shared->ending || !shared->tasks.empty(); });
        // An empty queue here means ending is set: the worker exits.
        if (shared->tasks.empty()) return;
        Task next = std::move(shared->tasks.front());
        shared->tasks.pop_front();
        shared->busy = true;
        // Copied under the lock so SetBeforeTask may replace the hook while a task runs.
        const std::function<void()> before = shared->beforeTask;
        lock.unlock();
        if (before) before();
        Then then = next();
        lock.lock();
        // Read under the lock because End clears post when it abandons a busy task.
        if (then && shared->post) shared->post(std::move(then));
        shared->busy = false;
        shared->changed.notify_all();
      }
    });
    return;
  } catch (const std::system_error&) {
    // No thread to be had: run here, as before (the next task tries again).
  }
  // Drains the whole queue on the caller's thread with the same post handling, but without the
  // beforeTask hook.
  std::unique_lock lock(shared_->mutex);
  while (!shared_->tasks.empty()) {
    Task next = std::move(shared_->tasks.front());
    shared_->tasks.pop_front();
    shared_->busy = true;
    lock.unlock();
    Then then = next();
    lock.lock();
    if (then && shared_->post) shared_->post(std::move(then));
    shared_->busy = false;
  }
  shared_->changed.notify_all();
}

size_t FileTaskThread::Pending() const {
  const std::lock_guard lock(shared_->mutex);
  // The running task counts, so one task just dequeued still reports 1.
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
  const auto idle = [this] { return shared_->tasks.empty() && !shared_->busy; };
  if (deadline == std::chrono::steady_clock::time_point::max()) {
    shared_->changed.wait(lock, idle);  // wait_until with no bound overflows
  } else {
    shared_->changed.wait_until(lock, deadline, idle);
  }
  // For example, a deadline of now with three queued and one running returns 3 and leads to a
  // detach.
  const int dropped = static_cast<int>(shared_->tasks.size());
  shared_->tasks.clear();
  const bool busy = shared_->busy;
  // Keeps the abandoned task from posting into a window that may be gone.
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

}  // namespace quelvar::platform
