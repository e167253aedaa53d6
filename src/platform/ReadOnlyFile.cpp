#include "platform/ReadOnlyFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/FailingCall.h"

namespace quelvar::platform {

namespace {

// The views the bus-error handler guards: the file-backed pages of each, and
// whether one of them was lost with the file's tail. Read by the handler
// without a lock, so every field is a lock-free atomic and a slot is filled
// (end, then begin) before the handler can match it.
struct GuardSlot {
  std::atomic<bool> used{false};
  std::atomic<uintptr_t> begin{0};
  std::atomic<uintptr_t> end{0};
  std::atomic<bool> lost{false};
};
// Views alive at once: the history record holds one, a derived data set or
// a second record a few more.
constexpr int kGuardSlots = 64;
GuardSlot guardSlots[kGuardSlots];
uintptr_t guardPageSize = 0;
struct sigaction previousBusAction {};
bool guardInstalled = false;
std::once_flag guardInstallOnce;

void PassBusErrorOn(int signal, siginfo_t* info, void* context) {
  const struct sigaction& p = previousBusAction;
  if ((p.sa_flags & SA_SIGINFO) != 0 && p.sa_sigaction != nullptr) {
    p.sa_sigaction(signal, info, context);
    return;
  }
  if ((p.sa_flags & SA_SIGINFO) == 0 && p.sa_handler != SIG_DFL && p.sa_handler != SIG_IGN) {
    p.sa_handler(signal);
    return;
  }
  // The default action, as without us: for a fault the access repeats, and
  // a signal sent by someone is sent again (it is delivered on return).
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

// A page of a guarded view that the file no longer covers: a private zero
// page takes its place and the access repeats. Only system calls that are
// safe in a handler (mmap is a plain system call); anything else goes on to
// the handler that was there before.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (GuardSlot& slot : guardSlots) {
    const uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    if (begin == 0 || at < begin || at >= slot.end.load(std::memory_order_acquire)) continue;
    const uintptr_t page = at - at % guardPageSize;
    void* zero = ::mmap(reinterpret_cast<void*>(page), guardPageSize, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zero != MAP_FAILED) {
      slot.lost.store(true, std::memory_order_release);
      return;
    }
    break;
  }
  PassBusErrorOn(signal, info, context);
}

void InstallBusGuard() {
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  guardPageSize = static_cast<uintptr_t>(pageSize);
  struct sigaction action {};
  action.sa_sigaction = OnBusError;
  action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
  ::sigemptyset(&action.sa_mask);
  guardInstalled = ::sigaction(SIGBUS, &action, &previousBusAction) == 0;
}

// A free slot for [begin, end), or -1 when there is none or no handler.
int GuardPages(uintptr_t begin, uintptr_t end) {
  std::call_once(guardInstallOnce, InstallBusGuard);
  if (!guardInstalled) return -1;
  for (int i = 0; i < kGuardSlots; ++i) {
    bool expected = false;
    if (!guardSlots[i].used.compare_exchange_strong(expected, true)) continue;
    guardSlots[i].lost.store(false);
    guardSlots[i].end.store(end, std::memory_order_release);
    guardSlots[i].begin.store(begin, std::memory_order_release);
    return i;
  }
  return -1;
}

void ReleaseGuard(int slot) {
  if (slot < 0) return;
  guardSlots[slot].begin.store(0, std::memory_order_release);
  guardSlots[slot].end.store(0, std::memory_order_release);
  guardSlots[slot].used.store(false, std::memory_order_release);
}

static_assert(std::atomic<uintptr_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool ReadOnlyFile::Open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait forever.
  if (CallFailsForTesting(FileCall::OpenToRead)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return false;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  size_ = static_cast<uint64_t>(st.st_size);
  path_ = path;
  return true;
}

int ReadOnlyFile::ReleaseDescriptor() {
  const int fd = fd_;
  fd_ = -1;
  size_ = 0;
  return fd;
}

bool ReadOnlyFile::ReadAt(uint64_t offset, void* out, size_t bytes) const {
  if (fd_ < 0) return false;
  if (offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()) - bytes) return false;
  char* dest = static_cast<char*>(out);
  while (bytes > 0) {
    const ssize_t n = ::pread(fd_, dest, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    dest += n;
    bytes -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

PrivateFileView::PrivateFileView(void* mapping, size_t mappedBytes, uint8_t* data, size_t size, int fd,
                                 uint64_t fileEnd, std::string path)
    : mapping_(mapping),
      mappedBytes_(mappedBytes),
      data_(data),
      size_(size),
      fd_(fd),
      fileEnd_(fileEnd),
      path_(std::move(path)) {
  const auto begin = reinterpret_cast<uintptr_t>(mapping_);
  guardSlot_ = GuardPages(begin, begin + mappedBytes_);
}

PrivateFileView::~PrivateFileView() {
  ReleaseGuard(guardSlot_);
  if (mapping_ != nullptr) ::munmap(mapping_, mappedBytes_);
  if (fd_ >= 0) ::close(fd_);
}

bool PrivateFileView::FileChanged() const {
  if (guardSlot_ >= 0 && guardSlots[guardSlot_].lost.load(std::memory_order_acquire)) return true;
  struct stat st {};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) < fileEnd_;
}

std::unique_ptr<PrivateFileView> ReadOnlyFile::MapPrivate(uint64_t offset, uint64_t bytes, uint64_t extraBytes) const {
  if (fd_ < 0 || offset > size_ || bytes > size_ - offset) return nullptr;
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return nullptr;
  const uint64_t page = static_cast<uint64_t>(pageSize);
  const uint64_t aligned = offset - offset % page;
  const uint64_t lead = offset - aligned;
  // Sizes far below 2^63: the file's own, plus a few bytes.
  const uint64_t total = lead + bytes + extraBytes;
  const uint64_t length = (total + page - 1) / page * page;
  if (length == 0 || length > std::numeric_limits<size_t>::max() ||
      aligned > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) {
    return nullptr;
  }
  // Zero pages first, then the file over them: pages past the file's end
  // stay zero instead of faulting, and the file's last partial page reads
  // zero past its end.
  void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  const uint64_t fromFile = std::min(total, size_ - aligned);
  if (fromFile > 0 && ::mmap(base, fromFile, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, fd_,
                             static_cast<off_t>(aligned)) == MAP_FAILED) {
    ::munmap(base, length);
    return nullptr;
  }
  auto* data = static_cast<uint8_t*>(base) + lead;
  // Kept open so that the view can tell when the file was cut short.
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  auto view = std::make_unique<PrivateFileView>(base, static_cast<size_t>(length), data,
                                                static_cast<size_t>(total - lead), fd, offset + bytes, path_);
  // Unguarded, a file cut short could end the process: read into memory instead.
  if (!view->Guarded()) return nullptr;
  // The extra bytes are zero also where the file goes on after the part.
  for (uint64_t i = 0; i < extraBytes; ++i) data[bytes + i] = 0;
  return view;
}

}  // namespace quelvar::platform
