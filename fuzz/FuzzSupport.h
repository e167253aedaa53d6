#pragma once

// Shared by the fuzz targets and the seed writer: the configuration the seeds
// are written with, and a scratch file for parsers that take a path.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/GrayTables.h"
#include "common/LiveConfig.h"
#include "common/SampleLayout.h"

namespace quelvar::fuzz {

// A small configuration with every table kind in use: two lines of analog
// channels (one sampled at twice the rate), switch inputs, algorithms and a
// schedule. Seeds are written with it; the replay target runs with it, since
// a replayed file must match the configuration in force.
LiveConfig SeedConfig();

// The Gray tables, filled once, as the program fills them at start-up.
const GrayTables& Gray();

// The layout a start computes for a configuration taken from outside: the
// consumer every parsed configuration reaches first.
SampleLayout TakeConfig(LiveConfig& live);

// A configuration taken from outside goes on to the start preparation of
// both runs (recorder and oscilloscope) when its buffers are small enough
// for a fuzzing process; larger ones are left to the preparation's own
// allocation limit, which is far above what a fuzzer may take.
void PrepareRuns(const LiveConfig& live);

// The configuration a start reads from a settings tree whose file holds
// `text`: every value read by itself, the PID key included, and laid out.
LiveConfig ConfigFromSettingsText(std::string_view text);

// A recorder run on a configuration taken from outside: the start
// preparation, then blocks through the per-block processing (trigger
// detection, the ring, record completion into a record package and the
// history copy), as the program takes acquired ones. Runs only where
// PrepareRuns would prepare.
class BlockRun {
 public:
  BlockRun();
  ~BlockRun();
  BlockRun(const BlockRun&) = delete;
  BlockRun& operator=(const BlockRun&) = delete;

  // False when the configuration is too large here or the preparation refuses it.
  bool Start(const LiveConfig& live);
  // Words of one block, sequence word first.
  size_t BlockWords() const;
  // One block: `words` (any count; the rest of the block stays as it was)
  // into the current block, then its processing.
  void Take(std::span<const uint16_t> words);
  // `blocks` blocks made of `noise` over and over, sequence words counting up.
  void TakeNoise(std::span<const uint8_t> noise, int blocks);

 private:
  struct Parts;
  Parts* parts_;
};

// Blocks made of the input itself through a recorder run on `live`.
void RunRecorderBlocks(const LiveConfig& live, std::span<const uint8_t> noise);

// One file per process and target, rewritten with each input, for parsers
// that only read paths. Removed when the process ends normally.
class ScratchFile {
 public:
  explicit ScratchFile(const char* name);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Replaces the file's contents; aborts when it cannot, since every later
  // verdict would be about a stale file.
  const std::string& Write(const uint8_t* data, size_t size);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Takes bytes off the front of an input: small choices first, the rest as data.
class InputReader {
 public:
  InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  std::span<const uint8_t> Take(size_t n) {
    if (n > size_) n = size_;
    std::span<const uint8_t> out(data_, n);
    data_ += n;
    size_ -= n;
    return out;
  }
  std::span<const uint8_t> Rest() { return Take(size_); }
  bool Empty() const { return size_ == 0; }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace quelvar::fuzz
