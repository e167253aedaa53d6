#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace quelvar::platform {

// A look a dialog takes at a path the user chose or typed (does it exist, is
// it a folder, can a file be made there) is quick on any disk, however slow,
// but on a hung share (an NFS hard mount whose server is gone, a FUSE view
// whose server hangs) every stat, open or mkdir there never returns. The
// window's thread never makes such a call itself: the look runs on a thread
// of its own and is waited for a bounded time; when no answer comes the
// dialog refuses, names the field and the path, and stays open.

// How long a dialog waits: the user pressed OK and waits for an answer
// anyway, and a disk that answers at all answers well within it.
inline constexpr std::chrono::milliseconds kPathCheckWait{2000};

// The reason a refusal gives when the look did not answer in time.
inline constexpr const char* kPathNoAnswerReason = "无响应(网络共享或磁盘在2秒内未应答)";

// Runs `check` on a thread of its own and waits for it at most `wait`. True
// when it finished in time (its effects are then seen by the caller). A
// check that did not is left behind in the file system, to end when the
// share answers or with the process; it must own everything it touches (its
// captures by value). At most one check of a `path` runs at a time: a check
// of a path whose earlier check is still out waits for that one first,
// within the same `wait`, and gives up with it. Where no thread can be had
// the check runs here.
bool RunPathCheck(const std::string& path, std::function<void()> check,
                  std::chrono::milliseconds wait = kPathCheckWait);

// `check()`'s result when it came within `wait`; nothing otherwise.
template <class T, class Check>
std::optional<T> CheckPath(const std::string& path, Check check, std::chrono::milliseconds wait = kPathCheckWait) {
  auto answer = std::make_shared<std::optional<T>>();
  if (!RunPathCheck(
          path, [answer, check = std::move(check)]() mutable { answer->emplace(check()); }, wait)) {
    return std::nullopt;
  }
  return std::move(*answer);
}

// A test's stand-in for a share that hangs. While the gate is closed, every
// check waits at its start and its caller does not wait at all (it gets no
// answer at once); `Release` lets them go, waits until every check is done,
// and from then on until the gate's end callers wait for their checks to
// the end, so a test's answer never depends on the machine's speed.
class PathCheckGateForTesting {
 public:
  PathCheckGateForTesting();
  ~PathCheckGateForTesting();
  PathCheckGateForTesting(const PathCheckGateForTesting&) = delete;
  PathCheckGateForTesting& operator=(const PathCheckGateForTesting&) = delete;

  void Release();
  // Checks started and not yet finished.
  static int ChecksRunning();

 private:
  bool released_ = false;
};

}  // namespace quelvar::platform
