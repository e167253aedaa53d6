#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/DirectoryLedger.h"

namespace quelvar {

// A regular file named like a record whose header pruning trusts enough to
// delete the file by it, with the moment its header's start time stands for
// (RecordPruneTime: a UTC day count, the file's time telling the repeated
// hour's two apart).
struct IndexedRecord {
  double startTime = 0;
  std::string name;
};
// By start time, then by name; a start time that is not a number last.
struct ByStartTime {
  bool operator()(const IndexedRecord& a, const IndexedRecord& b) const;
};
using IndexedRecords = std::set<IndexedRecord, ByStartTime>;

// What one directory holds of record files ("F" + 14 characters + ".DAT"),
// read once and then kept true: by what this program writes and deletes, and
// by what others do (another instance, the user, a file manager), so that no
// use of it reads every header again, nor, in the steady state, lists the
// directory. Watched through inotify, a changed name's entry is looked at
// once; an overflow of the event queue reads the directory again (headers
// only of files that changed). Where inotify cannot be had or tells nothing
// of other machines (network and FUSE file systems), the directory's
// modification time tells: this program's own changes (AtomicFile's and the
// index's, told through a DirectoryLedger) are taken in by name and do not
// count; a time they do not explain is another's change, and the directory
// is listed again (only new files' headers read), as it is now and then
// after changes of its own (another's change in the same tick of the file
// system's clock leaves the time as it was). A small directory is listed at
// once; a larger one at most once per kRelistCostShare times its last
// listing's length, and until then pruning deletes nothing, since another's
// deletion may have made its count too high. Thread-safe: every use holds
// the index's lock and first takes in what changed since the last.
class RecordFileIndex {
 public:
  using Clock = std::function<double()>;
  using Note = std::function<void(const std::string& line)>;
  // `seconds`: a steady clock in seconds that paces the listings (the
  // steady clock when empty); `note` is told, once, why the directory is
  // not watched.
  RecordFileIndex(std::string directory, bool watch, Clock seconds = {}, Note note = {});
  ~RecordFileIndex();
  RecordFileIndex(const RecordFileIndex&) = delete;
  RecordFileIndex& operator=(const RecordFileIndex&) = delete;

  const std::string& Directory() const { return directory_; }
  // Whether changes are seen through inotify (else by the directory's time).
  bool Watching();
  // How many times the directory was listed (tests and benchmarks).
  size_t Listings();

  // The names of the form from `from` on, in name order, each with whether it
  // is a regular file (a link or a folder of such a name is no record), for as
  // long as `visit` returns true.
  void VisitNamesFrom(const std::string& from, const std::function<bool(const std::string&, bool regular)>& visit);

  // Chooses up to `count` of `records` to delete, passing over the names
  // `passOver` gives.
  using ChooseFn = std::function<std::vector<std::string>(const IndexedRecords& records, size_t count,
                                                          const std::function<bool(const std::string&)>& passOver)>;
  // Deletes what `choose` chooses until at most `keep` regular files named
  // like records remain, never `kept` (a name). A chosen file is looked at
  // again just before it goes: one that is not what the index held is taken
  // in anew and chosen again or not. Returns the number deleted. `tried`, when
  // given, hears of each file whose deletion was tried: the errno, 0 when it
  // went (a file gone already is not told of).
  using TriedFn = std::function<void(const std::string& name, int error)>;
  int DeleteSurplus(size_t keep, const std::string& kept, const ChooseFn& choose, const TriedFn& tried = {});

 private:
  struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    bool operator==(const Identity& o) const;
  };
  struct Entry {
    bool regular = false;
    bool trusted = false;  // a header pruning may trust enough to delete the file by
    double startTime = 0;
    Identity identity;
  };

  void Refresh();
  // Refresh where the directory's time tells.
  void RefreshByTime();
  void Load();
  void Rescan(bool thorough);
  bool RelistDue() const;
  void DrainEvents();
  // Takes the name in as it is on disk now; its header read again when
  // `reread`, else only when the file is not the one indexed.
  void Update(const std::string& name, bool reread);
  void Set(const std::string& name, const Entry& entry);
  void Erase(const std::string& name);
  void CloseWatch();
  // Why the directory cannot be watched; empty when it can (inotify_ open).
  std::string Watch();

  const std::string directory_;
  const bool watch_;
  const Clock seconds_;
  const Note note_;
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;  // every name of the form the directory holds
  IndexedRecords records_;                // the entries pruning may delete
  size_t regularFiles_ = 0;
  bool loaded_ = false;
  dev_t dirDev_ = 0;
  ino_t dirIno_ = 0;
  int inotify_ = -1;
  bool unwatchedSaid_ = false;
  // Unwatched: this program's own changes, and what is still to be listed.
  std::unique_ptr<platform::DirectoryLedger> ledger_;
  bool othersChanged_ = false;  // a change of another since the last listing
  bool unsure_ = false;         // another's change may hide behind one of the same tick
  size_t listings_ = 0;
  size_t listedNames_ = 0;  // entries of the last listing, of any name
  double listedAt_ = 0;     // when the last listing ended (seconds_)
  double listingTook_ = 0;
};

// The run log's line of a save directory that is not watched, and why.
std::string UnwatchedDirectoryLogText(const std::string& directory, const std::string& reason);

// The indexes of the directories records are written into, one each; shared
// by the writer threads and the manual saves (thread-safe). `now` is the clock
// pruning compares start times with (a day count); `watch` false takes the
// directory's time alone, as where inotify cannot be had; `seconds` paces
// the listings of unwatched directories (RecordFileIndex).
class RecordFileIndexes {
 public:
  using Clock = std::function<double()>;
  explicit RecordFileIndexes(Clock now = {}, bool watch = true, Clock seconds = {});
  // Where an index says why its directory is not watched (the run log);
  // called on the thread that uses the index. Set before the first use.
  void SetNote(RecordFileIndex::Note note);
  // `directory` (absolute); "/dir", "/dir/" and "/a/../dir" are one.
  RecordFileIndex& Of(const std::string& directory);
  double Now() const { return now_(); }

 private:
  Clock now_;
  const bool watch_;
  const Clock seconds_;
  RecordFileIndex::Note note_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<RecordFileIndex>> indexes_;
};

}  // namespace quelvar
