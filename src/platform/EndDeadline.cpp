/*
 * Bounds the program's end with a thread that polls the read end of a pipe. Start, a signal
 * handler writing to StartFd, and Disarm all drive it by writing one byte. The first byte other
 * than 'D' sets the end time to now plus limit; a 'D' makes the thread return without acting. When
 * the time runs out, the thread joins the step and the last words into the message under the
 * mutex, passes it to the sayer, then calls the ender with EXIT_FAILURE. Without a pipe or a
 * thread, Start and Disarm do nothing and the end has no bound.
 */
#include "platform/EndDeadline.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace quelvar::platform {

namespace {

constexpr char kStart = 'S';
constexpr char kDisarm = 'D';

void Send(int fd, char byte) {
  if (fd < 0) return;
  // The pipe is non-blocking, so a full pipe returns EAGAIN at once. That full pipe already holds
  // bytes for the thread to read.
  while (write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

EndDeadline::EndDeadline(std::chrono::milliseconds limit, Ender ender, Sayer sayer)
    : limit_(limit), ender_(std::move(ender)), sayer_(std::move(sayer)) {
  // _exit, not exit: the other threads may be in the disk, and the static
  // objects' destructors must not run beside them.
  if (!ender_) ender_ = [](int status) { _exit(status); };
  if (!sayer_) {
    sayer_ = [](const std::string& text) {
      std::fputs(text.c_str(), stderr);
      std::fflush(stderr);
    };
  }
  // O_NONBLOCK keeps Send from ever blocking, in a signal handler too. O_CLOEXEC keeps the pipe
  // out of programs the process starts.
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    pipe_[0] = pipe_[1] = -1;
    return;
  }
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: the end goes on without its bound.
  }
}

EndDeadline::~EndDeadline() {
  // Disarming first wakes the poll and makes Run return. Otherwise a started deadline would fire,
  // or an unstarted one would wait forever, and the join would hang.
  Disarm();
  if (thread_.joinable()) thread_.join();
  for (int& fd : pipe_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void EndDeadline::Start() { Send(pipe_[1], kStart); }

void EndDeadline::SetLastWords(std::function<std::string()> lastWords) {
  std::lock_guard lock(mutex_);
  lastWords_ = std::move(lastWords);
}

void EndDeadline::SetStep(std::string step) {
  std::lock_guard lock(mutex_);
  step_ = std::move(step);
}

void EndDeadline::Disarm() { Send(pipe_[1], kDisarm); }

void EndDeadline::Run() {
  using Clock = std::chrono::steady_clock;
  bool started = false;
  Clock::time_point end{};
  for (;;) {
    int timeout = -1;
    if (started) {
      // Rounding up counts 0.4 ms left as 1, so the loop does not end early or spin on a zero
      // timeout. The 60 s cap makes poll return now and then, and the time left is worked out
      // again.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) break;
      timeout = static_cast<int>(std::min<long long>(left, 60000));
    }
    pollfd readable{pipe_[0], POLLIN, 0};
    const int ready = poll(&readable, 1, timeout);
    if (ready < 0 && errno != EINTR) return;  // no way to wait: unbounded, as without a thread
    // On a timeout or EINTR the loop goes back and works out the time left again.
    if (ready <= 0) continue;
    char bytes[64];
    const ssize_t n = read(pipe_[0], bytes, sizeof bytes);
    for (ssize_t i = 0; i < n; ++i) {
      // A 'D' anywhere in the bytes read wins, even after a start byte in the same read.
      if (bytes[i] == kDisarm) return;
      if (!started) {  // any other byte starts it
        started = true;
        end = Clock::now() + limit_;
      }
    }
  }
  // Set before the ender, so a test's ender that returns sees Fired() true.
  fired_ = true;
  std::string text =
      "quelvar: 退出超过" + std::to_string(limit_.count() / 1000) + "秒仍未完成(磁盘或网络共享过慢)，程序立即结束";
  {
    std::lock_guard lock(mutex_);
    if (!step_.empty()) text += "：" + step_ + "未完成(以原子方式写的文件保持原样)";
    text += "\n";
    // Called under the mutex, so SetLastWords cannot replace the function during the call.
    if (lastWords_) text += lastWords_();
  }
  sayer_(text);
  ender_(EXIT_FAILURE);
}

}  // namespace quelvar::platform
