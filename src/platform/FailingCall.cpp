/*
 * Makes one chosen file call fail for a test. FailNextCall arms a single process-wide slot.
 * CallFailsForTesting clears that slot in one atomic step, so only its first caller fails.
 */
#include "platform/FailingCall.h"

#include <atomic>
#include <cerrno>

namespace quelvar::platform {

namespace {

constexpr int kNone = -1;

std::atomic<int> g_armed{kNone};  // the FileCall to fail, or kNone
std::atomic<int> g_error{0};
std::atomic<bool> g_happened{false};

}  // namespace

FailNextCall::FailNextCall(FileCall call, int err) {
  // The error and flag are stored before the slot is armed, so any caller that sees the slot armed
  // reads this error.
  g_error = err;
  g_happened = false;
  g_armed = static_cast<int>(call);
}

FailNextCall::~FailNextCall() { g_armed = kNone; }

bool FailNextCall::Happened() const { return g_happened; }

bool CallFailsForTesting(FileCall call) {
  int expected = static_cast<int>(call);
  if (g_armed.load(std::memory_order_relaxed) != expected) return false;
  // When two threads race here, only one wins the exchange and fails.
  if (!g_armed.compare_exchange_strong(expected, kNone)) return false;
  errno = g_error;
  g_happened = true;
  return true;
}

}  // namespace quelvar::platform
