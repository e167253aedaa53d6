#include "platform/ReadAheadFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace quelvar::platform {

// Everything the reader's thread touches: it keeps it alive itself, so a
// thread left behind in a read outlives its handle safely.
struct ReadAheadFile::Shared {
  int fd = -1;
  Layout layout;
  ReadHook hook;
  std::vector<unsigned char> ring;  // `ahead` slots of a chunk

  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  // The ready chunks are exactly [want, want + ready), from slot `head` on:
  // the taker's pops and passes move `want` and `head` together, so the
  // slot being read (head + ready) never moves under the reader.
  uint64_t want = 0;
  size_t ready = 0;
  size_t head = 0;
  uint64_t failedAt = UINT64_MAX;  // the chunk whose read failed, until passed over
  bool stop = false;
  bool reading = false;
  bool finished = false;

  // The chunk the reader reads next, if it may read now.
  bool WorkToDo() const {
    const uint64_t next = want + ready;
    return next < layout.chunks && ready < layout.ahead && next != failedAt;
  }
  // The next `count` chunks are ready (as many as may be), or the end or a
  // failure comes before them.
  bool Ready(uint64_t count) const {
    if (stop || want >= layout.chunks) return true;
    const uint64_t wanted = std::min<uint64_t>({count, layout.ahead, layout.chunks - want});
    return ready >= wanted || want + ready == failedAt;
  }
};

namespace {

// Readers closed in a read; joined once they have ended.
struct LeftBehind {
  std::shared_ptr<ReadAheadFile::Shared> shared;
  std::thread thread;
};

std::mutex& LeftBehindMutex() {
  static std::mutex mutex;
  return mutex;
}

// At the process's end a reader still in a hung read is let go: it holds
// nothing of anyone else.
struct LeftBehindList {
  std::list<LeftBehind> readers;
  ~LeftBehindList() {
    for (LeftBehind& r : readers) r.thread.detach();
  }
};

LeftBehindList& LeftBehindReaders() {
  static LeftBehindList list;
  return list;
}

bool Finished(const ReadAheadFile::Shared& s) {
  std::lock_guard lock(s.mutex);
  return s.finished;
}

// Joins the readers left behind that have ended (at once: they are past
// their last read).
void ReapLeftBehind() {
  std::lock_guard lock(LeftBehindMutex());
  auto& readers = LeftBehindReaders().readers;
  for (auto it = readers.begin(); it != readers.end();) {
    if (Finished(*it->shared)) {
      it->thread.join();
      it = readers.erase(it);
    } else {
      ++it;
    }
  }
}

// All `bytes` at `offset`, or false (an error, or the file ending first).
bool ReadFully(int fd, unsigned char* out, size_t bytes, uint64_t offset) {
  while (bytes > 0) {
    const ssize_t n = ::pread(fd, out, bytes, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    bytes -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return true;
}

void Run(const std::shared_ptr<ReadAheadFile::Shared>& s) {
  std::unique_lock lock(s->mutex);
  const size_t chunkBytes = s->layout.chunkBytes;
  while (true) {
    s->changed.wait(lock, [&s] { return s->stop || s->WorkToDo(); });
    if (s->stop) break;
    const uint64_t chunk = s->want + s->ready;
    const size_t slot = (s->head + s->ready) % s->layout.ahead;
    s->reading = true;
    lock.unlock();
    if (s->hook) s->hook(chunk);
    const bool ok = ReadFully(s->fd, s->ring.data() + slot * chunkBytes, chunkBytes,
                              s->layout.offset + chunk * uint64_t{chunkBytes});
    lock.lock();
    s->reading = false;
    if (s->stop) break;
    // Passed over while it was read: dropped.
    if (chunk != s->want + s->ready) continue;
    if (ok) {
      s->ready += 1;
    } else {
      s->failedAt = chunk;
    }
    s->changed.notify_all();
  }
  // The descriptor is closed here, never on the taker's thread: a close on a
  // share may wait too.
  ::close(std::exchange(s->fd, -1));
  s->finished = true;
  s->changed.notify_all();
}

}  // namespace

ReadAheadFile::ReadAheadFile(std::shared_ptr<Shared> shared, std::thread thread)
    : shared_(std::move(shared)), chunkBytes_(shared_->layout.chunkBytes), thread_(std::move(thread)) {}

std::unique_ptr<ReadAheadFile> ReadAheadFile::Start(int fd, const Layout& layout, ReadHook hook) {
  ReapLeftBehind();
  auto s = std::make_shared<Shared>();
  s->fd = fd;
  s->layout = layout;
  s->layout.chunkBytes = std::max<size_t>(layout.chunkBytes, 1);
  s->layout.ahead = std::max<size_t>(layout.ahead, 1);
  s->hook = std::move(hook);
  try {
    s->ring.resize(s->layout.ahead * s->layout.chunkBytes);
    std::unique_ptr<ReadAheadFile> reader(new ReadAheadFile(s, std::thread()));
    reader->thread_ = std::thread([s] { Run(s); });
    return reader;
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
  } catch (const std::length_error&) {
  }
  ::close(std::exchange(s->fd, -1));
  return nullptr;
}

ReadAheadFile::~ReadAheadFile() {
  bool inRead = false;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stop = true;
    inRead = shared_->reading;
    shared_->changed.notify_all();
  }
  if (!thread_.joinable()) return;
  if (!inRead) {
    // Waiting for work or just woken: it ends at once.
    thread_.join();
    return;
  }
  std::lock_guard lock(LeftBehindMutex());
  LeftBehindReaders().readers.push_back(LeftBehind{shared_, std::move(thread_)});
}

ReadAheadFile::Take ReadAheadFile::TryTake(void* out) {
  Shared& s = *shared_;
  std::lock_guard lock(s.mutex);
  if (s.ready > 0) {
    const size_t chunkBytes = s.layout.chunkBytes;
    std::memcpy(out, s.ring.data() + s.head * chunkBytes, chunkBytes);
    s.head = (s.head + 1) % s.layout.ahead;
    s.ready -= 1;
    s.want += 1;
    s.changed.notify_all();
    return Take::Chunk;
  }
  if (s.want >= s.layout.chunks) return Take::End;
  if (s.want == s.failedAt) return Take::Failed;
  return Take::NotYet;
}

void ReadAheadFile::Skip(uint64_t chunks) {
  Shared& s = *shared_;
  std::lock_guard lock(s.mutex);
  const uint64_t left = s.layout.chunks - std::min(s.want, s.layout.chunks);
  const uint64_t pass = std::min(chunks, left);
  const auto dropped = static_cast<size_t>(std::min<uint64_t>(pass, s.ready));
  s.head = (s.head + dropped) % s.layout.ahead;
  s.ready -= dropped;
  s.want += pass;
  // Past a chunk that failed: the reader tries the next one wanted.
  if (s.failedAt != UINT64_MAX && s.want > s.failedAt) s.failedAt = UINT64_MAX;
  s.changed.notify_all();
}

bool ReadAheadFile::WaitUntilReady(uint64_t chunks, std::chrono::milliseconds bound) const {
  const Shared& s = *shared_;
  std::unique_lock lock(s.mutex);
  return s.changed.wait_for(lock, bound, [&s, chunks] { return s.Ready(std::max<uint64_t>(chunks, 1)); });
}

size_t ReadAheadFile::LeftBehindCount() {
  ReapLeftBehind();
  std::lock_guard lock(LeftBehindMutex());
  return LeftBehindReaders().readers.size();
}

void ReadAheadFile::JoinLeftBehindForTesting() {
  std::lock_guard lock(LeftBehindMutex());
  auto& readers = LeftBehindReaders().readers;
  for (LeftBehind& r : readers) r.thread.join();
  readers.clear();
}

}  // namespace quelvar::platform
