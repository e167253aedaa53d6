#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/TreeRegistry.h"

namespace quelvar::platform {

// Larger tree files are taken as damaged, and a tree that would grow larger is not saved.
inline constexpr std::size_t kMaxRegistryFileSize = 64 * 1024 * 1024;

// The persistent registry. Each application tree "\SOFTWARE\<App>" is one REGEDIT4 file
// "<dir>/SOFTWARE/<App>.reg", loaded on first use and replaced atomically on every save
// under the lock "<App>.reg.lock", so instances on different trees run side by side.
// A tree belongs to one FileRegistry at a time: the files are not merged on save.
//
// A save never waits on the disk: the tree's text is made on the caller's thread and
// handed to the store's settings writer, a thread of its own that takes the lock,
// replaces the file and syncs it, in the order the texts came; a newer text of a tree
// replaces an older one not yet written, so a tree is never written older after newer.
// Reads see the tree in memory, written or not. A write that fails is added to the
// problems and told by the problem notice (once, until a write of that tree works
// again), and the tree is saved again at its next write or flush. Flush waits until
// every text handed over is written; the destructor writes the last text of every tree.
//
// A tree whose file cannot be read or parsed starts empty; the file is renamed to
// "<App>.reg.bad" (or .bad1, ...) and TakeProblems() says so. When it cannot be renamed
// it is left alone and saves of that tree fail.
class FileRegistry final : public TreeRegistry {
 public:
  explicit FileRegistry(std::filesystem::path dir);
  // Hands over what a forgotten batch left unsaved (not again a save that failed) and
  // waits until the writer has written every text.
  ~FileRegistry() override;
  FileRegistry(const FileRegistry&) = delete;
  FileRegistry& operator=(const FileRegistry&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }

  bool Flush() override;

  // Called on the writer before each write, with the tree's name: a test holds the
  // writer there, as a hung disk would. Set before the first save.
  void SetWriteGateForTesting(std::function<void(std::string_view tree)> gate) { gate_ = std::move(gate); }

 protected:
  void LoadTree(AppTree& tree) override;
  bool SaveTree(AppTree& tree) override;
  bool SaveOwed(const AppTree& tree) override;
  std::vector<std::string> StoredTreeNames() override;

 private:
  // One tree's text as handed to the writer.
  struct TreeText {
    std::string name;
    bool exists = false;  // false: the tree was deleted, its file goes
    std::string text;
  };
  // What the store knows of a tree's file; guarded by mutex_.
  struct StoredFile {
    std::string name;                   // tree name of the file on disk, empty when there is none
    bool blocked = false;               // a damaged file that could not be set aside is in the way
    std::optional<TreeText> unwritten;  // the newest text handed over, not yet taken
    std::string failure;                // why its last write failed, empty when it worked
    bool failureSaid = false;           // that failure was told by the notice
  };

  bool SaveProblem(const AppTree& tree, const std::string& why);
  // The writer's thread; writes until stopped and nothing is left.
  void WriteAll();
  // Writes the oldest text waiting; `lock` is released meanwhile.
  void WriteNext(std::unique_lock<std::mutex>& lock);
  // The file operations of one write; `storedName` is the file's tree name before and after.
  bool WriteTree(const TreeText& tree, std::string& storedName, std::string& error);
  bool RemoveStoredFile(std::string& storedName, std::string& error);

  std::filesystem::path dir_;
  std::filesystem::path softwareDir_;
  std::function<void(std::string_view)> gate_;

  std::mutex mutex_;
  std::map<std::string, StoredFile> files_;  // by folded tree name
  std::deque<std::string> queue_;            // folded names whose text waits, oldest first
  bool writing_ = false;                     // the writer is at work on a text taken
  bool stopping_ = false;
  bool ending_ = false;           // the destructor runs: no save that failed is tried again
  std::condition_variable work_;  // the writer waits for a text or the stop
  std::condition_variable idle_;  // Flush waits for the writer to be done
  std::thread writer_;
};

// $QUELVAR_REGISTRY_DIR when set, else ~/.config/quelvar/registry; empty when neither
// that variable nor a home directory is known.
std::filesystem::path DefaultRegistryDir();

}  // namespace quelvar::platform
