#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quelvar::platform {

// Replaces `target` with `data` so that, whatever happens meanwhile (a crash, a kill, a
// full disk), the target is always either the previous file whole or the new one whole:
// the data goes to "<target>.tmp" in the same directory, is fsynced and renamed over the
// target, then the directory is fsynced. The caller holds a lock that keeps other writers
// of this target out, since they would share the temporary file. False with `error` set
// when any step failed; the temporary file is then removed.
bool WriteFileAtomically(const std::filesystem::path& target, std::string_view data, std::string& error);

// The same for a path the user chose: the temporary file gets a name no one
// else uses ("<target>.tmp-<pid>-<n>", created exclusively), so a user's own
// "<name>.tmp" or a second writer is never clobbered, and no lock is needed.
bool WriteUserFileAtomically(const std::filesystem::path& target, std::string_view data, std::string& error);

// Creates a new file from `buffers`, written one after another (no copy of them is
// made), and never replaces an existing file: it appears in `directory` whole under
// the first of nameAt(0) .. nameAt(names - 1) that no file has, or not at all. The
// temporary file beside it is named like WriteUserFileAtomically's after nameAt(0).
// `published` gets the name as soon as the file has it. False with `error` set when
// every name is taken or any step failed; the temporary file is then removed (a
// failed directory sync after publishing leaves the complete file in place).
bool CreateFileAtomically(const std::filesystem::path& directory, const std::function<std::string(int)>& nameAt,
                          int names, std::span<const std::string_view> buffers, std::string& published,
                          std::string& error);

// A new file in two steps: written whole under a temporary name, then given
// a name no file has. Between the two the caller may wait for its turn to
// name it (the slow writing need not). The temporary file is named like
// WriteUserFileAtomically's after `tempBase`; dropped unpublished, it is removed.
// It stays open and locked from before its temporary name exists until it has
// its final name or is removed, so that no clean-up of another process takes
// it (HoldAbandonedTemporaryFile), whatever the number in its name says.
class NewFileDraft {
 public:
  NewFileDraft() = default;
  ~NewFileDraft();
  NewFileDraft(const NewFileDraft&) = delete;
  NewFileDraft& operator=(const NewFileDraft&) = delete;

  // Writes and syncs `buffers` into the temporary file in `directory`; false
  // with `error` set (and nothing left behind) when any step failed. Without
  // `sync` the data is left to the page cache (a shut-down's drafts: they
  // outlive a killed process, and whoever names them syncs them first).
  bool Write(const std::filesystem::path& directory, const std::string& tempBase,
             std::span<const std::string_view> buffers, std::string& error, bool sync = true);
  // Gives the written file the first of nameAt(0) .. nameAt(names - 1) that
  // no file has, as CreateFileAtomically does; a file written without sync
  // is synced first.
  bool Publish(const std::function<std::string(int)>& nameAt, int names, std::string& published, std::string& error);
  // Gives the written, unpublished file up without removing it: it stays
  // under its temporary name, unlocked, for a later recovery. Its name.
  std::string Leave();

 private:
  std::filesystem::path directory_;
  std::filesystem::path temp_;  // written, not yet published
  int fd_ = -1;                 // open on temp_, holding its lock
  bool synced_ = false;         // its data is on the disk
};

// A file the user chose, written piece by piece as its content is made, that
// appears whole or not at all: the pieces go to a temporary file named like
// WriteUserFileAtomically's, which Commit syncs and renames over the target.
// Dropped without a successful Commit, the temporary file is removed and the
// target is left as it was. Pieces are gathered in memory up to a buffer's
// size before each write.
class StreamedUserFile {
 public:
  explicit StreamedUserFile(std::filesystem::path target);
  ~StreamedUserFile();
  StreamedUserFile(const StreamedUserFile&) = delete;
  StreamedUserFile& operator=(const StreamedUserFile&) = delete;

  // Creates the temporary file; false with `error` set when it cannot.
  bool Open(std::string& error);
  // Adds a piece; after a failure (or before Open) every piece is dropped
  // and Commit fails.
  void Write(std::string_view piece);
  bool Commit(std::string& error);

 private:
  bool Flush();
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::string buffer_;
  int fd_ = -1;
  bool failed_ = false;
  int errno_ = 0;
};

// Whether a new file can be made in `directory`: creates a temporary file there
// (named like WriteUserFileAtomically's) and removes it. 0 when it could, else
// the errno of the failure.
int TryCreateFileIn(const std::filesystem::path& directory);

// Removes the file and fsyncs its directory; a file that is already gone is not an error.
bool RemoveFileDurably(const std::filesystem::path& target, std::string& error);

// The base of a temporary file's name "<base>.tmp-<pid>-<n>" as
// WriteUserFileAtomically, NewFileDraft, StreamedUserFile and TryCreateFileIn
// make it; empty for any other name.
std::string_view TemporaryFileBase(std::string_view name);

// What the temporary files "<base>.tmp-<pid>-<n>" are to a clean-up: those
// of a writer at work now, or those of a writer gone. Every writer of such
// files holds a lock on each (flock, seen by every process of the machine in
// any pid namespace) from before its name exists until it is renamed or
// removed, so the lock tells. The number in the name is a hint only: one of
// another running instance of this program holds a file back too, while the
// number of a process of another program (taken again after a reboot) does
// not. Where the file system has no locks the number alone tells. `own` says
// what the files under this process's number are: being written (the
// process writes such files now), or an earlier process's that had the same
// number (at start-up, before the process writes any; the program as process
// 1 in a container).
enum class OwnTemporaries { Running, Abandoned };

// A temporary file this process holds: its lock taken and its name checked
// to be the file locked, so no writer or other clean-up renames or removes it
// until this is dropped. Renamed or removed through it only.
class HeldTemporaryFile {
 public:
  HeldTemporaryFile() = default;
  ~HeldTemporaryFile();
  HeldTemporaryFile(HeldTemporaryFile&& other) noexcept;
  HeldTemporaryFile& operator=(HeldTemporaryFile&& other) noexcept;
  explicit operator bool() const { return fd_ >= 0; }
  const std::string& Name() const { return name_; }
  // Device and inode: the same file when held again, not one made under its
  // name since.
  std::pair<uint64_t, uint64_t> Identity() const;
  int64_t Size() const;
  // Its names (hard links): more than one where a kill came between the
  // link() and unlink() of a publication without renameat2.
  uint64_t Links() const;
  // Gives the file (written whole) the first of nameAt(0) .. nameAt(names - 1)
  // that no file has, as NewFileDraft::Publish does, its data synced first
  // (a shut-down leaves drafts unsynced); it stays where it is when none
  // could be given.
  bool Publish(const std::function<std::string(int)>& nameAt, int names, std::string& published, std::string& error);
  // Removes it: 0, or the errno of the failure.
  int Remove();

 private:
  friend HeldTemporaryFile HoldAbandonedTemporaryFile(const std::filesystem::path&, const std::string&, OwnTemporaries);
  std::filesystem::path directory_;
  std::string name_;
  int fd_ = -1;
};

// The temporary file `directory`/`name`, held, when it is a regular file
// whose writer is gone; empty (false) when its writer holds it, its number is
// that of a writer that may run, or it is no such file.
HeldTemporaryFile HoldAbandonedTemporaryFile(const std::filesystem::path& directory, const std::string& name,
                                             OwnTemporaries own);

// The temporary files of `directory` (not its subfolders) whose writer is
// gone, as HoldAbandonedTemporaryFile tells at the moment of the listing,
// among those whose base `ours` takes. Names only: the caller holds each
// before it acts on it, and decides what becomes of it, since only the
// caller knows which of such names are its own and which a user's.
std::vector<std::string> AbandonedTemporaryFiles(const std::filesystem::path& directory,
                                                 const std::function<bool(std::string_view base)>& ours,
                                                 OwnTemporaries own = OwnTemporaries::Running);

// The base of the probe files: TryCreateFileIn's, and the one every
// temporary file is created and locked under before it is renamed. The
// first time a process makes a probe in a folder, it removes those a killed
// writer left there (as RemoveAbandonedProbeFiles, its own number aside).
inline constexpr std::string_view kProbeFileBase = ".quelvar-probe";

// Removes the probe files that a killed process left in `directory`: empty
// files, never written, that no process holds. Run at start-up: a probe
// under this process's own number is an earlier process's.
void RemoveAbandonedProbeFiles(const std::filesystem::path& directory);

// Points in WriteFileAtomically where a test may stop the writing process.
enum class AtomicWriteStep {
  TempPartlyWritten,  // after each chunk of the temporary file but the last
  TempWritten,        // all data written, not yet fsynced
  TempSynced,         // just before the rename
  Renamed,            // just after the rename, before the directory fsync
  Linked,             // a new name given by link() (no rename without replacing), the old one not yet removed
};

// Called at every AtomicWriteStep (of every writer of AtomicFile); nullptr (the default) for none.
void SetAtomicWriteHookForTesting(void (*hook)(AtomicWriteStep));

}  // namespace quelvar::platform
