#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace quelvar::platform {

// A file read in chunks of equal size, in order, on a thread of its own, a
// bounded number of chunks ahead of its taker, so that the taker (the
// window's thread) never waits on the disk: a slow disk or a network share
// only makes a chunk late, and a hung one never holds the taker.
//
// The taker takes chunks in order without waiting and may pass over chunks
// (those it will never want): they are dropped if read, else never read. A
// read that fails (an error, or the file ending early) is told when the taker
// reaches that chunk, after every chunk read before it; passing over it reads
// on. Closing never waits on the disk: a thread in a read is left behind and
// ends by itself when the read returns, touching only what it owns (its
// buffer, its descriptor, its copy of the hook).
class ReadAheadFile {
 public:
  struct Layout {
    uint64_t offset = 0;    // where chunk 0 begins in the file
    size_t chunkBytes = 0;  // at least 1
    uint64_t chunks = 0;    // the file's chunks: the end comes after them
    size_t ahead = 2;       // chunks held ready at most (at least 1)
  };
  // Called on the reader's thread before it reads a chunk (its index), out of
  // any lock: a test holds the reader there, as a hung share would.
  using ReadHook = std::function<void(uint64_t chunk)>;

  enum class Take {
    Chunk,   // the next chunk, copied out
    NotYet,  // not read yet: nothing was copied
    End,     // every chunk was taken or passed over
    Failed,  // the next chunk could not be read
  };

  // Takes `fd` over (it is closed by the reader's thread, or here when no
  // thread can be had) and starts reading at once. Null when no thread or no
  // buffer can be had.
  static std::unique_ptr<ReadAheadFile> Start(int fd, const Layout& layout, ReadHook hook = {});
  // Stops the reader: joined when it is not in a read, else left behind.
  ~ReadAheadFile();
  ReadAheadFile(const ReadAheadFile&) = delete;
  ReadAheadFile& operator=(const ReadAheadFile&) = delete;

  // Never waits on the disk (only on the reader's short hold of its lock).
  Take TryTake(void* out);
  size_t ChunkBytes() const { return chunkBytes_; }
  // Passes over the next `chunks` chunks, in order.
  void Skip(uint64_t chunks);

  // Waits at most `bound` until the next `chunks` chunks are read (as many as
  // it holds ahead at most), or the end or a failure comes before them, so
  // that TryTake would not say NotYet; false when the bound passed first. For
  // tests: the program never waits on the reader.
  bool WaitUntilReady(uint64_t chunks, std::chrono::milliseconds bound) const;

  // Readers closed while in a read that have not ended yet.
  static size_t LeftBehindCount();
  // Joins every reader left behind (a test opens its hook's gate first).
  static void JoinLeftBehindForTesting();

  struct Shared;

 private:
  ReadAheadFile(std::shared_ptr<Shared> shared, std::thread thread);

  std::shared_ptr<Shared> shared_;
  size_t chunkBytes_ = 0;
  std::thread thread_;
};

}  // namespace quelvar::platform
