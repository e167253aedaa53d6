#include "platform/EndDeadline.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace quelvar::platform {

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
}

EndDeadline::~EndDeadline() {
  Disarm();
  if (thread_.joinable()) thread_.join();
}

void EndDeadline::Start() {
  std::lock_guard lock(mutex_);
  if (started_ || disarmed_) return;
  started_ = true;
  began_ = Clock::now();
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread to be had: the end goes on without its bound.
  }
}

bool EndDeadline::Started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

EndDeadline::Clock::time_point EndDeadline::Began() const {
  std::lock_guard lock(mutex_);
  return began_;
}

void EndDeadline::SetLastWords(std::function<std::string()> lastWords) {
  std::lock_guard lock(mutex_);
  lastWords_ = std::move(lastWords);
}

void EndDeadline::Disarm() {
  {
    std::lock_guard lock(mutex_);
    disarmed_ = true;
  }
  changed_.notify_all();
}

bool EndDeadline::Fired() const {
  std::lock_guard lock(mutex_);
  return fired_;
}

void EndDeadline::Run() {
  std::unique_lock lock(mutex_);
  if (changed_.wait_until(lock, began_ + limit_, [this] { return disarmed_; })) return;
  fired_ = true;
  std::string text =
      "quelvar: 退出超过" + std::to_string(limit_.count() / 1000) + "秒仍未完成(磁盘或网络共享过慢)，程序立即结束\n";
  if (lastWords_) text += lastWords_();
  sayer_(text);
  // Held while it ends: the end's own thread changes nothing meanwhile.
  ender_(EXIT_FAILURE);
}

}  // namespace quelvar::platform
