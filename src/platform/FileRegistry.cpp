/*
 * Keeps each application tree in its own file under SOFTWARE and writes those files on a thread of
 * its own. LoadTree parses a tree's file, or sets a damaged file aside and reports it. SaveTree
 * makes the text on the caller's thread, then queues it by folded name. WriteNext takes the oldest
 * queued text, writes or removes the file under its lock with the mutex released, and records any
 * failure. Flush and the destructor wait for that queue to drain. files_ entries are never erased,
 * so references into them stay valid across unlocks.
 */
#include "platform/FileRegistry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/RegFileFormat.h"
#include "platform/RegistryFiles.h"
#include "platform/RegistryNames.h"

namespace quelvar::platform {

FileRegistry::FileRegistry(std::filesystem::path dir) : dir_(std::move(dir)), softwareDir_(dir_ / "SOFTWARE") {}

FileRegistry::~FileRegistry() {
  {
    const std::lock_guard lock(mutex_);
    // Set before SaveChanges, so SaveOwed answers false and a save that failed is not tried again
    // here.
    ending_ = true;
  }
  SaveChanges();
  {
    const std::lock_guard lock(mutex_);
    // Set only after SaveChanges has handed over the last texts. The writer returns only once the
    // queue is empty.
    stopping_ = true;
  }
  work_.notify_all();
  // The writer leaves once every text is written.
  if (writer_.joinable()) writer_.join();
}

std::vector<std::string> FileRegistry::StoredTreeNames() { return ListTreeFiles(softwareDir_); }

void FileRegistry::LoadTree(AppTree& tree) {
  // The folded name is the key, so names differing only in case share one entry.
  const std::string folded = FoldCase(tree.name);
  const auto found = FindTreeFile(softwareDir_, tree.name);
  if (!found) return;
  const auto file = TreeFilePath(softwareDir_, *found);
  const TreeFileText read = ReadTreeFile(file, kMaxRegistryFileSize);
  std::string trouble;
  switch (read.status) {
    case TreeFileText::Status::Missing:
      return;
    case TreeFileText::Status::Ok: {
      std::string error;
      if (ParseRegFile(read.text, *found, tree.root, error)) {
        tree.exists = true;
        tree.name = *found;
        const std::lock_guard lock(mutex_);
        files_[folded].name = *found;
        return;
      }
      // A parse that failed may have filled part of the tree; it is cleared, so the tree starts
      // empty.
      tree.root.Clear();
      trouble = "已损坏(" + error + ")";
      break;
    }
    case TreeFileText::Status::TooLarge:
      trouble = "已损坏(大于 " + std::to_string(kMaxRegistryFileSize >> 20) + " MiB)";
      break;
    case TreeFileText::Status::Unreadable:
      trouble = "无法读取(" + read.error + ")";
      break;
  }
  // Keep the damaged file for a look later, out of the way of the next save. The lock is
  // best effort: without it the rename is still safe, only not shielded from a saver.
  std::string error;
  // Held while renaming, so a saver of this tree waits until the file is out of the way.
  FileLock lock(TreeLockPath(softwareDir_, *found), error);
  if (const auto aside = SetAside(file, error)) {
    AddProblem("设置文件 " + file.string() + " " + trouble + "; 已另存为 " + aside->string() + ", 使用默认设置");
    return;
  }
  {
    const std::lock_guard guard(mutex_);
    StoredFile& stored = files_[folded];
    stored.name = *found;
    // With blocked set, every later SaveTree of this tree refuses, and the damaged file stays.
    stored.blocked = true;
  }
  AddProblem("设置文件 " + file.string() + " " + trouble + "; 无法另存(" + error + "), 故保持原样, 对 " + *found +
             " 的修改将不会保存; 使用默认设置");
}

bool FileRegistry::SaveProblem(const AppTree& tree, const std::string& why) {
  AddProblem("设置 " + tree.name + " 未保存: " + why);
  return false;
}

bool FileRegistry::SaveTree(AppTree& tree) {
  const std::string folded = FoldCase(tree.name);
  std::string blockedBy;
  {
    const std::lock_guard lock(mutex_);
    const StoredFile& stored = files_[folded];
    if (stored.blocked) blockedBy = stored.name;
  }
  if (!blockedBy.empty()) {
    return SaveProblem(tree, "其损坏的文件 " + TreeFilePath(softwareDir_, blockedBy).string() + " 无法另存");
  }
  // The text is made here, from the tree in memory; only the disk waits for the writer.
  TreeText text{tree.name, tree.exists, {}};
  if (tree.exists) {
    text.text = FormatRegFile(tree.name, tree.root);
    if (text.text.size() > kMaxRegistryFileSize) {
      return SaveProblem(tree, "它将大于 " + std::to_string(kMaxRegistryFileSize >> 20) + " MiB");
    }
  }
  std::unique_lock lock(mutex_);
  StoredFile& stored = files_[folded];
  // A text already waiting is replaced in place and keeps its queue position. Example: saves of A,
  // B, then A again before the writer runs queue A then B, and A's write uses its newest text.
  const bool waiting = stored.unwritten.has_value();
  stored.unwritten = std::move(text);
  if (!waiting) queue_.push_back(folded);
  // The writer starts at the first save, and never once the destructor has set stopping_.
  if (!writer_.joinable() && !stopping_) {
    try {
      writer_ = std::thread([this] { WriteAll(); });
    } catch (const std::system_error&) {
      // No thread to be had: written below, on the caller's thread.
    }
  }
  if (writer_.joinable()) {
    lock.unlock();
    work_.notify_one();
    return true;
  }
  while (!queue_.empty()) WriteNext(lock);
  return stored.failure.empty();
}

bool FileRegistry::SaveOwed(const AppTree& tree) {
  const std::lock_guard lock(mutex_);
  if (ending_) return false;
  const auto it = files_.find(FoldCase(tree.name));
  // Owed means the last write failed and no newer text waits to retry it.
  return it != files_.end() && !it->second.failure.empty() && !it->second.unwritten;
}

bool FileRegistry::Flush() {
  bool ok = SaveChanges();
  std::vector<std::string> failures;
  {
    std::unique_lock lock(mutex_);
    // An empty queue alone is not enough, because the writer may still be writing the text it
    // took.
    idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
    for (const auto& [folded, stored] : files_) {
      if (!stored.failure.empty()) failures.push_back(stored.failure);
    }
  }
  // Said again, though the notice told them: the caller of Flush reports what failed.
  for (std::string& failure : failures) AddProblem(std::move(failure));
  return ok && failures.empty();
}

void FileRegistry::WriteAll() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // The wait ended with an empty queue only because stopping_ is set.
    if (queue_.empty()) return;  // stopped, and nothing is left
    WriteNext(lock);
  }
}

void FileRegistry::WriteNext(std::unique_lock<std::mutex>& lock) {
  const std::string folded = std::move(queue_.front());
  queue_.pop_front();
  StoredFile& stored = files_[folded];  // entries are never erased: the reference holds
  const TreeText text = std::move(*stored.unwritten);
  stored.unwritten.reset();
  std::string storedName = stored.name;
  // Marks the taken text, so Flush cannot return between the pop and the write.
  writing_ = true;
  // Released for the disk work, so saves keep queueing while a write hangs.
  lock.unlock();
  if (gate_) gate_(text.name);
  std::string error;
  const bool written = WriteTree(text, storedName, error);
  lock.lock();
  stored.name = storedName;
  std::string toSay;
  if (written) {
    stored.failure.clear();
    stored.failureSaid = false;
  } else {
    std::string failure = "设置 " + text.name + " 未保存: " + error;
    // A failure that repeats at every save is told once, until a save works again.
    if (!stored.failureSaid || failure != stored.failure) toSay = failure;
    stored.failure = std::move(failure);
    stored.failureSaid = true;
  }
  if (!toSay.empty()) {
    lock.unlock();
    // The problem is handed on without the registry's lock held.
    AddLateProblem(std::move(toSay));
    lock.lock();
  }
  writing_ = false;
  idle_.notify_all();
}

bool FileRegistry::RemoveStoredFile(std::string& storedName, std::string& error) {
  FileLock lock(TreeLockPath(softwareDir_, storedName), error);
  if (!lock.Held() || !RemoveFileDurably(TreeFilePath(softwareDir_, storedName), error)) return false;
  storedName.clear();
  return true;
}

bool FileRegistry::WriteTree(const TreeText& tree, std::string& storedName, std::string& error) {
  // A deleted tree with no file on disk is already done; otherwise its file is removed.
  if (!tree.exists) return storedName.empty() || RemoveStoredFile(storedName, error);
  std::error_code ec;
  std::filesystem::create_directories(softwareDir_, ec);
  if (ec) {
    error = "无法建立 " + softwareDir_.string() + " (" + ec.message() + ")";
    return false;
  }
  {
    FileLock lock(TreeLockPath(softwareDir_, tree.name), error);
    if (!lock.Held() || !WriteFileAtomically(TreeFilePath(softwareDir_, tree.name), tree.text, error)) return false;
  }
  // Deleted and created again with other case: the file under the old name must go.
  if (!storedName.empty() && storedName != tree.name && !RemoveStoredFile(storedName, error)) return false;
  storedName = tree.name;
  return true;
}

std::filesystem::path DefaultRegistryDir() {
  if (const char* dir = std::getenv("QUELVAR_REGISTRY_DIR"); dir && *dir) return dir;
  std::filesystem::path home;
  if (const char* env = std::getenv("HOME"); env && *env) {
    home = env;
  } else {
    char buffer[4096];
    passwd entry{};
    passwd* result = nullptr;
    // With HOME unset or empty, the home directory comes from the password database.
    if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &result) == 0 && result && result->pw_dir) {
      home = result->pw_dir;
    }
  }
  if (home.empty()) return {};
  return home / ".config" / "quelvar" / "registry";
}

}  // namespace quelvar::platform
