#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quelvar::platform {

// What this process changes among the entries of a directory (a name made,
// renamed or removed), kept for whoever follows the directory by its
// modification time alone (no inotify: a network share, the watch limits
// reached). The process's own changes move that time too, and must not be
// taken for another's: each goes through an OwnDirectoryChange, and every
// ledger of the directory learns the names it touched and, when the
// directory's time before it was the one the ledger knew, its time after it.
// A change of another made in the very tick of the file system's clock that
// follows one of ours leaves the time as it was; the ledger's user looks
// again now and then for that. Thread-safe.
class DirectoryLedger {
 public:
  // `directory` absolute; "/dir", "/dir/" and "/a/../dir" are one.
  explicit DirectoryLedger(const std::filesystem::path& directory);
  ~DirectoryLedger();
  DirectoryLedger(const DirectoryLedger&) = delete;
  DirectoryLedger& operator=(const DirectoryLedger&) = delete;

  struct Look {
    bool exists = false;  // the directory could be read with stat
    struct stat dir {};
    // Its time is not the one known: changed by another since (or never known).
    bool othersChanged = true;
    std::vector<std::string> ownNames;  // names this process changed since the last look
    bool ownNamesLost = false;          // more than a ledger keeps: list the directory again
    bool ownChanged = false;            // this process changed the directory since the last look
  };
  // The directory now, and what this process did to it since the last look.
  Look Take();
  // Just before the directory is listed: its time now is the one known, and
  // the names this process changed so far are in the listing. False when the
  // directory cannot be read with stat.
  bool StartListing(struct stat& dir);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// One change of this process to the entries of a directory, between the
// construction and Done (or the end of its life): every ledger of the
// directory is held meanwhile, so that changes of the process's threads are
// told one at a time.
class OwnDirectoryChange {
 public:
  explicit OwnDirectoryChange(const std::filesystem::path& directory);
  ~OwnDirectoryChange();
  OwnDirectoryChange(const OwnDirectoryChange&) = delete;
  OwnDirectoryChange& operator=(const OwnDirectoryChange&) = delete;
  // The change was made (or tried); `names` are the entries it may have touched.
  void Done(std::initializer_list<std::string_view> names);

 private:
  std::string directory_;
  std::vector<std::shared_ptr<DirectoryLedger::State>> ledgers_;
  std::vector<bool> clean_;
  bool done_ = false;
};

// The same as a call: removes `path` (unlink) as a change of this process; 0
// or the errno.
int UnlinkOwnEntry(const std::filesystem::path& path);

}  // namespace quelvar::platform
