/*
 * Times both ends of a packed block transfer on one synthetic full-size block: the station's
 * Gray-table packing followed by LZSS compression, by the current codec and by the reference
 * compressor; compression of the unpacked block alone; and the viewer's expansion followed by
 * unpacking. Each benchmark builds the block and its Gray tables before its loop, so only the
 * per-block work is timed. Counters give the last compressed size as a percent of the raw bytes
 * and, where set, blocks per second.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "ReferenceLzssForTest.h"
#include "net/GrayCode.h"
#include "net/LzssCodec.h"
#include "net/PackedBlock.h"

namespace {

using namespace quelvar;

// One full-size block: 100 analog channels (12-bit sine waves of a hundred
// rows a cycle, two counts of noise) and 12 switch words in which a bit
// flips now and then; 112 words a row, 1000 rows.
constexpr int32_t kWords = 112;
constexpr int32_t kAnalog = 100;
constexpr int32_t kRows = 1000;
// The raw block in bytes: one leading word plus 112 words by 1000 rows, so (112 * 1000 + 1) * 2 =
// 224002.
constexpr size_t kRawBytes = (static_cast<size_t>(kWords) * kRows + 1) * 2;

std::vector<uint16_t> RealisticBlock() {
  // A fixed seed makes every run build the same block, so the compressed percentages compare
  // between runs.
  std::mt19937 random(11);
  std::uniform_int_distribution<int> noise(-2, 2);
  std::vector<uint16_t> block(kRawBytes / 2);
  // The leading word is set to 1, and the rows start at index 1.
  block[0] = 1;
  std::vector<uint16_t> switches(kWords);
  for (uint16_t& word : switches) word = static_cast<uint16_t>(random());
  for (int32_t j = 0; j < kRows; ++j) {
    uint16_t* row = block.data() + 1 + static_cast<size_t>(j) * kWords;
    for (int32_t c = 0; c < kWords; ++c) {
      if (c < kAnalog) {
        // Each channel's sine is shifted by 0.37 rad per channel and repeats every 100 rows. Its
        // amplitude grows from 200 to 200 + 15 * 99 = 1685, so even channel 99 stays within 2048 ±
        // 1687 before the clamp.
        const double phase = 0.37 * c + 2.0 * std::numbers::pi * j / 100.0;
        const long value = std::lround(2048.0 + (200.0 + 15.0 * c) * std::sin(phase)) + noise(random);
        row[c] = static_cast<uint16_t>(std::clamp(value, 0L, 4095L));
      } else {
        // On each row, each switch word has one chance in 400 of flipping one random bit, so most
        // rows repeat the word above.
        if (random() % 400 == 0) switches[c] ^= static_cast<uint16_t>(1u << (random() % 16));
        row[c] = switches[c];
      }
    }
  }
  return block;
}

// What the station does per block with packing on, by today's compressor
// and by its first form (kept as the tests' reference) on the same block.
// At 40 kHz a block lasts 25 ms: one thread keeps up with twice that rate
// below 12.5 ms a block (40 blocks/s is real time).
void BM_PackAndCompressBlock(benchmark::State& state) {
  GrayTables gray;
  InitGrayTables(gray);
  const std::vector<uint16_t> block = RealisticBlock();
  // Sized to the raw byte count; packing writes into it on each pass.
  std::vector<uint8_t> packed(kRawBytes);
  auto codec = std::make_unique<LzssCodec>();
  size_t compressed = 0;
  for (auto _ : state) {
    PackSampleBlock(block, packed, kWords, kAnalog, kRows, gray);
    // Only the last pass's output size is kept for the counters.
    const CodecBuffer out = codec->LzssCompress(packed.data(), packed.size());
    compressed = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRawBytes));
  state.counters["compressed %"] = 100.0 * static_cast<double>(compressed) / kRawBytes;
  // kIsRate divides the iteration count by the elapsed time, giving blocks per second.
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PackAndCompressBlock)->Unit(benchmark::kMillisecond);

void BM_PackAndCompressBlockByTheFirstCompressor(benchmark::State& state) {
  GrayTables gray;
  InitGrayTables(gray);
  const std::vector<uint16_t> block = RealisticBlock();
  std::vector<uint8_t> packed(kRawBytes);
  auto reference = std::make_unique<quelvar::test::ReferenceLzssCompressor>();
  size_t compressed = 0;
  for (auto _ : state) {
    PackSampleBlock(block, packed, kWords, kAnalog, kRows, gray);
    const std::vector<uint8_t> out = reference->Compress(packed.data(), packed.size());
    compressed = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRawBytes));
  state.counters["compressed %"] = 100.0 * static_cast<double>(compressed) / kRawBytes;
  state.counters["blocks/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PackAndCompressBlockByTheFirstCompressor)->Unit(benchmark::kMillisecond);

// The raw block itself (packing off), both ways.
void BM_CompressRawBlock(benchmark::State& state) {
  const std::vector<uint16_t> block = RealisticBlock();
  const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
  auto codec = std::make_unique<LzssCodec>();
  auto reference = std::make_unique<quelvar::test::ReferenceLzssCompressor>();
  // Argument 1 times the reference compressor; 0 times the current codec.
  const bool first = state.range(0) != 0;
  size_t compressed = 0;
  for (auto _ : state) {
    if (first) {
      compressed = reference->Compress(bytes, kRawBytes).size();
    } else {
      compressed = codec->LzssCompress(bytes, kRawBytes).size();
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRawBytes));
  state.counters["compressed %"] = 100.0 * static_cast<double>(compressed) / kRawBytes;
}
BENCHMARK(BM_CompressRawBlock)->ArgName("first")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What the viewer does per received block.
void BM_ExpandAndUnpackBlock(benchmark::State& state) {
  GrayTables gray;
  InitGrayTables(gray);
  const std::vector<uint16_t> block = RealisticBlock();
  std::vector<uint8_t> packed(kRawBytes);
  PackSampleBlock(block, packed, kWords, kAnalog, kRows, gray);
  auto station = std::make_unique<LzssCodec>();
  // The block is compressed once before the loop and copied into a plain byte vector. Each pass
  // only expands that stream to kRawBytes and unpacks it.
  const CodecBuffer sent = station->LzssCompress(packed.data(), packed.size());
  const std::vector<uint8_t> stream(sent.begin(), sent.end());
  auto viewer = std::make_unique<LzssCodec>();
  std::vector<uint16_t> received(kRawBytes / 2);
  for (auto _ : state) {
    const std::vector<uint8_t> expanded = viewer->LzssExpand(stream.data(), stream.size(), kRawBytes);
    UnpackSampleBlock(received, expanded, kWords, kAnalog, kRows, gray);
    benchmark::DoNotOptimize(received.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRawBytes));
}
BENCHMARK(BM_ExpandAndUnpackBlock)->Unit(benchmark::kMillisecond);

}  // namespace
