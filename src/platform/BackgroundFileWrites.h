#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace quelvar::platform {

// Files the program's end writes into folders that may be slow or hung (the save
// directory on a share or a USB stick), written whole or not at all
// (WriteUserFileAtomically) on a thread of their own, in the order given: the caller
// goes on, and the settings written after it do not wait behind a hung folder. A
// failure keeps the file as it was. Wait() waits until every file handed over is done;
// the owner calls it within the end's bound (EndDeadline), which a hung folder runs out.
class BackgroundFileWrites {
 public:
  BackgroundFileWrites() = default;
  // Waits for every file handed over and joins the thread.
  ~BackgroundFileWrites();
  BackgroundFileWrites(const BackgroundFileWrites&) = delete;
  BackgroundFileWrites& operator=(const BackgroundFileWrites&) = delete;

  // A relative path is taken from the working directory of now.
  void Write(const std::filesystem::path& path, std::string bytes);
  void Wait();

  // Called on the thread before each file: a test holds it there, as a hung folder would.
  void SetGateForTesting(std::function<void()> gate) { gate_ = std::move(gate); }

 private:
  void Run();
  void WriteNext(std::unique_lock<std::mutex>& lock);

  std::function<void()> gate_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable idle_;
  std::deque<std::pair<std::filesystem::path, std::string>> queue_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace quelvar::platform
