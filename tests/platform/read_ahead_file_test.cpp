#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ThreadGateForTest.h"
#include "platform/ReadAheadFile.h"

namespace {

using namespace quelvar;
using platform::ReadAheadFile;
namespace fs = std::filesystem;

constexpr std::chrono::milliseconds kBound{20000};
constexpr size_t kChunk = 4;

// A file of `chunks` chunks after a 3-byte preamble; chunk i holds the byte i
// four times.
fs::path WriteChunks(const std::string& name, int chunks) {
  const fs::path path = fs::path(testing::TempDir()) / (name + "-" + std::to_string(getpid()));
  std::string bytes = "pre";
  for (int i = 0; i < chunks; ++i) bytes.append(kChunk, static_cast<char>(i));
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// What the taker gets, chunk by chunk, after each step: the chunk's byte, or
// E (end), F (failed).
struct Step {
  uint64_t skip;  // passed over first
  std::string expect;
};

// Passing over chunks, before they are read, while they are ready and past a
// chunk that failed, keeps the chunks in order: each taken chunk is the
// file's chunk at its place, the end after the last, a failure at its chunk.
TEST(ReadAheadFile, ChunksComeInOrderAroundPassesTheEndAndAFailure) {
  const struct {
    const char* what;
    int fileChunks;    // in the file
    uint64_t counted;  // what the reader is told the file holds
    std::vector<Step> steps;
  } cases[] = {
      {"every chunk, then the end", 3, 3, {{0, "0"}, {0, "1"}, {0, "2"}, {0, "E"}, {0, "E"}}},
      {"passes over ready and unread chunks", 8, 8, {{1, "1"}, {3, "5"}, {0, "6"}, {5, "E"}}},
      {"a chunk the file lacks fails at its place", 2, 4, {{0, "0"}, {0, "1"}, {0, "F"}, {0, "F"}}},
      {"passing over a failed chunk reads on", 2, 4, {{0, "0"}, {0, "1"}, {0, "F"}, {1, "F"}, {1, "E"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = WriteChunks("chunks", c.fileChunks);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    auto reader = ReadAheadFile::Start(fd, {.offset = 3, .chunkBytes = kChunk, .chunks = c.counted, .ahead = 2});
    ASSERT_NE(reader, nullptr);
    for (const Step& step : c.steps) {
      reader->Skip(step.skip);
      ASSERT_TRUE(reader->WaitUntilReady(1, kBound));
      std::vector<char> out(kChunk, '?');
      std::string got;
      switch (reader->TryTake(out.data())) {
        case ReadAheadFile::Take::Chunk:
          got = std::to_string(static_cast<int>(out[0]));
          EXPECT_EQ(std::string(out.begin(), out.end()), std::string(kChunk, out[0]));
          break;
        case ReadAheadFile::Take::End:
          got = "E";
          break;
        case ReadAheadFile::Take::Failed:
          got = "F";
          break;
        case ReadAheadFile::Take::NotYet:
          got = "not yet";
          break;
      }
      EXPECT_EQ(got, step.expect) << "after passing " << step.skip;
    }
    reader.reset();
    fs::remove(path);
  }
}

// A chunk passed over while it is being read is dropped when the read
// returns, and the chunk wanted next is read; nothing the taker does waits
// on the read.
TEST(ReadAheadFile, AChunkPassedOverInItsReadIsDropped) {
  const fs::path path = WriteChunks("in-read", 4);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ThreadGate gate;
  auto reader = ReadAheadFile::Start(fd, {.offset = 3, .chunkBytes = kChunk, .chunks = 4, .ahead = 2},
                                     [hook = gate.Hook()](uint64_t chunk) {
                                       if (chunk == 0) hook();
                                     });
  ASSERT_NE(reader, nullptr);
  gate.WaitUntilHeld();
  std::vector<char> out(kChunk);
  EXPECT_EQ(reader->TryTake(out.data()), ReadAheadFile::Take::NotYet);
  reader->Skip(2);
  EXPECT_EQ(reader->TryTake(out.data()), ReadAheadFile::Take::NotYet);
  gate.Open();
  ASSERT_TRUE(reader->WaitUntilReady(2, kBound));
  ASSERT_EQ(reader->TryTake(out.data()), ReadAheadFile::Take::Chunk);
  EXPECT_EQ(out[0], 2);
  ASSERT_EQ(reader->TryTake(out.data()), ReadAheadFile::Take::Chunk);
  EXPECT_EQ(out[0], 3);
  EXPECT_EQ(reader->TryTake(out.data()), ReadAheadFile::Take::End);
  reader.reset();
  EXPECT_EQ(ReadAheadFile::LeftBehindCount(), 0u);
  fs::remove(path);
}

}  // namespace
