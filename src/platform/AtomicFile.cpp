#include "platform/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <utility>

#include "platform/DirectoryLedger.h"
#include "platform/FailingCall.h"
#include "platform/RegularFileTarget.h"

namespace quelvar::platform {

namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr std::string_view kUserTempMark = ".tmp-";

void (*g_hook)(AtomicWriteStep) = nullptr;

void Reached(AtomicWriteStep step) {
  if (g_hook) g_hook(step);
}

// Every change to a directory's entries goes through these, so that whoever
// follows the directory by its time alone knows them for the process's own
// (DirectoryLedger). errno is the call's.
int OwnCreate(const std::filesystem::path& path, int flags, mode_t mode) {
  OwnDirectoryChange change(path.parent_path());
  const int fd = ::open(path.c_str(), flags | O_CREAT, mode);
  change.Done({path.filename().native()});
  return fd;
}

void OwnUnlink(const std::filesystem::path& path) { UnlinkOwnEntry(path); }

bool OwnRename(const std::filesystem::path& from, const std::filesystem::path& to) {
  OwnDirectoryChange change(to.parent_path());
  const bool renamed = ::rename(from.c_str(), to.c_str()) == 0;
  change.Done({from.filename().native(), to.filename().native()});
  return renamed;
}

// "<what> (<system's text>): <path>". The path goes last: where a message
// is cut at a status bar's edge, what failed and why still show.
bool Fail(std::string& error, const std::string& what, const std::filesystem::path& path, int err) {
  error = what + " (" + std::strerror(err) + "): " + path.string();
  return false;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), std::min(data.size(), kChunkSize));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // a regular file that takes nothing will not take more later
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
    if (!data.empty()) Reached(AtomicWriteStep::TempPartlyWritten);
  }
  return true;
}

bool SyncDirectoryOf(const std::filesystem::path& file, std::string& error) {
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(error, "无法打开目录", dir, errno);
  const bool synced = ::fsync(fd) == 0;
  const int err = errno;
  ::close(fd);
  return synced || Fail(error, "无法同步目录", dir, err);
}

// Writes and syncs the open temporary file (without `sync`, only writes
// it). It stays open: its lock keeps every clean-up off it until it has its
// name.
bool WriteAndSync(int fd, const std::filesystem::path& temp, std::span<const std::string_view> buffers,
                  std::string& error, bool sync = true) {
  bool ok = true;
  for (const std::string_view buffer : buffers) {
    ok = ok && (WriteAll(fd, buffer) || Fail(error, "无法写入", temp, errno));
  }
  if (ok) Reached(AtomicWriteStep::TempWritten);
  if (!sync) return ok;
  ok = ok && (::fsync(fd) == 0 || Fail(error, "无法同步", temp, errno));
  if (ok) Reached(AtomicWriteStep::TempSynced);
  return ok;
}

// Writes and syncs the open temporary file, renames it over the target and
// syncs the directory; removes the temporary file on failure. The file is
// closed (its lock given up) only once the temporary name is gone. fsync has
// reported any write error, so close() has none left to tell.
bool FinishAtomicWrite(int fd, const std::filesystem::path& temp, const std::filesystem::path& target,
                       std::string_view data, std::string& error) {
  bool ok = WriteAndSync(fd, temp, std::span(&data, 1), error);
  ok = ok && ((!CallFailsForTesting(FileCall::ReplaceTarget) && OwnRename(temp, target)) ||
              Fail(error, "无法替换", target, errno));
  if (!ok) OwnUnlink(temp);
  ::close(fd);
  if (!ok) return false;
  Reached(AtomicWriteStep::Renamed);
  return SyncDirectoryOf(target, error);
}

// Gives the finished temporary file the target's name unless a file has it:
// 0, EEXIST, or another errno. renameat2 does it in one step; file systems
// without it get link(), and those without hard links (FAT) a check and a
// rename, where a file created in between would be replaced.
int PublishWithoutReplacingHere(const std::filesystem::path& temp, const std::filesystem::path& target) {
#ifdef RENAME_NOREPLACE
  if (!CallFailsForTesting(FileCall::RenameWithoutReplacing) &&
      ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  // A kill between the two calls leaves the file under both names: the
  // next start's recovery takes the temporary one away alone.
  if (::link(temp.c_str(), target.c_str()) == 0) {
    Reached(AtomicWriteStep::Linked);
    ::unlink(temp.c_str());
    return 0;
  }
  if (errno != EPERM && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

int PublishWithoutReplacing(const std::filesystem::path& temp, const std::filesystem::path& target) {
  OwnDirectoryChange change(target.parent_path());
  const int err = PublishWithoutReplacingHere(temp, target);
  change.Done({temp.filename().native(), target.filename().native()});
  return err;
}

// Temporary files "<base>.tmp-<pid>-<n>" are locked by their writer (flock:
// the lock belongs to the open file description and is seen by every process
// of the machine, whatever its pid namespace; two containers may both run the
// program as process 1) from before their name exists until they have their
// final name or are removed. Whoever renames or removes one holds its lock and
// has checked that the name is still the file it locked.
enum class LockTry { Taken, HeldByAnother, Unsupported };

LockTry TryLock(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockTry::Taken;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? LockTry::HeldByAnother : LockTry::Unsupported;
  }
}

struct stat StatOf(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) st.st_nlink = 0;
  return st;
}

// Whether `path` names the open file `fd`.
bool StillNamed(int fd, const std::filesystem::path& path) {
  struct stat byName;
  const struct stat byFd = StatOf(fd);
  return ::lstat(path.c_str(), &byName) == 0 && byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

void RemoveAbandonedProbesOnce(const std::filesystem::path& dir);

// A temporary file beside `target` that no one else uses, created exclusively
// and locked, open for writing; -1 with `error` and errno set when none could
// be made. It is made as a probe file (which clean-ups remove only when it is
// empty and unlocked), locked, and only then given its temporary name, so
// that name never exists unlocked while its writer lives.
int CreateUniqueTemp(const std::filesystem::path& target, std::filesystem::path& temp, std::string& error) {
  static std::atomic<unsigned> serial{0};
  const std::filesystem::path dir = target.parent_path();
  RemoveAbandonedProbesOnce(dir);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string mark = std::string(kUserTempMark) + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    temp = target;
    temp += mark;
    const std::filesystem::path probe = dir / (std::string(kProbeFileBase) + mark);
    const int fd =
        CallFailsForTesting(FileCall::CreateTemporary) ? -1 : OwnCreate(probe, O_WRONLY | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int err = errno;
      if (err == EEXIST) continue;
      Fail(error, "无法建立临时文件", target, err);
      errno = err;
      return -1;
    }
    // A clean-up that opened the probe before it was locked removes it: this
    // writer makes another.
    if (TryLock(fd) == LockTry::HeldByAnother || !StillNamed(fd, probe)) {
      ::close(fd);
      continue;
    }
    if (probe == temp) return fd;
    const int err = PublishWithoutReplacing(probe, temp);
    if (err == 0) return fd;
    OwnUnlink(probe);
    ::close(fd);
    if (err == EEXIST) continue;
    Fail(error, "无法建立临时文件", target, err);
    errno = err;
    return -1;
  }
  Fail(error, "无法建立临时文件", target, EEXIST);
  errno = EEXIST;
  return -1;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.size() <= 18 &&
         std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// The writer's process id in a name "<base>.tmp-<pid>-<n>", with its base; 0
// for any other name.
pid_t WriterOfTemporary(std::string_view name, std::string_view* base = nullptr) {
  const size_t mark = name.rfind(kUserTempMark);
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view rest = name.substr(mark + kUserTempMark.size());
  const size_t dash = rest.find('-');
  if (dash == std::string_view::npos || !AllDigits(rest.substr(0, dash)) || !AllDigits(rest.substr(dash + 1))) return 0;
  const long long pid = std::stoll(std::string(rest.substr(0, dash)));
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return 0;
  if (base) *base = name.substr(0, mark);
  return static_cast<pid_t>(pid);
}

// The command name /proc gives for a process ("comm", the program's name cut
// to 15 bytes); empty when it cannot be read.
std::string ProcessName(const std::string& pid) {
  std::FILE* f = std::fopen(("/proc/" + pid + "/comm").c_str(), "re");
  if (!f) return {};
  char text[64] = {};
  const bool read = std::fgets(text, sizeof text, f) != nullptr;
  std::fclose(f);
  std::string name = read ? text : "";
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

// Whether `pid` may be the writer of a temporary file: this process (unless
// it has written none yet), or a running process of this program. After a crash and a reboot the number is
// often taken by another program, which writes none of our files. When the
// name cannot be read the process is taken for a writer. A hint only: a
// number says nothing of a process in another pid namespace.
bool WriterMayRun(pid_t pid, OwnTemporaries own) {
  if (pid == ::getpid()) return own == OwnTemporaries::Running;
  if (::kill(pid, 0) != 0 && errno != EPERM) return false;
  const std::string name = ProcessName(std::to_string(pid));
  return name.empty() || name == ProcessName("self");
}

// The name `directory` gives the open file `fd`; empty when it has none there.
std::string NameOfOpenFile(const std::filesystem::path& directory, int fd) {
  const struct stat st = StatOf(fd);
  std::string found;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_ino != st.st_ino) continue;
    if (StillNamed(fd, directory / entry->d_name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Gives `temp` the first free of the names; `temp` stays when none is given.
bool PublishWithoutReplacingAny(const std::filesystem::path& temp, const std::filesystem::path& directory,
                                const std::function<std::string(int)>& nameAt, int names, std::string& published,
                                std::string& error) {
  if (names <= 0) return Fail(error, "未给出文件名", directory, EINVAL);
  for (int i = 0; i < names; ++i) {
    std::string name = nameAt(i);
    const std::filesystem::path target = directory / name;
    const int err = PublishWithoutReplacing(temp, target);
    if (err == EEXIST) continue;
    if (err != 0) return Fail(error, "无法建立", target, err);
    Reached(AtomicWriteStep::Renamed);
    published = std::move(name);
    return SyncDirectoryOf(target, error);
  }
  return Fail(error, "已试的 " + std::to_string(names) + " 个文件名均被占用", directory / nameAt(0), EEXIST);
}

}  // namespace

std::string_view TemporaryFileBase(std::string_view name) {
  std::string_view base;
  return WriterOfTemporary(name, &base) != 0 ? base : std::string_view();
}

HeldTemporaryFile::~HeldTemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
}

HeldTemporaryFile::HeldTemporaryFile(HeldTemporaryFile&& other) noexcept
    : directory_(std::move(other.directory_)), name_(std::move(other.name_)), fd_(std::exchange(other.fd_, -1)) {}

HeldTemporaryFile& HeldTemporaryFile::operator=(HeldTemporaryFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    directory_ = std::move(other.directory_);
    name_ = std::move(other.name_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

std::pair<uint64_t, uint64_t> HeldTemporaryFile::Identity() const {
  const struct stat st = StatOf(fd_);
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

int64_t HeldTemporaryFile::Size() const { return StatOf(fd_).st_size; }

uint64_t HeldTemporaryFile::Links() const { return StatOf(fd_).st_nlink; }

bool HeldTemporaryFile::Publish(const std::function<std::string(int)>& nameAt, int names, std::string& published,
                                std::string& error) {
  if (fd_ < 0) return Fail(error, "没有写好的文件", directory_, EBADF);
  if (::fsync(fd_) != 0) return Fail(error, "无法同步", directory_ / name_, errno);
  return PublishWithoutReplacingAny(directory_ / name_, directory_, nameAt, names, published, error);
}

int HeldTemporaryFile::Remove() {
  if (fd_ < 0) return EBADF;
  return UnlinkOwnEntry(directory_ / name_);
}

HeldTemporaryFile HoldAbandonedTemporaryFile(const std::filesystem::path& directory, const std::string& name,
                                             OwnTemporaries own) {
  HeldTemporaryFile held;
  const pid_t writer = WriterOfTemporary(name);
  if (writer == 0) return held;
  const std::filesystem::path path = directory / name;
  // Not followed through a link, and never waiting on a FIFO of that name.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return held;
  // A writer at work holds the lock. Where the file system has no locks the
  // number alone tells; a number of another running instance holds back as
  // well (a writer of a file system whose locks this one cannot see).
  const LockTry lock = TryLock(fd);
  if (lock == LockTry::HeldByAnother || !S_ISREG(StatOf(fd).st_mode) || !StillNamed(fd, path) ||
      WriterMayRun(writer, own)) {
    ::close(fd);
    return held;
  }
  held.directory_ = directory;
  held.name_ = name;
  held.fd_ = fd;
  return held;
}

std::vector<std::string> AbandonedTemporaryFiles(const std::filesystem::path& directory,
                                                 const std::function<bool(std::string_view base)>& ours,
                                                 OwnTemporaries own) {
  std::vector<std::string> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    std::string_view base;
    if (WriterOfTemporary(name, &base) == 0 || !ours(base)) continue;
    std::error_code statError;
    if (it->symlink_status(statError).type() != std::filesystem::file_type::regular) continue;
    if (HoldAbandonedTemporaryFile(directory, name, own)) found.push_back(std::move(name));
  }
  std::sort(found.begin(), found.end());
  return found;
}

namespace {

void RemoveAbandonedProbes(const std::filesystem::path& directory, OwnTemporaries own) {
  for (const std::string& name : AbandonedTemporaryFiles(
           directory, [](std::string_view base) { return base == kProbeFileBase; }, own)) {
    HeldTemporaryFile probe = HoldAbandonedTemporaryFile(directory, name, own);
    // A probe is never written: a file with data is not one.
    if (probe && probe.Size() == 0) probe.Remove();
  }
}

// A probe is made in every folder a file is written into (a user's export
// folder as well as the save directory), so a process killed between its
// creation and its rename leaves it there: the first time this process makes
// one in a folder, those of writers gone go. The process's own are being
// made now, by its other threads.
void RemoveAbandonedProbesOnce(const std::filesystem::path& dir) {
  static std::mutex mutex;
  static std::set<std::filesystem::path> cleaned;
  {
    const std::lock_guard lock(mutex);
    if (!cleaned.insert(dir.empty() ? std::filesystem::path(".") : dir).second) return;
  }
  RemoveAbandonedProbes(dir.empty() ? std::filesystem::path(".") : dir, OwnTemporaries::Running);
}

}  // namespace

void RemoveAbandonedProbeFiles(const std::filesystem::path& directory) {
  RemoveAbandonedProbes(directory, OwnTemporaries::Abandoned);
}

void SetAtomicWriteHookForTesting(void (*hook)(AtomicWriteStep)) { g_hook = hook; }

bool WriteFileAtomically(const std::filesystem::path& target, std::string_view data, std::string& error) {
  std::filesystem::path temp = target;
  temp += ".tmp";
  const int fd =
      CallFailsForTesting(FileCall::CreateTemporary) ? -1 : OwnCreate(temp, O_WRONLY | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(error, "无法建立", temp, errno);
  return FinishAtomicWrite(fd, temp, target, data, error);
}

bool WriteUserFileAtomically(const std::filesystem::path& target, std::string_view data, std::string& error) {
  // The rename would put a file in place of a FIFO, a device or a socket.
  error = NotRegularFileError(target);
  if (!error.empty()) return false;
  std::filesystem::path temp;
  const int fd = CreateUniqueTemp(target, temp, error);
  if (fd < 0) return false;
  return FinishAtomicWrite(fd, temp, target, data, error);
}

NewFileDraft::~NewFileDraft() {
  if (!temp_.empty()) OwnUnlink(temp_);
  if (fd_ >= 0) ::close(fd_);
}

bool NewFileDraft::Write(const std::filesystem::path& directory, const std::string& tempBase,
                         std::span<const std::string_view> buffers, std::string& error, bool sync) {
  if (!temp_.empty()) return Fail(error, "重复写入", temp_, EINVAL);
  directory_ = directory;
  std::filesystem::path temp;
  const int fd = CreateUniqueTemp(directory / tempBase, temp, error);
  if (fd < 0) return false;
  if (!WriteAndSync(fd, temp, buffers, error, sync)) {
    OwnUnlink(temp);
    ::close(fd);
    return false;
  }
  temp_ = std::move(temp);
  fd_ = fd;
  synced_ = sync;
  return true;
}

bool NewFileDraft::Publish(const std::function<std::string(int)>& nameAt, int names, std::string& published,
                           std::string& error) {
  if (temp_.empty()) return Fail(error, "没有写好的文件", directory_, EINVAL);
  // Named only with its data on the disk: a power loss must not leave a
  // record's name on a file whose data never got there.
  if (!synced_ && ::fsync(fd_) != 0) return Fail(error, "无法同步", temp_, errno);
  synced_ = true;
  std::string name;
  bool ok = PublishWithoutReplacingAny(temp_, directory_, nameAt, names, name, error);
  if (name.empty() && !StillNamed(fd_, temp_)) {
    // Its lock keeps every clean-up of this program off it; one that took
    // it all the same (a file system without locks) either named it, and
    // the record is saved under that name, or removed it.
    name = StatOf(fd_).st_nlink > 0 ? NameOfOpenFile(directory_, fd_) : std::string();
    ok = !name.empty() || Fail(error, "临时文件已被其他程序删除", temp_, ENOENT);
    if (ok) error.clear();
    temp_.clear();
  }
  // Once it has its name the file is no longer ours to remove, even when the
  // directory could not be synced. The lock is given up only now, with the
  // final name in place and the temporary one gone.
  if (!name.empty()) {
    temp_.clear();
    published = std::move(name);
  }
  if (temp_.empty()) ::close(std::exchange(fd_, -1));
  return ok;
}

std::string NewFileDraft::Leave() {
  std::string left = temp_.filename().string();
  temp_.clear();
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  return left;
}

bool CreateFileAtomically(const std::filesystem::path& directory, const std::function<std::string(int)>& nameAt,
                          int names, std::span<const std::string_view> buffers, std::string& published,
                          std::string& error) {
  if (names <= 0) return Fail(error, "未给出文件名", directory, EINVAL);
  NewFileDraft draft;
  return draft.Write(directory, nameAt(0), buffers, error) && draft.Publish(nameAt, names, published, error);
}

namespace {
// Pieces are gathered up to this size before each write.
constexpr std::size_t kStreamBufferSize = 256 * 1024;
}  // namespace

StreamedUserFile::StreamedUserFile(std::filesystem::path target) : target_(std::move(target)) {}

StreamedUserFile::~StreamedUserFile() {
  if (fd_ >= 0) {
    OwnUnlink(temp_);  // while it is locked
    ::close(fd_);
  }
}

bool StreamedUserFile::Open(std::string& error) {
  error = NotRegularFileError(target_);
  if (!error.empty()) {
    failed_ = true;
    return false;
  }
  fd_ = CreateUniqueTemp(target_, temp_, error);
  failed_ = fd_ < 0;
  return !failed_;
}

bool StreamedUserFile::Flush() {
  if (!failed_ && !WriteAll(fd_, buffer_)) {
    failed_ = true;
    errno_ = errno;
  }
  buffer_.clear();
  return !failed_;
}

void StreamedUserFile::Write(std::string_view piece) {
  if (failed_ || fd_ < 0) return;
  buffer_.append(piece);
  if (buffer_.size() >= kStreamBufferSize) Flush();
}

bool StreamedUserFile::Commit(std::string& error) {
  if (fd_ < 0) return Fail(error, "无法建立", target_, failed_ ? EIO : EBADF);
  const bool written = Flush();
  const int fd = std::exchange(fd_, -1);
  if (!written) {
    OwnUnlink(temp_);
    ::close(fd);
    return Fail(error, "无法写入", temp_, errno_);
  }
  return FinishAtomicWrite(fd, temp_, target_, {}, error);
}

int TryCreateFileIn(const std::filesystem::path& directory) {
  std::filesystem::path temp;
  std::string error;
  const int fd = CreateUniqueTemp(directory / std::string(kProbeFileBase), temp, error);
  if (fd < 0) return errno;
  OwnUnlink(temp);  // locked: no clean-up acts on it meanwhile
  ::close(fd);
  return 0;
}

bool RemoveFileDurably(const std::filesystem::path& target, std::string& error) {
  if (const int err = UnlinkOwnEntry(target); err != 0) {
    if (err == ENOENT) return true;
    return Fail(error, "无法删除", target, err);
  }
  return SyncDirectoryOf(target, error);
}

}  // namespace quelvar::platform
