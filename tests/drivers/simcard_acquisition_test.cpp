// The simulated card's sampling: interrupt mode with its worker thread,
// notifications and drop-oldest queue, and snapshot mode.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "drivers/simcard_support.h"
#include "platform/DriverNotify.h"

namespace {

using quelvar::platform::DriverNotifyTarget;
using quelvar::platform::kNotifyKeyCode;
using quelvar::platform::kWmKeyUp;
using quelvar::platform::QueuedNotifyTarget;
using simcard_test::Card;
using simcard_test::RowsAsDocumented;
using simcard_test::SignalParams;
using simcard_test::SimCardEnv;
using simcard_test::WaitFor;

// Blocks of 64 rows x 4 words at 1000 Hz: 256 samples, the smallest block.
constexpr uint32_t kRows = 64;
constexpr uint32_t kChannels = 4;
constexpr uint32_t kRate = 1000;
// One leading sequence word followed by the rows: 1 + 64 * 4 = 257 words, the size each adResult
// copy writes.
constexpr size_t kBlockWords = 1 + kRows * kChannels;

// Only the channel count and the row rate are set; every other field keeps SignalParams' own
// default.
SignalParams DefaultSignal() {
  SignalParams p;
  p.numChn = kChannels;
  p.rowRate = kRate;
  return p;
}

// Empties the queue through its Drain callback and keeps each post's message and wparam in the
// order Drain hands them over, so a second call right after returns nothing.
std::vector<std::pair<uint32_t, uintptr_t>> DrainAll(QueuedNotifyTarget& queue) {
  std::vector<std::pair<uint32_t, uintptr_t>> posts;
  queue.Drain([&](uint32_t msg, uintptr_t wparam) { posts.emplace_back(msg, wparam); });
  return posts;
}

// The worker stops after five blocks, and eight buffers hold all five, so nothing is dropped and
// every block can be read back.
TEST(SimCardInterrupt, EachBlockIsQueuedAndPostedOnce) {
  SimCardEnv env;
  env.Set("SIMCARD_BLOCK_MS", "0");
  env.Set("SIMCARD_MAX_BLOCKS", "5");
  Card card;
  QueuedNotifyTarget queue;
  ASSERT_EQ(card.initial(0, 0, 0, 0), 1);
  card.registerNotify(1, queue.Target(), kWmKeyUp, kNotifyKeyCode, 0);
  ASSERT_EQ(card.StartIntr(8, kRows, kChannels, kRate), 1);
  // Waits on the posts rather than on queryBuf, so stopIntr runs only after the fifth notification
  // has gone out.
  ASSERT_TRUE(WaitFor([&] { return queue.Pending() == 5; }));
  card.stopIntr();

  const auto posts = DrainAll(queue);
  ASSERT_EQ(posts.size(), 5u);
  for (const auto& [msg, wparam] : posts) {
    EXPECT_EQ(msg, kWmKeyUp);
    EXPECT_EQ(wparam, kNotifyKeyCode);
  }
  EXPECT_EQ(card.queryBuf(), 5);
  std::vector<uint16_t> block(kBlockWords);
  // Blocks come out oldest first: word 0 runs 0 to 4, the rows continue the signal from sample seq
  // * 64, and each take lowers queryBuf by one.
  for (uint16_t seq = 0; seq < 5; ++seq) {
    ASSERT_EQ(card.adResult(block.data()), 1);
    EXPECT_EQ(block[0], seq);
    EXPECT_TRUE(RowsAsDocumented(block.data() + 1, uint64_t{seq} * kRows, kRows, DefaultSignal()));
    EXPECT_EQ(card.queryBuf(), 4 - seq);
  }
  // Once the queue is empty, adResult fails and sets last error 18, and adResultRecent has nothing
  // to copy either.
  EXPECT_EQ(card.adResult(block.data()), 0);
  EXPECT_EQ(card.lastError(), 18);
  EXPECT_EQ(card.adResultRecent(block.data()), 0);
}

TEST(SimCardInterrupt, WithoutAnIntervalSetBlocksComeAtTheBlockTime) {
  // 256 rows at 25600 Hz: a block every 10 ms.
  SimCardEnv env;
  Card card;
  QueuedNotifyTarget queue;
  ASSERT_EQ(card.initial(0, 0, 0, 0), 1);
  card.registerNotify(1, queue.Target(), kWmKeyUp, kNotifyKeyCode, 0);
  // 256 rows of one channel at 25600 Hz take 10 ms per block, so three posts arrive after about 30
  // ms.
  ASSERT_EQ(card.StartIntr(16, 256, 1, 25600), 1);
  ASSERT_TRUE(WaitFor([&] { return queue.Pending() >= 3; }));
  card.stopIntr();
  std::vector<uint16_t> block(1 + 256);
  for (uint16_t seq = 0; seq < 3; ++seq) {
    ASSERT_EQ(card.adResult(block.data()), 1);
    EXPECT_EQ(block[0], seq);
  }
}

// Ten blocks into four buffers: only the newest four, 6 to 9, are kept, yet each of the ten blocks
// is still posted.
TEST(SimCardInterrupt, OverflowDropsTheOldestBlocks) {
  SimCardEnv env;
  env.Set("SIMCARD_BLOCK_MS", "0");
  env.Set("SIMCARD_MAX_BLOCKS", "10");
  Card card;
  QueuedNotifyTarget queue;
  ASSERT_EQ(card.initial(0, 0, 0, 0), 1);
  card.registerNotify(1, queue.Target(), kWmKeyUp, kNotifyKeyCode, 0);
  ASSERT_EQ(card.StartIntr(4, kRows, kChannels, kRate), 1);
  ASSERT_TRUE(WaitFor([&] { return queue.Pending() == 10; }));  // every block is announced, kept or not
  EXPECT_EQ(card.queryBuf(), 4);

  std::vector<uint16_t> block(kBlockWords);
  ASSERT_EQ(card.adResultRecent(block.data()), 1);
  EXPECT_EQ(block[0], 9);
  EXPECT_EQ(card.queryBuf(), 4) << "the newest block is copied, not taken";
  // The kept blocks come out in order from 10 - 4 = 6 up to 9.
  for (uint16_t seq = 6; seq < 10; ++seq) {
    ASSERT_EQ(card.adResult(block.data()), 1);
    EXPECT_EQ(block[0], seq);
    // The dropped blocks were sampled all the same: the signal goes on.
    EXPECT_TRUE(RowsAsDocumented(block.data() + 1, uint64_t{seq} * kRows, kRows, DefaultSignal()));
  }
  EXPECT_EQ(card.queryBuf(), 0);
  card.stopIntr();
}

// SIMCARD_MIN_BLOCK 1 allows one-sample blocks, so 65538 of them are cheap; they push the 16-bit
// sequence past 65535, and four buffers keep blocks 65534, 65535, 65536 and 65537, which read as
// 65534, 65535, 0 and 1.
TEST(SimCardInterrupt, SequenceWordWrapsAfter65535) {
  SimCardEnv env;
  env.Set("SIMCARD_BLOCK_MS", "0");
  env.Set("SIMCARD_MAX_BLOCKS", "65538");
  env.Set("SIMCARD_MIN_BLOCK", "1");
  Card card;
  QueuedNotifyTarget queue;
  ASSERT_EQ(card.initial(0, 0, 0, 0), 1);
  card.registerNotify(1, queue.Target(), kWmKeyUp, kNotifyKeyCode, 0);
  ASSERT_EQ(card.StartIntr(4, 1, 1, kRate), 1);
  ASSERT_TRUE(WaitFor([&] { return queue.Pending() == 65538; }));
  card.stopIntr();
  // Two words per block: the sequence word and the single sample.
  std::vector<uint16_t> block(2);
  for (const uint16_t seq : {65534, 65535, 0, 1}) {
    ASSERT_EQ(card.adResult(block.data()), 1);
    EXPECT_EQ(block[0], seq);
  }
}

// Each case pairs SIMCARD_* settings with the SignalParams the rows should match. "clamped" raises
// the amplitude to 3000, so the sine leaves 0..4095 and is clamped; "all switch words" asks for 9
// on 4 channels, which leaves no analog words; "multiplexed" divides 4000 Hz over 4 channels into
// a row rate of 1000.
TEST(SimCardInterrupt, RowsFollowTheDocumentedSignal) {
  struct Case {
    const char* label;
    std::vector<std::pair<std::string, std::string>> env;
    uint32_t numChn;
    uint32_t frqSamp;
    SignalParams signal;
  } cases[] = {
      {"defaults", {}, 4, 1000, {4, 0, 1000.0, 2048.0, 4095.0, 1000.0}},
      {"16 bits", {{"SIMCARD_BITS", "16"}}, 4, 1000, {4, 0, 1000.0, 32768.0, 65535.0, 1000.0}},
      {"clamped", {{"SIMCARD_AMPLITUDE", "3000"}}, 4, 1000, {4, 0, 1000.0, 2048.0, 4095.0, 3000.0}},
      {"switch words", {{"SIMCARD_SWITCH_WORDS", "2"}}, 4, 1000, {4, 2, 1000.0, 2048.0, 4095.0, 1000.0}},
      {"all switch words", {{"SIMCARD_SWITCH_WORDS", "9"}}, 4, 1000, {4, 9, 1000.0, 2048.0, 4095.0, 1000.0}},
      {"multiplexed", {{"SIMCARD_RATE_DIVIDE", "1"}}, 4, 4000, {4, 0, 1000.0, 2048.0, 4095.0, 1000.0}},
      {"eight channels", {}, 8, 3200, {8, 0, 3200.0, 2048.0, 4095.0, 1000.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SimCardEnv env;
    env.Set("SIMCARD_BLOCK_MS", "0");
    env.Set("SIMCARD_MAX_BLOCKS", "2");
    for (const auto& [name, value] : c.env) env.Set(name, value);
    Card card;
    ASSERT_EQ(card.initial(0, 0, 0, 0), 1);
    // 1024 / numChn keeps each block at 1024 samples: 256 rows of 4 channels or 128 rows of 8.
    const uint32_t rows = 1024 / c.numChn;
    ASSERT_EQ(card.StartIntr(4, rows, c.numChn, c.frqSamp), 1);
    // No target is registered here, so the test polls queryBuf instead of counting posts.
    ASSERT_TRUE(WaitFor([&] { return card.queryBuf() == 2; }));
    card.stopIntr();
    std::vector<uint16_t> block(1 + rows * c.numChn);
    for (uint64_t b = 0; b < 2; ++b) {
      ASSERT_EQ(card.adResult(block.data()), 1);
      EXPECT_EQ(block[0], b);
      EXPECT_TRUE(RowsAsDocumented(block.data() + 1, b * rows, rows, c.signal));
    }
  }
}

TEST(SimCardInterrupt, StopJoinsTheWorkerAndKeepsTheQueue) {
  SimCardEnv env;
  env.Set("SIMCARD_BLOCK_MS", "0");
  Card card;
  QueuedNotifyTarget queue;
  card.stopIntr();  // nothing running yet
  ASSERT_EQ(card.initial(0, 0, 0, 0), 1);
  card.registerNotify(1, queue.Target(), kWmKeyUp, kNotifyKeyCode, 0);
  ASSERT_EQ(card.StartIntr(4, kRows, kChannels, kRate), 1);
  // Four blocks fill the card's four buffers: a stop after only three left
  // three queued, and the test read that race as a lost block.
  ASSERT_TRUE(WaitFor([&] { return queue.Pending() >= 4; }));
  card.stopIntr();

  // Once stopped, every block made has been announced and nothing moves.
  std::vector<uint16_t> newest(kBlockWords);
  ASSERT_EQ(card.adResultRecent(newest.data()), 1);
  const size_t posts = DrainAll(queue).size();
  // Sequences start at 0, so the newest sequence plus one equals the number of posts, compared
  // modulo 65536 because the word wraps.
  EXPECT_EQ(posts % 65536, (newest[0] + 1u) % 65536);
  const uint16_t queued = card.queryBuf();
  // At least four blocks were made and the card keeps four buffers, so exactly four remain queued.
  EXPECT_EQ(queued, 4);
  card.stopIntr();  // twice is harmless
  EXPECT_EQ(card.queryBuf(), queued);
  EXPECT_EQ(queue.Pending(), 0u);

  std::vector<uint16_t> block(kBlockWords);
  ASSERT_EQ(card.adResult(block.data()), 1);
  // The oldest kept block is three behind the newest; the cast to 16 bits makes the subtraction
  // wrap the same way the sequence word does.
  EXPECT_EQ(block[0], static_cast<uint16_t>(newest[0] - 3));
}

TEST(SimCardInterrupt, NoPostReachesACancelledTarget) {
  SimCardEnv env;
  env.Set("SIMCARD_BLOCK_MS", "0");
  Card card;
  ASSERT_EQ(card.initial(0, 0, 0, 0), 1);

  // Cancelled before the start: blocks are made, nobody is told.
  {
    SimCardEnv limited;
    limited.Set("SIMCARD_BLOCK_MS", "0");
    limited.Set("SIMCARD_MAX_BLOCKS", "3");
    QueuedNotifyTarget queue;
    card.registerNotify(1, queue.Target(), kWmKeyUp, kNotifyKeyCode, 0);
    // A null target cancels the registration made on the line before, so the worker later finds no
    // target.
    card.registerNotify(1, nullptr, 0, 0, 0);
    ASSERT_EQ(card.StartIntr(4, kRows, kChannels, kRate), 1);
    ASSERT_TRUE(WaitFor([&] { return card.queryBuf() == 3; }));
    card.stopIntr();
    EXPECT_EQ(queue.Pending(), 0u);
  }

  // Cancelled while blocks keep coming: nothing more after the call returns,
  // and a new target gets the rest with its own message and key code.
  QueuedNotifyTarget first;
  QueuedNotifyTarget second;
  card.registerNotify(1, first.Target(), kWmKeyUp, kNotifyKeyCode, 0);
  ASSERT_EQ(card.StartIntr(4, kRows, kChannels, kRate), 1);
  ASSERT_TRUE(WaitFor([&] { return first.Pending() >= 2; }));
  card.registerNotify(1, nullptr, 0, 0, 0);
  const size_t before = first.Pending();
  std::vector<uint16_t> block(kBlockWords);
  ASSERT_EQ(card.adResultRecent(block.data()), 1);
  const uint16_t seqAtCancel = block[0];
  // Waits until at least three blocks have been made after the cancel, counting the difference in
  // 16 bits so a wrap does not disturb it; any post still reaching first would show up in its
  // Pending count.
  ASSERT_TRUE(WaitFor(
      [&] { return card.adResultRecent(block.data()) == 1 && static_cast<uint16_t>(block[0] - seqAtCancel) >= 3; }));
  EXPECT_EQ(first.Pending(), before);

  // A different message and key code, checked below, show that posts carry the values of the
  // latest registration.
  card.registerNotify(1, second.Target(), 0x0400, 7, 0);
  ASSERT_TRUE(WaitFor([&] { return second.Pending() >= 2; }));
  card.stopIntr();
  EXPECT_EQ(first.Pending(), before);
  for (const auto& [msg, wparam] : DrainAll(second)) {
    EXPECT_EQ(msg, 0x0400u);
    EXPECT_EQ(wparam, 7u);
  }
}

// A notification target whose post does not return until the test opens it.
class HeldTarget {
 public:
  DriverNotifyTarget* Target() { return &target_; }

  // Returns true once Post has been entered, and false if that does not happen within ten seconds.
  bool WaitUntilHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [this] { return held_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool PostFinished() const { return finished_.load(); }

 private:
  // Runs on the driver's thread: sets held_, wakes the test, then blocks until Release. wait gives
  // up mutex_ while it sleeps, so Release can take the lock.
  static void Post(void* ctx, uint32_t, uintptr_t) {
    auto* self = static_cast<HeldTarget*>(ctx);
    std::unique_lock lock(self->mutex_);
    self->held_ = true;
    self->changed_.notify_all();
    self->changed_.wait(lock, [self] { return self->released_; });
    // Set just before Post returns, so a caller that reads false after its own call returned shows
    // the call did not wait for the post.
    self->finished_ = true;
  }

  // ctx is this, so the static Post can reach this instance's members.
  DriverNotifyTarget target_{&HeldTarget::Post, this};
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
  std::atomic<bool> finished_{false};
};

TEST(SimCardInterrupt, StopAndCancelWaitForAPostInProgress) {
  // Only then may the program destroy the target it registered.
  QueuedNotifyTarget other;
  struct Case {
    const char* label;
    std::function<void(const Card&)> call;
  } cases[] = {
      {"StopIntr", [](const Card& card) { card.stopIntr(); }},
      {"RegisterNotify cancel", [](const Card& card) { card.registerNotify(1, nullptr, 0, 0, 0); }},
      {"RegisterNotify another target",
       [&other](const Card& card) { card.registerNotify(1, other.Target(), kWmKeyUp, kNotifyKeyCode, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SimCardEnv env;
    env.Set("SIMCARD_BLOCK_MS", "0");
    // One block means exactly one post, and that post is the one held.
    env.Set("SIMCARD_MAX_BLOCKS", "1");
    Card card;
    HeldTarget target;
    ASSERT_EQ(card.initial(0, 0, 0, 0), 1);
    card.registerNotify(1, target.Target(), kWmKeyUp, kNotifyKeyCode, 0);
    ASSERT_EQ(card.StartIntr(4, kRows, kChannels, kRate), 1);
    ASSERT_TRUE(target.WaitUntilHeld());

    std::atomic<bool> returned{false};
    std::atomic<bool> postFinishedFirst{false};
    // The call runs on its own thread because a driver that waits for the post blocks in it until
    // Release.
    std::thread caller([&] {
      c.call(card);
      postFinishedFirst = target.PostFinished();
      returned = true;
    });
    // A sound driver cannot return now; give an unsound one the chance to.
    WaitFor([&] { return returned.load(); }, std::chrono::milliseconds(100));
    target.Release();
    caller.join();
    // Read right after the call returned, this is true only if the call waited for Post to finish.
    EXPECT_TRUE(postFinishedFirst);
    // Cleanup that runs after every case, whichever call the case made.
    card.stopIntr();
    card.registerNotify(1, nullptr, 0, 0, 0);
  }
}

TEST(SimCardInterrupt, UnloadingARunningCardStopsItsWorker) {
  SimCardEnv env;
  env.Set("SIMCARD_BLOCK_MS", "0");
  QueuedNotifyTarget queue;
  std::string path;
  {
    Card card;
    // The path is kept because card, and with it the library handle, is destroyed at the end of
    // this block.
    path = card.lib.Path();
    ASSERT_EQ(card.initial(0, 0, 0, 0), 1);
    card.registerNotify(1, queue.Target(), kWmKeyUp, kNotifyKeyCode, 0);
    ASSERT_EQ(card.StartIntr(4, kRows, kChannels, kRate), 1);
    ASSERT_TRUE(WaitFor([&] { return queue.Pending() >= 1; }));
  }
  // Really unloaded, so its destructors, which join the worker, have run.
  EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(SimCardSnapshot, EachCallMakesOneBlockOfTheRowsAsked) {
  SimCardEnv env;
  Card card;
  QueuedNotifyTarget queue;
  // Room for the largest snapshot, 4 * 64 rows, plus one guard word, all filled with 0xEEEE so any
  // write past the rows shows.
  std::vector<uint16_t> block(1 + 4 * kRows * kChannels + 1, 0xEEEE);
  int32_t count = -1;
  // Before initial and a start, getSnapshot fails with last error 113 and still sets count to 0.
  EXPECT_EQ(card.getSnapshot(block.data(), kRows, &count), 0) << "not started";
  EXPECT_EQ(card.lastError(), 113);
  EXPECT_EQ(count, 0);

  ASSERT_EQ(card.initial(0, 0, 0, 0), 1);
  card.registerNotify(1, queue.Target(), kWmKeyUp, kNotifyKeyCode, 0);
  ASSERT_EQ(card.StartSnapshot(4 * kRows, kChannels, kRate), 1);
  // Snapshots continue the signal: each starts at the sample after the last one taken, and the
  // sequence word counts snapshots.
  uint64_t sample = 0;
  for (uint16_t seq = 0; seq < 3; ++seq) {
    ASSERT_EQ(card.getSnapshot(block.data(), kRows, &count), 1);
    EXPECT_EQ(count, static_cast<int32_t>(kRows));
    EXPECT_EQ(block[0], seq);
    EXPECT_TRUE(RowsAsDocumented(block.data() + 1, sample, kRows, DefaultSignal()));
    EXPECT_EQ(block[1 + kRows * kChannels], 0xEEEE) << "wrote past the rows asked for";
    sample += kRows;
  }
  // As many rows as the start gave, and not one more.
  ASSERT_EQ(card.getSnapshot(block.data(), 4 * kRows, &count), 1);
  EXPECT_EQ(count, static_cast<int32_t>(4 * kRows));
  EXPECT_TRUE(RowsAsDocumented(block.data() + 1, sample, 4 * kRows, DefaultSignal()));
  EXPECT_EQ(block.back(), 0xEEEE);

  // Too many rows and a null buffer both fail with 112, zero rows with 11, and each failure sets
  // count to 0.
  struct Refusal {
    uint16_t* buffer;
    uint32_t rows;
    int32_t code;
  } refusals[] = {{block.data(), 4 * kRows + 1, 112}, {block.data(), 0, 11}, {nullptr, kRows, 112}};
  for (const Refusal& r : refusals) {
    count = -1;
    EXPECT_EQ(card.getSnapshot(r.buffer, r.rows, &count), 0) << r.rows;
    EXPECT_EQ(card.lastError(), r.code) << r.rows;
    EXPECT_EQ(count, 0);
  }
  // Snapshot mode leaves the block queue empty and makes no posts.
  EXPECT_EQ(card.queryBuf(), 0);
  EXPECT_EQ(card.adResult(block.data()), 0);
  EXPECT_EQ(queue.Pending(), 0u) << "snapshots are not announced";

  // stopIntr also ends snapshot mode, after which getSnapshot fails with 113 again.
  card.stopIntr();
  EXPECT_EQ(card.getSnapshot(block.data(), kRows, &count), 0);
  EXPECT_EQ(card.lastError(), 113);
  card.registerNotify(1, nullptr, 0, 0, 0);
}

}  // namespace
