#include "records/RecordFileIndex.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "common/RecordFileHeader.h"
#include "platform/FailingCall.h"
#include "records/RecordFilePrune.h"

namespace quelvar {

namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// An unwatched directory of at most this many entries is listed whenever it
// changed: that costs less than the rest of a record's naming.
constexpr size_t kSmallDirectory = 128;
// A larger one is listed again at most once per this many times the length
// of its last listing, so listing takes at most a tenth of the time
// whatever the directory holds, and another's change is seen within ten
// listings' time.
constexpr double kRelistCostShare = 10;
// ... and at least this often (seconds) when a listing is slow (the first
// one, which reads every header, or a slow share).
constexpr double kLongestRelistWait = 10;
// Listed after the program's own changes alone (another's change of the same
// tick would not move the time) at most once a second: a rare case, which
// must not cost a flood its listings.
constexpr double kUnsureRelistWait = 1;

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// File systems whose inotify tells only of this machine's changes (another
// machine's instance writing into the share would go unseen): why, or empty.
std::string UnwatchableFileSystem(const std::string& directory) {
  struct statfs fs {};
  if (::statfs(directory.c_str(), &fs) != 0) return std::string("无法读取文件系统类型: ") + std::strerror(errno);
  const char* what = nullptr;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:
      what = "NFS网络文件系统";
      break;
    case 0x517B:
    case 0xFF534D42:
    case 0xFE534D42:
      what = "SMB/CIFS网络文件系统";
      break;
    case 0x65735546:
      what = "FUSE文件系统(sshfs等)";
      break;
    case 0x01021997:
      what = "9P共享文件系统";
      break;
    case 0x00C36400:
      what = "Ceph网络文件系统";
      break;
    default:
      return {};
  }
  return std::string(what) + "不通知其他计算机的改动";
}

// A header the pruning may trust enough to delete the file by it: the tag,
// and DataBytes the product of its factors.
bool TrustedHeader(const RecordFileHeader& h) {
  if (h.Tag[0] != 'Q' || h.Tag[1] != 'V') return false;
  // Three i32 factors can exceed 64 bits: an overflow is no match.
  int64_t bytes = 0;
  if (__builtin_mul_overflow(int64_t{h.BlockCount}, int64_t{h.NumSamp}, &bytes) ||
      __builtin_mul_overflow(bytes, int64_t{h.NumChn}, &bytes) || __builtin_mul_overflow(bytes, int64_t{2}, &bytes)) {
    return false;
  }
  return bytes == h.DataBytes;
}

}  // namespace

bool ByStartTime::operator()(const IndexedRecord& a, const IndexedRecord& b) const {
  const bool aNan = std::isnan(a.startTime);
  const bool bNan = std::isnan(b.startTime);
  if (aNan != bNan) return bNan;
  if (!aNan && a.startTime != b.startTime) return a.startTime < b.startTime;
  return a.name < b.name;
}

bool RecordFileIndex::Identity::operator==(const Identity& o) const {
  return dev == o.dev && ino == o.ino && size == o.size && SameTime(mtime, o.mtime) && SameTime(ctime, o.ctime);
}

RecordFileIndex::RecordFileIndex(std::string directory, bool watch, Clock seconds, Note note)
    : directory_(std::move(directory)),
      watch_(watch),
      seconds_(seconds ? std::move(seconds) : Clock(SteadySeconds)),
      note_(std::move(note)) {}

std::string UnwatchedDirectoryLogText(const std::string& directory, const std::string& reason) {
  return "\r\n 注意：无法即时监视存盘目录" + directory + "的变化(" + reason +
         ")，其他程序或计算机在其中的改动由目录的修改时间发现，稍后才被看到";
}

RecordFileIndex::~RecordFileIndex() { CloseWatch(); }

void RecordFileIndex::CloseWatch() {
  if (inotify_ >= 0) ::close(inotify_);
  inotify_ = -1;
}

bool RecordFileIndex::Watching() {
  std::lock_guard lock(mutex_);
  Refresh();
  return inotify_ >= 0;
}

size_t RecordFileIndex::Listings() {
  std::lock_guard lock(mutex_);
  return listings_;
}

void RecordFileIndex::Set(const std::string& name, const Entry& entry) {
  Erase(name);
  entries_[name] = entry;
  if (entry.regular) ++regularFiles_;
  if (entry.trusted) records_.insert({entry.startTime, name});
}

void RecordFileIndex::Erase(const std::string& name) {
  const auto it = entries_.find(name);
  if (it == entries_.end()) return;
  if (it->second.regular) --regularFiles_;
  if (it->second.trusted) records_.erase({it->second.startTime, name});
  entries_.erase(it);
}

void RecordFileIndex::Update(const std::string& name, bool reread) {
  const std::string path = directory_ + "/" + name;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) Erase(name);
    return;  // anything else tells nothing: the entry stays as it was
  }
  Entry entry;
  entry.identity = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  entry.regular = S_ISREG(st.st_mode);
  const auto known = entries_.find(name);
  if (!reread && known != entries_.end() && known->second.regular == entry.regular &&
      known->second.identity == entry.identity) {
    return;
  }
  if (entry.regular) {
    // Without following a link, and without waiting on a pipe put there since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    RecordFileHeader header;
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) {
      entry.identity = {opened.st_dev, opened.st_ino, opened.st_size, opened.st_mtim, opened.st_ctim};
      if (::pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) && TrustedHeader(header)) {
        entry.trusted = true;
        entry.startTime = RecordPruneTime(header.StartTime, opened.st_mtim.tv_sec);
      }
    }
    if (fd >= 0) ::close(fd);
  }
  Set(name, entry);
}

void RecordFileIndex::Load() {
  CloseWatch();
  entries_.clear();
  records_.clear();
  regularFiles_ = 0;
  loaded_ = false;
  struct stat dir {};
  if (::stat(directory_.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) return;  // nothing in it until it exists
  dirDev_ = dir.st_dev;
  dirIno_ = dir.st_ino;
  // Watched before the listing, so that nothing done meanwhile goes unseen.
  const std::string unwatched = watch_ ? Watch() : std::string();
  if (inotify_ < 0) {
    // Kept before the listing as well: the program's changes made during it
    // are told after it.
    if (!ledger_) ledger_ = std::make_unique<platform::DirectoryLedger>(directory_);
    if (!unwatched.empty() && !unwatchedSaid_ && note_) {
      unwatchedSaid_ = true;
      note_(UnwatchedDirectoryLogText(directory_, unwatched));
    }
  } else {
    ledger_.reset();
  }
  loaded_ = true;
  Rescan(true);
}

std::string RecordFileIndex::Watch() {
  std::string why = UnwatchableFileSystem(directory_);
  if (!why.empty()) return why;
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) {
    return errno == EMFILE ? "inotify实例数已达上限(fs.inotify.max_user_instances)"
                           : std::string("无法使用inotify: ") + std::strerror(errno);
  }
  if (platform::CallFailsForTesting(platform::FileCall::WatchDirectory) ||
      ::inotify_add_watch(inotify_, directory_.c_str(),
                          IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_ATTRIB |
                              IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR) < 0) {
    why = errno == ENOSPC ? "inotify监视数已达上限(fs.inotify.max_user_watches)"
                          : std::string("无法监视目录: ") + std::strerror(errno);
    CloseWatch();
  }
  return why;
}

void RecordFileIndex::Rescan(bool thorough) {
  struct stat dir {};
  // The time taken before the listing: a change during it shows as a newer
  // one, and the program's own are told after it.
  if (!(ledger_ ? ledger_->StartListing(dir) : ::stat(directory_.c_str(), &dir) == 0)) {
    loaded_ = false;  // loaded anew by the next use
    return;
  }
  const double began = seconds_();
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // A change within the same tick of the file system's clock leaves the time
  // as it is: a directory changed within the last second is listed again.
  unsure_ = now.tv_sec - dir.st_mtim.tv_sec <= 1;
  othersChanged_ = false;
  ++listings_;
  listedNames_ = 0;

  DIR* handle = ::opendir(directory_.c_str());
  if (handle == nullptr) return;
  std::set<std::string> seen;
  while (const dirent* d = ::readdir(handle)) {
    ++listedNames_;
    const std::string name = d->d_name;
    if (!IsRecordFileName(name)) continue;
    seen.insert(name);
    const auto known = entries_.find(name);
    // Listed by time alone, a name that still holds the same file is kept
    // unread; one rewritten in place is looked at again before it is deleted.
    if (!thorough && known != entries_.end() && known->second.identity.ino == d->d_ino) continue;
    Update(name, false);
  }
  ::closedir(handle);
  for (auto it = entries_.begin(); it != entries_.end();) {
    const std::string name = it->first;
    ++it;
    if (!seen.count(name)) Erase(name);
  }
  listedAt_ = seconds_();
  listingTook_ = listedAt_ - began;
}

bool RecordFileIndex::RelistDue() const {
  if (listedNames_ <= kSmallDirectory) return true;
  double wait = std::min(kLongestRelistWait, kRelistCostShare * listingTook_);
  if (!othersChanged_) wait = std::max(wait, kUnsureRelistWait);
  return seconds_() - listedAt_ > wait;
}

void RecordFileIndex::RefreshByTime() {
  platform::DirectoryLedger::Look look = ledger_->Take();
  if (!look.exists || !S_ISDIR(look.dir.st_mode) || look.dir.st_dev != dirDev_ || look.dir.st_ino != dirIno_) {
    Load();  // gone, or another directory at the path (renamed over, or a parent moved)
    return;
  }
  // The program's own changes, by name: no listing for them.
  for (const std::string& name : look.ownNames) {
    if (IsRecordFileName(name)) Update(name, false);
  }
  if (look.ownChanged) unsure_ = true;
  if (look.othersChanged || look.ownNamesLost) othersChanged_ = true;
  if ((othersChanged_ || unsure_) && RelistDue()) Rescan(false);
}

void RecordFileIndex::DrainEvents() {
  alignas(inotify_event) char buffer[16384];
  std::set<std::string> changed;
  bool overflow = false;
  bool gone = false;
  for (;;) {
    const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
    if (got <= 0) {
      if (got < 0 && errno == EINTR) continue;
      break;
    }
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) overflow = true;
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) gone = true;
      if (event->len > 0) {
        const std::string name = event->name;  // padded with zeros
        if (IsRecordFileName(name)) changed.insert(name);
      }
    }
  }
  if (gone) {
    Load();  // the directory moved or went: whatever is at its path now
  } else if (overflow) {
    Rescan(true);
  } else {
    // A file rewritten within one tick of the file system's clock keeps its
    // times and perhaps its size: what changed is read again.
    for (const std::string& name : changed) Update(name, true);
  }
}

void RecordFileIndex::Refresh() {
  if (loaded_ && ledger_) {
    RefreshByTime();
    return;
  }
  struct stat dir {};
  if (::stat(directory_.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode)) {
    if (loaded_ || !entries_.empty()) Load();
    return;
  }
  // Another directory at the path (renamed over, or a parent moved).
  if (!loaded_ || dir.st_dev != dirDev_ || dir.st_ino != dirIno_) {
    Load();
  } else if (inotify_ >= 0) {
    DrainEvents();
  }
}

void RecordFileIndex::VisitNamesFrom(const std::string& from,
                                     const std::function<bool(const std::string&, bool regular)>& visit) {
  std::lock_guard lock(mutex_);
  Refresh();
  for (auto it = entries_.lower_bound(from); it != entries_.end(); ++it) {
    if (!visit(it->first, it->second.regular)) return;
  }
}

int RecordFileIndex::DeleteSurplus(size_t keep, const std::string& kept, const ChooseFn& choose, const TriedFn& tried) {
  std::lock_guard lock(mutex_);
  Refresh();
  // Another's change not yet listed (a larger unwatched directory, between
  // two listings): a record it deleted would still be counted, and one more
  // of the oldest deleted for it. The surplus goes at the listing that
  // follows, soon.
  if (othersChanged_) return 0;
  std::set<std::string> passedOver{kept};
  std::set<std::string> lookedAgain;
  int deleted = 0;
  // Each round deletes what it chose, or passes it over from then on: the
  // rounds end.
  while (regularFiles_ > keep) {
    const std::vector<std::string> chosen =
        choose(records_, regularFiles_ - keep, [&](const std::string& name) { return passedOver.count(name) > 0; });
    if (chosen.empty()) break;
    for (const std::string& name : chosen) {
      const auto entry = entries_.find(name);
      if (entry == entries_.end()) continue;
      const Entry indexed = entry->second;
      // Its header read again: only what the file holds now may delete it.
      Update(name, true);
      const auto now = entries_.find(name);
      if (now == entries_.end()) continue;  // gone already: it counts no more
      if (!(now->second.identity == indexed.identity) || now->second.trusted != indexed.trusted ||
          (now->second.trusted && !(now->second.startTime == indexed.startTime))) {
        // Another file now, taken in anew: chosen again or not, but a file
        // that changes every time it is looked at is passed over.
        if (!lookedAgain.insert(name).second) passedOver.insert(name);
        continue;
      }
      passedOver.insert(name);
      if (!now->second.trusted) continue;
      // Told as the program's own: an unwatched index, this one's or
      // another's of the same directory, takes it in without a listing.
      const int error = platform::UnlinkOwnEntry(directory_ + "/" + name);
      if (error == 0) ++deleted;
      if (error == 0 || error == ENOENT) Erase(name);
      if (tried && error != ENOENT) tried(name, error);
    }
  }
  return deleted;
}

RecordFileIndexes::RecordFileIndexes(Clock now, bool watch, Clock seconds)
    : now_(now ? std::move(now) : Clock(PruneClockNow)), watch_(watch), seconds_(std::move(seconds)) {}

void RecordFileIndexes::SetNote(RecordFileIndex::Note note) {
  std::lock_guard lock(mutex_);
  note_ = std::move(note);
}

RecordFileIndex& RecordFileIndexes::Of(const std::string& directory) {
  std::filesystem::path path = std::filesystem::path(directory).lexically_normal();
  if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) path = path.parent_path();
  std::lock_guard lock(mutex_);
  std::unique_ptr<RecordFileIndex>& index = indexes_[path.string()];
  if (!index) index = std::make_unique<RecordFileIndex>(path.string(), watch_, seconds_, note_);
  return *index;
}

}  // namespace quelvar
