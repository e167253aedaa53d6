/*
 * Queues whole-file writes and performs them one at a time, in the order given, through
 * WriteUserFileAtomically on a worker thread that the first Write starts. The queue and the
 * writing_ flag are shared under mutex_, and WriteNext releases the lock during each write so that
 * a slow folder does not hold up callers. If no thread can be started, Write drains the queue
 * itself on the caller's thread.
 */
#include "platform/BackgroundFileWrites.h"

#include <system_error>

#include "platform/AtomicFile.h"

namespace quelvar::platform {

BackgroundFileWrites::~BackgroundFileWrites() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void BackgroundFileWrites::Write(const std::filesystem::path& path, std::string bytes) {
  std::error_code ec;
  // The path is resolved now, because the worker writes later and the working directory may have
  // changed by then.
  std::filesystem::path target = std::filesystem::absolute(path, ec);
  if (ec) target = path;
  std::unique_lock lock(mutex_);
  queue_.emplace_back(std::move(target), std::move(bytes));
  if (!thread_.joinable() && !stopping_) {
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      // No thread to be had: written here, as before.
    }
  }
  if (thread_.joinable()) {
    lock.unlock();
    work_.notify_one();
    return;
  }
  while (!queue_.empty()) WriteNext(lock);
}

void BackgroundFileWrites::Wait() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void BackgroundFileWrites::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // The loop wakes on stopping_ but returns only when the queue is empty, so every queued file
    // is still written.
    if (queue_.empty()) return;  // stopped, and nothing is left
    WriteNext(lock);
  }
}

void BackgroundFileWrites::WriteNext(std::unique_lock<std::mutex>& lock) {
  auto [path, bytes] = std::move(queue_.front());
  queue_.pop_front();
  // The flag covers the time the item is neither queued nor done, so that Wait does not return
  // early.
  writing_ = true;
  lock.unlock();
  if (gate_) gate_();
  std::string error;
  WriteUserFileAtomically(path, bytes, error);  // a failure keeps the file as it was
  lock.lock();
  writing_ = false;
  idle_.notify_all();
}

}  // namespace quelvar::platform
