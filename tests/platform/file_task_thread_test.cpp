// The window's file work on a thread of its own: in order, its outcome
// posted back, never waited for while the program runs, and the end bounded
// whatever the disk does.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ThreadGateForTest.h"
#include "platform/FileTaskThread.h"

namespace quelvar::platform {
namespace {

// Stands for the window's thread: what the tasks post waits here until run.
struct PostedToWindow {
  std::mutex mutex;
  std::vector<std::function<void()>> posted;
  FileTaskThread::Post Post() {
    return [this](FileTaskThread::Then then) {
      const std::lock_guard lock(mutex);
      posted.push_back(std::move(then));
    };
  }
  size_t RunAll() {
    std::vector<std::function<void()>> now;
    {
      const std::lock_guard lock(mutex);
      now.swap(posted);
    }
    for (auto& then : now) then();
    return now.size();
  }
};

TEST(FileTaskThread, TasksRunInTheirOrderOffTheCallersThreadAndTheirOutcomesArePosted) {
  PostedToWindow window;
  FileTaskThread tasks(window.Post());
  ThreadGate disk;
  tasks.SetBeforeTask(disk.Hook());
  std::vector<int> done;  // written by the tasks one at a time, read after Join
  std::vector<int> said;  // on this thread only
  for (int i = 0; i < 3; ++i) {
    tasks.Start([&done, &said, i]() -> FileTaskThread::Then {
      done.push_back(i);
      return [&said, i] { said.push_back(i); };
    });
  }
  // The disk holds the first: the caller was not held.
  disk.WaitUntilHeld();
  EXPECT_EQ(tasks.Pending(), 3u);
  EXPECT_EQ(window.RunAll(), 0u);
  disk.Open();
  tasks.Join();
  EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(said.empty());  // only on the window's thread
  EXPECT_EQ(window.RunAll(), 3u);
  EXPECT_EQ(said, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(tasks.Pending(), 0u);
}

TEST(FileTaskThread, TheEndWaitsOnlyUntilItsDeadlineDropsWhatWasNotBegunAndPostsNothingMore) {
  PostedToWindow window;
  ThreadGate disk;
  // Set by the task held in the disk once it is past the gate: the thread,
  // left to itself at the end, then touches nothing of this test's.
  auto firstDone = std::make_shared<std::promise<void>>();
  std::future<void> firstFinished = firstDone->get_future();
  int dropped = -1;
  {
    FileTaskThread tasks(window.Post());
    tasks.SetBeforeTask(disk.Hook());
    tasks.Start([firstDone]() -> FileTaskThread::Then {
      firstDone->set_value();
      return [] {};
    });
    for (int i = 0; i < 2; ++i) {
      tasks.Start([]() -> FileTaskThread::Then { return [] {}; });
    }
    disk.WaitUntilHeld();
    // A hung share: the first task never comes back before the deadline.
    dropped = tasks.End(std::chrono::steady_clock::now() + std::chrono::milliseconds(1));
    tasks.Start([]() -> FileTaskThread::Then { return [] {}; });  // after the end: dropped
    EXPECT_EQ(tasks.Pending(), 1u);
  }
  EXPECT_EQ(dropped, 2);
  // The share answers after the end: the task finishes on its own thread
  // and posts nothing to a window that may be gone.
  disk.Open();
  firstFinished.wait();
  EXPECT_EQ(window.RunAll(), 0u);
}

TEST(FileTaskThread, AnEndWithNothingInTheDiskJoinsAtOnce) {
  PostedToWindow window;
  FileTaskThread tasks(window.Post());
  tasks.Start([]() -> FileTaskThread::Then { return [] {}; });
  tasks.Join();
  EXPECT_EQ(tasks.End(std::chrono::steady_clock::time_point::max()), 0);
  EXPECT_EQ(window.RunAll(), 1u);
}

}  // namespace
}  // namespace quelvar::platform
