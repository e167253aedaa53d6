#include "platform/DirectoryLedger.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

namespace quelvar::platform {

namespace {

// The names a ledger keeps between two looks; past them the user lists the
// directory again (a directory whose ledger is never looked at costs no
// more than this).
constexpr size_t kMaxLedgerNames = 4096;

std::string DirectoryKey(const std::filesystem::path& directory) {
  std::filesystem::path path = directory.lexically_normal();
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
  return path.string();
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

struct DirectoryLedger::State {
  std::string directory;
  std::mutex mutex;  // held across each own change, and while looked at
  bool knownValid = false;
  timespec known{};  // the directory's time as its ledger's user knows it
  std::vector<std::string> names;
  bool namesLost = false;
  bool changed = false;
};

namespace {

// The ledgers of each directory. A change in progress holds its ledgers'
// states, so one dropped meanwhile stays until the change is done.
struct Ledgers {
  std::mutex mutex;
  std::map<std::string, std::vector<std::weak_ptr<DirectoryLedger::State>>> byDirectory;
};

Ledgers& AllLedgers() {
  static Ledgers* ledgers = new Ledgers;  // never destroyed: a thread may change a file at exit
  return *ledgers;
}

}  // namespace

DirectoryLedger::DirectoryLedger(const std::filesystem::path& directory) : state_(std::make_shared<State>()) {
  state_->directory = DirectoryKey(directory);
  Ledgers& all = AllLedgers();
  std::lock_guard lock(all.mutex);
  all.byDirectory[state_->directory].push_back(state_);
}

DirectoryLedger::~DirectoryLedger() {
  Ledgers& all = AllLedgers();
  std::lock_guard lock(all.mutex);
  const auto it = all.byDirectory.find(state_->directory);
  if (it == all.byDirectory.end()) return;
  std::erase_if(it->second, [&](const std::weak_ptr<State>& s) { return s.expired() || s.lock() == state_; });
  if (it->second.empty()) all.byDirectory.erase(it);
}

DirectoryLedger::Look DirectoryLedger::Take() {
  Look look;
  std::lock_guard lock(state_->mutex);
  look.exists = ::stat(state_->directory.c_str(), &look.dir) == 0;
  look.othersChanged = !(look.exists && state_->knownValid && SameTime(look.dir.st_mtim, state_->known));
  look.ownNames = std::exchange(state_->names, {});
  look.ownNamesLost = std::exchange(state_->namesLost, false);
  look.ownChanged = std::exchange(state_->changed, false);
  return look;
}

bool DirectoryLedger::StartListing(struct stat& dir) {
  std::lock_guard lock(state_->mutex);
  state_->names.clear();
  state_->namesLost = false;
  state_->changed = false;
  state_->knownValid = ::stat(state_->directory.c_str(), &dir) == 0;
  state_->known = dir.st_mtim;
  return state_->knownValid;
}

OwnDirectoryChange::OwnDirectoryChange(const std::filesystem::path& directory) {
  {
    Ledgers& all = AllLedgers();
    std::lock_guard lock(all.mutex);
    if (all.byDirectory.empty()) return;
    const auto it = all.byDirectory.find(DirectoryKey(directory));
    if (it == all.byDirectory.end()) return;
    for (const auto& weak : it->second) {
      if (auto state = weak.lock()) ledgers_.push_back(std::move(state));
    }
  }
  if (ledgers_.empty()) return;
  // Held in the order they were made, by every change alike.
  for (const auto& state : ledgers_) state->mutex.lock();
  directory_ = ledgers_.front()->directory;
  struct stat dir {};
  const bool exists = ::stat(directory_.c_str(), &dir) == 0;
  for (const auto& state : ledgers_) {
    clean_.push_back(exists && state->knownValid && SameTime(dir.st_mtim, state->known));
  }
}

OwnDirectoryChange::~OwnDirectoryChange() { Done({}); }

void OwnDirectoryChange::Done(std::initializer_list<std::string_view> names) {
  if (done_ || ledgers_.empty()) {
    done_ = true;
    return;
  }
  done_ = true;
  struct stat dir {};
  const int saved = errno;  // the caller reads the change's errno after this
  const bool exists = ::stat(directory_.c_str(), &dir) == 0;
  errno = saved;
  for (size_t i = 0; i < ledgers_.size(); ++i) {
    DirectoryLedger::State& state = *ledgers_[i];
    // Only a time that moved from the known one by this change alone is known now.
    if (clean_[i] && exists) state.known = dir.st_mtim;
    state.changed = true;
    for (const std::string_view name : names) {
      if (state.names.size() >= kMaxLedgerNames) {
        state.namesLost = true;
        break;
      }
      state.names.emplace_back(name);
    }
  }
  for (auto it = ledgers_.rbegin(); it != ledgers_.rend(); ++it) (*it)->mutex.unlock();
}

int UnlinkOwnEntry(const std::filesystem::path& path) {
  OwnDirectoryChange change(path.parent_path());
  const int result = ::unlink(path.c_str()) == 0 ? 0 : errno;
  change.Done({path.filename().native()});
  return result;
}

}  // namespace quelvar::platform
